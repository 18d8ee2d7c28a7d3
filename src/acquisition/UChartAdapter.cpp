#include "UChartAdapter.h"

#include "URecordParser.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// chart.result[0], or nothing when the answer carries an error or no result
std::optional<QJsonObject> firstResult(const QJsonDocument &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonValue chart = answer.object().value(QLatin1String("chart"));
    if (!chart.isObject())
        return std::nullopt;
    const QJsonValue error = chart.toObject().value(QLatin1String("error"));
    if (!error.isNull() && !error.isUndefined())
        return std::nullopt;
    const QJsonArray results = chart.toObject().value(QLatin1String("result")).toArray();
    if (results.isEmpty() || !results.first().isObject())
        return std::nullopt;
    return results.first().toObject();
}

// the exchange's zone by name, when this machine knows it
std::optional<QTimeZone> namedZone(const QJsonObject &meta)
{
    const QByteArray name = meta.value(QLatin1String("exchangeTimezoneName")).toString().toUtf8();
    if (!name.isEmpty() && QTimeZone::isTimeZoneIdAvailable(name))
        return QTimeZone(name);
    return std::nullopt;
}

// the exchange's zone by name; its offset from UTC when the name is unknown here
QTimeZone exchangeZone(const QJsonObject &meta)
{
    return namedZone(meta).value_or(QTimeZone(meta.value(QLatin1String("gmtoffset")).toInt()));
}

// The exchange's day of a daily bar. The offset alone is the one of the day the service answers,
// an hour out for the bars across a summer-time change: bars stamped at the exchange's midnight
// would fall on the day before. A daily bar is stamped at the open or at midnight, never in the
// last hour of a day, so by the offset alone that hour belongs to the next day.
QDate barDay(qint64 stamp, const QJsonObject &meta)
{
    if (const auto zone = namedZone(meta))
        return QDateTime::fromSecsSinceEpoch(stamp, *zone).date();
    constexpr qint64 kHour = 3600;
    const qint64 offset = meta.value(QLatin1String("gmtoffset")).toInt();
    return QDateTime::fromSecsSinceEpoch(stamp + offset + kHour, QTimeZone::utc()).date();
}

