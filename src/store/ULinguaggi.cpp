#include "ULinguaggi.h"

#include "ProgramData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSaveFile>
#include <QTranslator>
#include <QStringDecoder>

#include <array>
#include <memory>

namespace {

QStringList g_table;
QString g_current;
std::unique_ptr<QTranslator> g_qtTexts;

enum class Encoding { Utf8, Windows1252 };

// The code points of bytes 0x80-0x9F in Windows-1252; the undefined five map to themselves.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decode1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

QByteArray encode1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        char b = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = static_cast<char>(u);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (kCp1252High[i] == u) {
                    b = static_cast<char>(0x80 + i);
                    break;
                }
            }
        }
        out.append(b);
    }
    return out;
}

QString decode(const QByteArray &bytes, Encoding &encoding)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        encoding = Encoding::Utf8;
        return text;
    }
    encoding = Encoding::Windows1252;
    return decode1252(bytes);
}

// A line ends at CR LF, LF or CR; a final line break adds no entry.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString current;
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            pending = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(c);
            pending = true;
        }
    }
    if (pending)
        lines << current;
    return lines;
}

// The name's extension, if any, becomes ".lng". A name that could leave the folder is no
// language name at all.
QString languageFile(const QString &name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.startsWith(QLatin1Char('.')))
        return {};
    QString base = name;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    const QString path = LanguagesFolder() + QLatin1Char('/') + base + QStringLiteral(".lng");
    if (QFileInfo::exists(path))
        return path;
    // a name written where file names ignore case still finds its file
    const QString wanted = base + QStringLiteral(".lng");
    const QStringList files
        = QDir(LanguagesFolder()).entryList({QStringLiteral("*.lng")}, QDir::Files);
    for (const QString &f : files) {
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return LanguagesFolder() + QLatin1Char('/') + f;
    }
    return path;
}

bool readLanguageFile(const QString &path, QStringList &lines, Encoding &encoding)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    lines = splitLines(decode(file.readAll(), encoding));
    return true;
}

void writeLanguageFile(const QString &path, const QStringList &lines, Encoding encoding)
{
    if (path.isEmpty())
        return;
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(encoding == Encoding::Utf8 ? text.toUtf8() : encode1252(text));
    file.commit(); // a read-only folder leaves the old file as it was
}

// entry N holds the text of N-1, up to 250 at index 251
void padTable(QStringList &table)
{
    for (qsizetype n = table.size(); n < LanguageTableSize; ++n)
        table << QString::number(n - 1);
}

} // namespace

QStringList ListLanguages()
{
    QStringList names;
    const QDir dir(LanguagesFolder());
    const QStringList files = dir.entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &f : files)
        names << f.left(f.size() - 4);
    return names;
}

void LoadLanguage(const QString &requested)
{
    g_table.clear();
    const QString name = requested.trimmed().isEmpty() ? QStringLiteral("Italiano") : requested;
    g_current = name;

    Encoding encoding = Encoding::Utf8;
    QStringList lines;
    if (readLanguageFile(languageFile(name), lines, encoding)) {
        // a name found in another letter case takes the file's spelling
        const QString found = QFileInfo(languageFile(name)).completeBaseName();
        if (!name.startsWith(found))
            g_current = found;
    } else {
        // fall back once: Italiano, else the first language found
        const QStringList available = ListLanguages();
        QString fallback;
        if (QFile::exists(languageFile(QStringLiteral("Italiano"))))
            fallback = QStringLiteral("Italiano");
        else if (!available.isEmpty())
            fallback = available.first();
        if (!fallback.isEmpty() && readLanguageFile(languageFile(fallback), lines, encoding)) {
            g_current = fallback;
            padTable(lines);
            writeLanguageFile(languageFile(fallback), lines, encoding);
        } else {
            lines.clear();
        }
    }
    g_table = lines;
    padTable(g_table);

    writeLanguageFile(languageFile(name), g_table, encoding);
    LoadQtTranslation(g_current);
}

QString QtLanguageCode(const QString &language)
{
    static const std::pair<const char16_t *, const char *> codes[] = {
        {u"Italiano", "it"}, {u"English", "en"},   {u"Deutsch", "de"},   {u"Français", "fr"},
        {u"Francais", "fr"}, {u"Español", "es"},   {u"Espanol", "es"},   {u"Nederlands", "nl"},
        {u"Português", "pt_BR"}, {u"Portugues", "pt_BR"}, {u"Polski", "pl"}, {u"Dansk", "da"},
    };
    for (const auto &[name, code] : codes) {
        if (language.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(code);
    }
    return {};
}

void LoadQtTranslation(const QString &language)
{
    if (!QCoreApplication::instance())
        return;
    if (g_qtTexts) {
        QCoreApplication::removeTranslator(g_qtTexts.get());
        g_qtTexts.reset();
    }
    const QString code = QtLanguageCode(language);
    if (code.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    // Qt's own texts (the buttons of a question, the print preview, the file dialogs) speak
    // the program's language, whatever the desktop's
    if (translator->load(QStringLiteral("qtbase_") + code,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        g_qtTexts = std::move(translator);
    }
}

QString CurrentLanguage()
{
    return g_current;
}

const QStringList &LanguageTable()
{
    return g_table;
}

QString Str(int n)
{
    return n >= 0 && n < g_table.size() ? g_table.at(n) : QString();
}

QString StrOr(int n, const QString &beforeLoading)
{
    const QString text = Str(n);
    return text.isEmpty() ? beforeLoading : text;
}

QString StrColon(int n)
{
    return Str(n) + QStringLiteral(" :");
}

QString StrPlain(int n)
{
    const QString text = Str(n);
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" stands for an ampersand that is no mnemonic
        if (text.at(i) == QLatin1Char('&') && ++i >= text.size())
            break;
        plain += text.at(i);
    }
    return plain;
}

QByteArray EncodeWindows1252(const QString &text)
{
    return encode1252(text);
}
