#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Program-wide values, set once at start-up before any data module exists.

QString ProgramFolder();
void SetProgramFolder(const QString &folder);
// <root>/Bin/tavrel gives <root>
QString ProgramFolderFromExecutable(const QString &executablePath);

const QStringList &CountryList();
// The country's spelling in CountryList, matched without regard to case; nothing for any
// other text. The only way a country name becomes a table or folder name.
std::optional<QString> CanonicalCountry(const QString &country);
// Whether two country names are one country: matched without regard to case or to spaces
// around them, as CanonicalCountry matches.
bool SameCountry(const QString &a, const QString &b);

// The open portfolio: its file name under Archivio and its display name.
QString PortfolioPath();
QString PortfolioName();
void SetPortfolio(const QString &path, const QString &name);

// "3" gives "3.por"; nothing when the name is not a plain decimal number, so that a value
// read from a database never becomes an arbitrary path.
std::optional<QString> PortfolioFileName(const QString &nomeFile);

QString ArchivioFolder();
QString ArchivioPath();
QString ImpostazioniPath();
QString PortfolioFilePath(const QString &fileName);
QString QuotesFolder();
// the folder of a country already made canonical
QString QuoteFolder(const QString &canonicalCountry);
QString QuoteFilePath(const QString &canonicalCountry, int stockId);
// The stock's quote file when its country is in the list and the file exists: readers that
// only look at prices (the cash window, the value history) never create a file.
std::optional<QString> ExistingQuoteFilePath(const QString &country, int stockId);
QString SeedQuotePath();
QString SeedPortfolioPath();
QString LanguagesFolder();
QString ManualFolder();
QString TmpFolder();
// the per-machine preferences: <ProgramFolder>/Tavrel.ini
QString ConfigIniPath();
