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

QDateTime readStamp(const QVariant &value)
{
    const QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return when.isValid() ? when.toLocalTime() : QDateTime();
}

} // namespace

FeedHealth::FeedHealth(QString path)
    : m_path(std::move(path))
{
    // one pass over the file: "<Country>/<id>/<key>" for every key of every stock
    const QSettings ini(m_path, QSettings::IniFormat);
    for (const QString &key : ini.allKeys()) {
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            m_stocks[key.left(slash)].insert(key.mid(slash + 1), ini.value(key));
    }
}

FeedHealth::~FeedHealth()
{
    save();
}

QString FeedHealth::DefaultPath()
{
    return ProgramFolder() + QStringLiteral("/Salute.ini");
}

FeedHealthRow FeedHealth::row(const QString &country, int stockId) const
{
    const auto found = m_stocks.constFind(group(country, stockId));
    if (found == m_stocks.constEnd())
        return {};
    const Values &values = *found;
    const auto value = [&](const char *key, const QVariant &otherwise = {}) {
        return values.value(QLatin1String(key), otherwise);
    };
    FeedHealthRow row;
    row.lastHistory = readStamp(value(kHistory));
    row.lastQuote = readStamp(value(kQuote));
    row.lastFailure = readStamp(value(kFailureTime));
    row.failure = value(kFailure).toString();
    const bool failing = value(kFailing, false).toBool();
    row.historyFailing = value(kHistoryFailing, failing).toBool();
    row.quoteFailing = value(kQuoteFailing, failing).toBool();
    row.failing = row.historyFailing || row.quoteFailing;
    return row;
}

bool FeedHealth::failing(const QString &country, int stockId) const
{
    const auto found = m_stocks.constFind(group(country, stockId));
    if (found == m_stocks.constEnd())
        return false;
    const bool both = found->value(QLatin1String(kFailing), false).toBool();
    return found->value(QLatin1String(kHistoryFailing), both).toBool()
        || found->value(QLatin1String(kQuoteFailing), both).toBool();
}

FeedHealth::Values &FeedHealth::changed(const QString &country, int stockId)
{
    const QString key = group(country, stockId);
    m_unsaved.insert(key);
    return m_stocks[key];
}

void FeedHealth::recordSuccess(
    const QString &country, int stockId, Feed feed, const QDateTime &when)
{
    Values &values = changed(country, stockId);
    values.insert(QLatin1String(successKey(feed)), stamp(when));
    values.insert(QLatin1String(failingKey(feed)), false);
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
    Values &values = changed(country, stockId);
    values.insert(QLatin1String(kFailureTime), stamp(when));
    values.insert(QLatin1String(kFailure), text);
    values.insert(QLatin1String(failingKey(feed)), true);
}

bool FeedHealth::save()
{
    if (m_unsaved.isEmpty())
        return true;
    QSettings ini(m_path, QSettings::IniFormat);
    for (const QString &key : std::as_const(m_unsaved)) {
        ini.beginGroup(key);
        const Values &values = m_stocks.value(key);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            ini.setValue(it.key(), it.value());
        ini.endGroup();
    }
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return false;
    m_unsaved.clear();
    return true;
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
