/*
 * Reads and writes the quote service settings in an INI file through QSettings, every key under
 * the prefix that configKey adds. Each call opens the file anew, so nothing is kept between calls.
 */
#include "UServiceAddress.h"

#include "ProgramData.h"
#include "ULinguaggi.h"

#include <QSettings>

namespace {

QString configKey(const QString &key)
{
    return QStringLiteral("Software/Tavrel/Config/") + key;
}

QLatin1String sourceName(QuoteSource source)
{
    return source == QuoteSource::Chart ? QLatin1String("chart") : QLatin1String("simulator");
}

QString readAddress(const QString &iniPath, const QString &key)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    const QString value = ini.value(configKey(key)).toString().trimmed();
    // A value that is missing or only whitespace gives the loopback default.
    return value.isEmpty() ? DefaultServiceAddress() : value;
}

} // namespace

QString DefaultServiceAddress()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(kQuoteServiceDefaultPort);
}

QString HistoryBaseUrl(const QString &iniPath)
{
    return readAddress(iniPath, QStringLiteral("HistoryBaseUrl"));
}

QString QuotesBaseUrl(const QString &iniPath)
{
    return readAddress(iniPath, QStringLiteral("QuotesBaseUrl"));
}

QuoteSource ReadQuoteSource(const QString &iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    const QString value = ini.value(configKey(QStringLiteral("QuoteSource"))).toString().trimmed();
    // The stored value is compared trimmed and ignoring case, so " CHART " reads as Chart. A
    // missing key or any other text reads as Simulator.
    return value.compare(sourceName(QuoteSource::Chart), Qt::CaseInsensitive) == 0
        ? QuoteSource::Chart
        : QuoteSource::Simulator;
}

void WriteQuoteSource(const QString &iniPath, QuoteSource source)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    // Written as the lowercase name that sourceName gives, which the reader above accepts.
    ini.setValue(configKey(QStringLiteral("QuoteSource")), QString(sourceName(source)));
}

QString QuoteSourceCaption(QuoteSource source)
{
    return Str(259) + QStringLiteral(": ") + Str(source == QuoteSource::Chart ? 261 : 260);
}

void WriteServiceAddress(const QString &iniPath, const QString &address)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    for (const QString &key :
        { QStringLiteral("HistoryBaseUrl"), QStringLiteral("QuotesBaseUrl") }) {
        // A blank address removes both keys, so both readers fall back to DefaultServiceAddress.
        // Otherwise both keys get the same trimmed address.
        if (address.trimmed().isEmpty())
            ini.remove(configKey(key));
        else
            ini.setValue(configKey(key), address.trimmed());
    }
}
