#include "FeedHealth.h"

#include "ProgramData.h"
#include "ULinguaggi.h"

#include <QSettings>

namespace {

constexpr const char *kHistory = "Storico";
constexpr const char *kQuote = "Quotazione";
constexpr const char *kFailureTime = "ErroreOra";
constexpr const char *kFailure = "Errore";
constexpr const char *kHistoryFailing = "StoricoInErrore";
constexpr const char *kQuoteFailing = "QuotazioneInErrore";
// one mark for both feeds, as files written before they were kept apart have it
constexpr const char *kFailing = "InErrore";

const char *successKey(Feed feed)
{
    return feed == Feed::History ? kHistory : kQuote;
}

const char *failingKey(Feed feed)
{
    return feed == Feed::History ? kHistoryFailing : kQuoteFailing;
}

// one group per stock; the country's case does not make a second stock
QString group(const QString &country, int stockId)
{
    return CanonicalCountry(country).value_or(country.trimmed()) + QLatin1Char('/')
        + QString::number(stockId);
}

// UTC with milliseconds: a clock change never reorders two records
QString stamp(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime readStamp(const QSettings &ini, const char *key)
{
    const QDateTime when
        = QDateTime::fromString(ini.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
    return when.isValid() ? when.toLocalTime() : QDateTime();
}

} // namespace

FeedHealth::FeedHealth(QString path)
    : m_path(std::move(path))
{ }

QString FeedHealth::DefaultPath()
{
    return ProgramFolder() + QStringLiteral("/Salute.ini");
}

FeedHealthRow FeedHealth::row(const QString &country, int stockId) const
{
    QSettings ini(m_path, QSettings::IniFormat);
    ini.beginGroup(group(country, stockId));
    FeedHealthRow row;
    row.lastHistory = readStamp(ini, kHistory);
    row.lastQuote = readStamp(ini, kQuote);
    row.lastFailure = readStamp(ini, kFailureTime);
    row.failure = ini.value(QLatin1String(kFailure)).toString();
    const bool failing = ini.value(QLatin1String(kFailing), false).toBool();
    row.historyFailing = ini.value(QLatin1String(kHistoryFailing), failing).toBool();
    row.quoteFailing = ini.value(QLatin1String(kQuoteFailing), failing).toBool();
    row.failing = row.historyFailing || row.quoteFailing;
    return row;
}

void FeedHealth::recordSuccess(
    const QString &country, int stockId, Feed feed, const QDateTime &when)
{
    QSettings ini(m_path, QSettings::IniFormat);
    ini.beginGroup(group(country, stockId));
    ini.setValue(QLatin1String(successKey(feed)), stamp(when));
    ini.setValue(QLatin1String(failingKey(feed)), false);
}

void FeedHealth::recordHistory(const QString &country, int stockId, const QDateTime &when)
{
    recordSuccess(country, stockId, Feed::History, when);
}

void FeedHealth::recordQuote(const QString &country, int stockId, const QDateTime &when)
{
    recordSuccess(country, stockId, Feed::Quote, when);
}

void FeedHealth::recordFailure(
    const QString &country, int stockId, const QString &text, const QDateTime &when, Feed feed)
{
    QSettings ini(m_path, QSettings::IniFormat);
    ini.beginGroup(group(country, stockId));
    ini.setValue(QLatin1String(kFailureTime), stamp(when));
    ini.setValue(QLatin1String(kFailure), text);
    ini.setValue(QLatin1String(failingKey(feed)), true);
}

QString FeedHealthText(const FeedHealthRow &row, const QLocale &locale)
{
    if (row.empty())
        return QString();
    const auto shown = [&](const QDateTime &when) {
        return when.isValid() ? locale.toString(when, QLocale::ShortFormat) : QStringLiteral("-");
    };
    QString text = Str(263) + QStringLiteral(": ") + shown(row.lastHistory) + QStringLiteral("   ")
        + Str(264) + QStringLiteral(": ") + shown(row.lastQuote);
    if (row.lastFailure.isValid())
        text += QStringLiteral("   ") + Str(265) + QStringLiteral(": ") + shown(row.lastFailure)
            + QLatin1Char(' ') + row.failure;
    return text;
}

QString FeedHealthShortText(const FeedHealthRow &row, const QLocale &locale)
{
    if (row.empty())
        return QString();
    const auto line = [&](int caption, const QDateTime &when) -> QString {
        return Str(caption) + QStringLiteral(": ") + locale.toString(when, QLocale::ShortFormat);
    };
    if (row.failing && row.lastFailure.isValid())
        return line(265, row.lastFailure);
    if (row.lastQuote.isValid() && (!row.lastHistory.isValid() || row.lastQuote >= row.lastHistory))
        return line(264, row.lastQuote);
    if (row.lastHistory.isValid())
        return line(263, row.lastHistory);
    return line(265, row.lastFailure); // a failure long past, and nothing since
}