std::optional<double> number(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<double> numberAt(const QJsonObject &series, QLatin1String key, qsizetype i)
{
    const QJsonArray values = series.value(key).toArray();
    return i < values.size() ? number(values.at(i)) : std::nullopt;
}

// The shortest text that reads back as the value. The service sends single-precision prices
// widened to double (13.015000343322754): those are written as the single-precision value.
QString priceText(double value)
{
    char buffer[64];
    const auto asFloat = float(value);
    const auto result = double(asFloat) == value
        ? std::to_chars(buffer, buffer + sizeof buffer, asFloat, std::chars_format::fixed)
        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString volumeText(double value)
{
    return QString::number(qint64(std::llround(value)));
}

struct DayQuote
{
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
};

// the prices of row i; nothing when one of them is missing
std::optional<DayQuote> dayAt(const QJsonObject &quote, qsizetype i)
{
    const auto open = numberAt(quote, QLatin1String("open"), i);
    const auto high = numberAt(quote, QLatin1String("high"), i);
    const auto low = numberAt(quote, QLatin1String("low"), i);
    const auto close = numberAt(quote, QLatin1String("close"), i);
    if (!open || !high || !low || !close)
        return std::nullopt;
    // an index trades no volume and the service writes null for it
    return DayQuote { *open, *high, *low, *close,
        numberAt(quote, QLatin1String("volume"), i).value_or(0) };
}

QJsonObject firstOf(const QJsonObject &indicators, QLatin1String key)
{
    return indicators.value(key).toArray().first().toObject();
}

} // namespace

QJsonDocument ChartAnswer(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

std::optional<QStringList> ChartHistoryLines(const QJsonDocument &answer)
{
    const auto result = firstResult(answer);
    if (!result)
        return std::nullopt;
    QStringList lines { QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close") };
    const QJsonValue stamps = result->value(QLatin1String("timestamp"));
    if (stamps.isUndefined() || stamps.isNull())
        return lines;
    const QJsonObject indicators = result->value(QLatin1String("indicators")).toObject();
    const QJsonArray quotes = indicators.value(QLatin1String("quote")).toArray();
    if (!stamps.isArray() || quotes.isEmpty() || !quotes.first().isObject())
        return std::nullopt;
    const QJsonObject quote = quotes.first().toObject();
    const QJsonObject adjusted = firstOf(indicators, QLatin1String("adjclose"));
    const QJsonObject meta = result->value(QLatin1String("meta")).toObject();

    const QJsonArray times = stamps.toArray();
    // the service lists the days oldest first; the parsers' callers want the newest first
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        const auto stamp = number(times.at(i));
        const auto day = dayAt(quote, i);
        if (!stamp || !day)
            continue;
        const QDate date = barDay(qint64(*stamp), meta);
        const double adjustedClose
            = numberAt(adjusted, QLatin1String("adjclose"), i).value_or(day->close);
        lines << date.toString(Qt::ISODate) + QLatin1Char(',') + priceText(day->open)
                + QLatin1Char(',') + priceText(day->high) + QLatin1Char(',') + priceText(day->low)
                + QLatin1Char(',') + priceText(day->close) + QLatin1Char(',')
                + volumeText(day->volume) + QLatin1Char(',') + priceText(adjustedClose);
    }
    return lines;
}

QList<ChartSplit> ChartSplits(const QJsonDocument &answer)
{
    const auto result = firstResult(answer);
    if (!result)
        return {};
    const QJsonObject meta = result->value(QLatin1String("meta")).toObject();
    const QJsonObject events = result->value(QLatin1String("events"))
                                   .toObject()
                                   .value(QLatin1String("splits"))
                                   .toObject();
    QList<ChartSplit> splits;
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        const auto stamp = number(event.value(QLatin1String("date")));
        const auto numerator = number(event.value(QLatin1String("numerator")));
        const auto denominator = number(event.value(QLatin1String("denominator")));
        if (!stamp || !numerator || !denominator || *numerator <= 0 || *denominator <= 0)
            continue;
        splits << ChartSplit { barDay(qint64(*stamp), meta), *numerator, *denominator };
    }
    std::sort(splits.begin(), splits.end(),
        [](const ChartSplit &a, const ChartSplit &b) { return a.day < b.day; });
    return splits;
}

QString SplitRatioText(const ChartSplit &split)
{
    return QString::number(split.numerator, 'g', 15) + QLatin1Char(':')
        + QString::number(split.denominator, 'g', 15);
}

std::optional<QString> ChartQuoteLine(
    const QJsonDocument &answer, const QString &symbol, const QLocale &locale)
{
    const auto result = firstResult(answer);
    if (!result)
        return std::nullopt;
    const QJsonObject meta = result->value(QLatin1String("meta")).toObject();
    const auto price = number(meta.value(QLatin1String("regularMarketPrice")));
    const auto time = number(meta.value(QLatin1String("regularMarketTime")));
    if (!price || !time)
        return std::nullopt;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(*time), exchangeZone(meta));

    // the day's open, high, low and volume from its row, else from the summary, else the price
    const QJsonObject quote
        = firstOf(result->value(QLatin1String("indicators")).toObject(), QLatin1String("quote"));
    const qsizetype last = result->value(QLatin1String("timestamp")).toArray().size() - 1;
    const auto field = [&](QLatin1String row, QLatin1String summary, double fallback) {
        if (const auto value = numberAt(quote, row, last))
            return *value;
        return number(meta.value(summary)).value_or(fallback);
    };
    const double open = field(QLatin1String("open"), QLatin1String("regularMarketOpen"), *price);
    const double high = field(QLatin1String("high"), QLatin1String("regularMarketDayHigh"), *price);
    const double low = field(QLatin1String("low"), QLatin1String("regularMarketDayLow"), *price);
    const double volume = field(QLatin1String("volume"), QLatin1String("regularMarketVolume"), 0);
    const auto previous = number(meta.value(QLatin1String("chartPreviousClose")));
    const double change = previous ? RoundDecimals(4, *price - *previous) : 0;

    const QChar sep(QLatin1Char(';'));
    const auto decimal
        = [](double value) { return priceText(value).replace(QLatin1Char('.'), QLatin1Char(',')); };
    QString line = symbol + sep + decimal(*price) + sep;
    if (symbol.startsWith(QLatin1Char('^')))
        line += QStringLiteral("N/A") + sep;
    line += at.time().toString(QStringLiteral("HH:mm:ss")) + sep
        + locale.toString(at.date(), QLocale::ShortFormat) + sep
        + (change > 0 ? QStringLiteral("+") : QString()) + decimal(change) + sep + decimal(open)
        + sep + decimal(high) + sep + decimal(low) + sep + volumeText(volume);
    return line;
}
