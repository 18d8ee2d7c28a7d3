#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The user-interface strings by index, loaded from Linguaggi/<name>.lng.

inline constexpr int LanguageTableSize = 252;

// also gives Qt's own texts the language, where Qt has a translation for it
void LoadLanguage(const QString &name);
// the code of Qt's translation for one of the program's languages, empty when there is none
QString QtLanguageCode(const QString &language);
void LoadQtTranslation(const QString &language);
QStringList ListLanguages();
QString CurrentLanguage();
const QStringList &LanguageTable();
// string n; empty text for an index outside the table
QString Str(int n);
// string n, or the given text while no language is loaded yet (the data modules open
// before the language does)
QString StrOr(int n, const QString &beforeLoading);
// string n followed by " :", as labels show it
QString StrColon(int n);
// string n without its mnemonic marks ("&"), for captions, messages and accessible names
QString StrPlain(int n);

// Text as Windows-1252 bytes, the 8-bit code page of the language files and the exports;
// a character outside it becomes "?".
QByteArray EncodeWindows1252(const QString &text);
