#include "ProgramData.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString g_programFolder;
QString g_portfolioPath;
QString g_portfolioName;
} // namespace

QString ProgramFolder()
{
    return g_programFolder;
}

void SetProgramFolder(const QString &folder)
{
    g_programFolder = QDir::cleanPath(folder);
}

QString ProgramFolderFromExecutable(const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    return QDir::cleanPath(exe.absoluteDir().absolutePath() + QStringLiteral("/.."));
}

const QStringList &CountryList()
{
    static const QStringList countries = {
        QStringLiteral("England"),     QStringLiteral("Europe"),    QStringLiteral("France"),
        QStringLiteral("Italia"),      QStringLiteral("USA"),       QStringLiteral("Austria"),
        QStringLiteral("Belgium"),     QStringLiteral("Brazil"),    QStringLiteral("Canada"),
        QStringLiteral("Denmark"),     QStringLiteral("Germany"),   QStringLiteral("HongKong"),
        QStringLiteral("India"),       QStringLiteral("Ireland"),   QStringLiteral("Mexico"),
        QStringLiteral("Netherlands"), QStringLiteral("Norway"),    QStringLiteral("Portugal"),
        QStringLiteral("Singapore"),   QStringLiteral("Spain"),     QStringLiteral("Sweden"),
        QStringLiteral("Switzerland"),
    };
    return countries;
}

std::optional<QString> CanonicalCountry(const QString &country)
{
    const QString wanted = country.trimmed();
    for (const QString &c : CountryList()) {
        if (c.compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    }
    return std::nullopt;
}

bool SameCountry(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString PortfolioPath()
{
    return g_portfolioPath;
}

QString PortfolioName()
{
    return g_portfolioName;
}

void SetPortfolio(const QString &path, const QString &name)
{
    g_portfolioPath = path;
    g_portfolioName = name;
}

std::optional<QString> PortfolioFileName(const QString &nomeFile)
{
    QString base = nomeFile.trimmed();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,10}$"));
    if (!number.match(base).hasMatch())
        return std::nullopt;
    return base + QStringLiteral(".por");
}

QString ArchivioFolder()
{
    return g_programFolder + QStringLiteral("/Archivio");
}

QString ArchivioPath()
{
    return ArchivioFolder() + QStringLiteral("/Archivio.tvr");
}

QString ImpostazioniPath()
{
    return ArchivioFolder() + QStringLiteral("/Impostazioni.tvr");
}

QString PortfolioFilePath(const QString &fileName)
{
    return ArchivioFolder() + QLatin1Char('/') + fileName;
}

QString QuotesFolder()
{
    return g_programFolder + QStringLiteral("/Quotazioni");
}

QString QuoteFolder(const QString &canonicalCountry)
{
    return QuotesFolder() + QLatin1Char('/') + canonicalCountry;
}

QString QuoteFilePath(const QString &canonicalCountry, int stockId)
{
    return QuoteFolder(canonicalCountry) + QLatin1Char('/') + QString::number(stockId)
        + QStringLiteral(".tvr");
}

std::optional<QString> ExistingQuoteFilePath(const QString &country, int stockId)
{
    const auto canonical = CanonicalCountry(country);
    if (!canonical || stockId <= 0)
        return std::nullopt;
    const QString path = QuoteFilePath(*canonical, stockId);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

QString SeedQuotePath()
{
    return g_programFolder + QStringLiteral("/Seed/Quotazioni.tvr");
}

QString SeedPortfolioPath()
{
    return g_programFolder + QStringLiteral("/Seed/Portafoglio.por");
}

QString LanguagesFolder()
{
    return g_programFolder + QStringLiteral("/Linguaggi");
}

QString ManualFolder()
{
    return g_programFolder + QStringLiteral("/Manuale");
}

QString ConfigIniPath()
{
    return g_programFolder + QStringLiteral("/Tavrel.ini");
}

QString TmpFolder()
{
    return g_programFolder + QStringLiteral("/Tmp");
}
