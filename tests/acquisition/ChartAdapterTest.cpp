#include "UChartAdapter.h"
#include "UDownload.h"
#include "URecordParser.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// one result with the given meta, time stamps and indicators
QByteArray chart(
    const char *meta, const char *timestamps, const char *indicators, const char *events = nullptr)
{
    QByteArray text = QByteArray(R"({"chart":{"result":[{"meta":)") + meta;
    if (timestamps)
        text += QByteArray(R"(,"timestamp":)") + timestamps;
    if (events)
        text += QByteArray(R"(,"events":)") + events;
    if (indicators)
        text += QByteArray(R"(,"indicators":)") + indicators;
    return text + R"(}],"error":null}})";
}

constexpr const char *kMilan
    = R"({"symbol":"ENI.MI","exchangeTimezoneName":"Europe/Rome","gmtoffset":3600})";
constexpr const char *kNewYork
    = R"({"symbol":"AAPL","exchangeTimezoneName":"America/New_York","gmtoffset":-14400})";
constexpr const char *kSydney
    = R"({"symbol":"BHP.AX","exchangeTimezoneName":"Australia/Sydney","gmtoffset":39600})";
// a zone name this machine does not know: the offset decides the day
constexpr const char *kUnknownZone
    = R"({"symbol":"BHP.AX","exchangeTimezoneName":"Nowhere/Atlantis","gmtoffset":39600})";

constexpr const char *kHeader = "Date,Open,High,Low,Close,Volume,Adj Close";

} // namespace

TEST(ChartAddresses, AskForAHalfYearFromItsFirstDayToTheDayAfterItsLast)
{
    const QString base = QStringLiteral("https://host.example/");
    EXPECT_EQ(ChartHistoryAddress(base, QStringLiteral("ENI.MI"), 2024, HalfYear::First),
        QStringLiteral("https://host.example/v8/finance/chart/ENI.MI?period1=1704067200"
                       "&period2=1719792000&interval=1d&events=split"));
    EXPECT_EQ(ChartHistoryAddress(base, QStringLiteral("^FTSEMIB"), 2024, HalfYear::Second),
        QStringLiteral("https://host.example/v8/finance/chart/%5EFTSEMIB?period1=1719792000"
                       "&period2=1735689600&interval=1d&events=split"));
    EXPECT_EQ(ChartQuoteAddress(base, QStringLiteral("AAPL")),
        QStringLiteral("https://host.example/v8/finance/chart/AAPL?range=1d&interval=1d"));
}

TEST(ChartHistoryLines, WritesTheExchangesDaysNewestFirstWithoutDaysMissingAPrice)
{
    const struct
    {
        const char *what;
        QByteArray answer;
        std::optional<QStringList> expected;
    } cases[] = {
        { "Milan, prices widened from single precision, one day without trade",
            chart(kMilan, "[1710316800,1710403200,1710489600]",
                R"({"quote":[{"open":[13.015000343322754,13.1,null],
                    "high":[13.25,13.3,null],"low":[12.9,13.0,null],
                    "close":[13.2,13.05,null],"volume":[16063432,900,null]}],
                    "adjclose":[{"adjclose":[12.5,12.6,null]}]})"),
            QStringList { kHeader, "2024-03-14,13.1,13.3,13,13.05,900,12.6",
                "2024-03-13,13.015,13.25,12.9,13.2,16063432,12.5" } },
        { "New York: the day of 20:00 there is the next day in UTC; no adjusted close",
            chart(kNewYork, "[1710336600,1710547200]",
                R"({"quote":[{"open":[171.5,172.25],"high":[173,174],"low":[170,171],
                    "close":[172.75,173.5],"volume":[50000000,null]}]})"),
            QStringList { kHeader, "2024-03-15,172.25,174,171,173.5,0,173.5",
                "2024-03-13,171.5,173,170,172.75,50000000,172.75" } },
        { "Sydney: 23:00 UTC is the next morning there",
            chart(kSydney, "[1710457200]",
                R"({"quote":[{"open":[45.5],"high":[46],"low":[45],"close":[45.75],
                    "volume":[100]}]})"),
            QStringList { kHeader, "2024-03-15,45.5,46,45,45.75,100,45.75" } },
        { "a zone unknown here: its offset",
            chart(kUnknownZone, "[1710457200]",
                R"({"quote":[{"open":[45.5],"high":[46],"low":[45],"close":[45.75],
                    "volume":[100]}]})"),
            QStringList { kHeader, "2024-03-15,45.5,46,45,45.75,100,45.75" } },
        { "a split event leaves the prices as sent",
            chart(kMilan, "[1710403200,1710489600]",
                R"({"quote":[{"open":[20,10],"high":[21,11],"low":[19,9],"close":[20.5,10.5],
                    "volume":[10,20]}]})",
                R"({"splits":{"1710489600":{"date":1710489600,"numerator":2,"denominator":1,
                    "splitRatio":"2:1"}}})"),
            QStringList {
                kHeader, "2024-03-15,10,11,9,10.5,20,10.5", "2024-03-14,20,21,19,20.5,10,20.5" } },
        { "a row shorter than the time stamps is a day missing its prices",
            chart(kMilan, "[1710403200,1710489600]",
                R"({"quote":[{"open":[1],"high":[2],"low":[0.5],"close":[1.5],"volume":[3]}]})"),
            QStringList { kHeader, "2024-03-14,1,2,0.5,1.5,3,1.5" } },
        { "a period without trading", chart(kMilan, nullptr, R"({"quote":[{}]})"),
            QStringList { kHeader } },
        { "time stamps without prices", chart(kMilan, "[1710403200]", R"({"quote":[]})"),
            std::nullopt },
        { "an error", R"({"chart":{"result":null,"error":{"code":"Not Found",
            "description":"No data found, symbol may be delisted"}}})",
            std::nullopt },
        { "no result", R"({"chart":{"result":[],"error":null}})", std::nullopt },
        { "no chart", R"({"finance":{"error":{"code":"Unauthorized"}}})", std::nullopt },
        { "empty", "", std::nullopt },
        { "a web page", "<html><body>Will be right back</body></html>", std::nullopt },
        { "cut short", R"({"chart":{"result":[{"meta":{})", std::nullopt },
    };
    for (const auto &c : cases) {
        const auto lines = ChartHistoryLines(ChartAnswer(c.answer));
        const auto text = [](const std::optional<QStringList> &l) {
            return l ? l->join(QLatin1Char('\n')).toStdString() : std::string("(none)");
        };
        EXPECT_EQ(text(lines), text(c.expected)) << c.what;
        if (!lines)
            continue;
        // what the history parser reads back
        EXPECT_TRUE(IsHistoryHeader(lines->first())) << c.what;
        for (qsizetype i = 1; i < lines->size(); ++i)
            EXPECT_TRUE(ParseHistoryLine(lines->at(i)).complete()) << c.what << " " << i;
    }
}

// The service gives the exchange's offset of the day it answers, not of each bar's day: an offset
// alone is an hour out across a summer-time change, and bars stamped at the exchange's midnight
// would land on the day before.
TEST(ChartHistoryLines, AnOffsetAloneNeverMovesADayAcrossASummerTimeChange)
{
    const struct
    {
        const char *what;
        const char *zone; // an empty name: the offset alone is known
        int offset;
        qint64 stamp;
        QDate day;
    } cases[] = {
        { "Milan midnight in summer, winter offset", "", 3600, 1720994400, QDate(2024, 7, 15) },
        { "Milan midnight in winter, summer offset", "", 7200, 1705273200, QDate(2024, 1, 15) },
        { "Milan 09:00 in summer, winter offset", "", 3600, 1721026800, QDate(2024, 7, 15) },
        { "New York midnight in summer, winter offset", "", -18000, 1721016000,
            QDate(2024, 7, 15) },
        { "New York midnight in winter, summer offset", "", -14400, 1705294800,
            QDate(2024, 1, 15) },
        { "Sydney midnight in its winter, summer offset", "", 39600, 1720965600,
            QDate(2024, 7, 15) },
        { "Sydney midnight in its summer, winter offset", "", 36000, 1705237200,
            QDate(2024, 1, 15) },
        { "an unknown zone name counts as none", "Nowhere/Atlantis", 3600, 1720994400,
            QDate(2024, 7, 15) },
        // a zone known here gives every bar its own day, late ones included
        { "Milan by name, midnight in summer", "Europe/Rome", 3600, 1720994400,
            QDate(2024, 7, 15) },
        { "Milan by name, 23:30 in summer", "Europe/Rome", 3600, 1721079000, QDate(2024, 7, 15) },
        { "Milan by name, 22:50 in summer", "Europe/Rome", 7200, 1721076600, QDate(2024, 7, 15) },
    };
    for (const auto &c : cases) {
        const QByteArray meta = QByteArray(R"({"symbol":"X","gmtoffset":)")
            + QByteArray::number(c.offset)
            + (*c.zone ? QByteArray(R"(,"exchangeTimezoneName":")") + c.zone + '"' : QByteArray())
            + '}';
        const QByteArray stamp = QByteArray::number(c.stamp);
        const QByteArray answer = chart(meta.constData(), QByteArray('[' + stamp + ']').constData(),
            R"({"quote":[{"open":[1],"high":[2],"low":[0.5],"close":[1.5],"volume":[3]}]})",
            QByteArray(R"({"splits":{")" + stamp + R"(":{"date":)" + stamp
                + R"(,"numerator":2,"denominator":1}}})")
                .constData());
        const auto lines = ChartHistoryLines(ChartAnswer(answer));
        ASSERT_TRUE(lines && lines->size() == 2) << c.what;
        EXPECT_EQ(ParseHistoryLine(lines->at(1)).date, c.day) << c.what;
        const QList<ChartSplit> splits = ChartSplits(ChartAnswer(answer));
        ASSERT_EQ(splits.size(), 1) << c.what;
        EXPECT_EQ(splits.first().day, c.day) << c.what;
    }
}

TEST(ChartQuoteLine, IsTheQuoteLineTheParserReadsInTheUsersLocale)
{
    // 20:00 in New York is the next day in UTC
    const QByteArray newYork = chart(R"({"symbol":"AAPL","exchangeTimezoneName":"America/New_York",
        "gmtoffset":-14400,"regularMarketPrice":173.5,"regularMarketTime":1710547200,
        "chartPreviousClose":172.75,"regularMarketDayHigh":999,"regularMarketVolume":1})",
        "[1710509400]",
        R"({"quote":[{"open":[172.25],"high":[174],"low":[171],"close":[173.5],
            "volume":[50000000]}]})");
    // no day row: the summary, then the price; an index has no volume
    const QByteArray index = chart(R"({"symbol":"^FTSEMIB","exchangeTimezoneName":"Europe/Rome",
        "gmtoffset":3600,"regularMarketPrice":33940.125,"regularMarketTime":1710520200,
        "regularMarketDayHigh":34000.5,"regularMarketDayLow":33800.25,
        "chartPreviousClose":34000})",
        nullptr, nullptr);
    const struct
    {
        const char *what;
        const char *locale;
        QByteArray answer;
        const char *symbol;
        QString expected;
        QTime time;
        QDate date;
        double price, open, high, low, volume;
    } cases[] = {
        { "New York, Italian settings", "it_IT", newYork, "AAPL",
            QStringLiteral("AAPL;173,5;20:00:00;15/03/24;+0,75;172,25;174;171;50000000"),
            QTime(20, 0), QDate(2024, 3, 15), 173.5, 172.25, 174, 171, 50000000 },
        { "New York, American settings", "en_US", newYork, "AAPL", QString(), QTime(20, 0),
            QDate(2024, 3, 15), 173.5, 172.25, 174, 171, 50000000 },
        { "an index, German settings", "de_DE", index, "^FTSEMIB", QString(), QTime(17, 30),
            QDate(2024, 3, 15), 33940.125, 33940.125, 34000.5, 33800.25, 0 },
        { "an index, Italian settings", "it_IT", index, "^FTSEMIB",
            QStringLiteral("^FTSEMIB;33940,125;N/A;17:30:00;15/03/24;-59,875;33940,125;"
                           "34000,5;33800,25;0"),
            QTime(17, 30), QDate(2024, 3, 15), 33940.125, 33940.125, 34000.5, 33800.25, 0 },
    };
    for (const auto &c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        const auto line
            = ChartQuoteLine(ChartAnswer(c.answer), QString::fromLatin1(c.symbol), locale);
        ASSERT_TRUE(line) << c.what;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(line->toStdString(), c.expected.toStdString()) << c.what;
        }
        const QuoteRecord r = ParseQuoteLine(*line, locale);
        EXPECT_TRUE(r.complete()) << c.what << " " << line->toStdString();
        EXPECT_EQ(r.time, c.time) << c.what;
        EXPECT_EQ(r.date, c.date) << c.what;
        EXPECT_DOUBLE_EQ(r.price, c.price) << c.what;
        EXPECT_DOUBLE_EQ(r.open, c.open) << c.what;
        EXPECT_DOUBLE_EQ(r.high, c.high) << c.what;
        EXPECT_DOUBLE_EQ(r.low, c.low) << c.what;
        EXPECT_DOUBLE_EQ(r.volume, c.volume) << c.what;
    }
}

TEST(ChartQuoteLine, NothingForAnAnswerWithoutAPriceAndItsTime)
{
    const struct
    {
        const char *what;
        QByteArray answer;
    } cases[] = {
        { "no price", chart(R"({"symbol":"X","regularMarketTime":1710520200})", nullptr, nullptr) },
        { "no time", chart(R"({"symbol":"X","regularMarketPrice":1.5})", nullptr, nullptr) },
        { "a null price",
            chart(R"({"regularMarketPrice":null,"regularMarketTime":1710520200})", nullptr,
                nullptr) },
        { "an error", R"({"chart":{"result":null,"error":{"code":"Not Found"}}})" },
        { "a web page", "<!DOCTYPE html><html></html>" },
        { "empty", "" },
    };
    for (const auto &c : cases)
        EXPECT_FALSE(ChartQuoteLine(ChartAnswer(c.answer), QStringLiteral("X"))) << c.what;
}

TEST(ChartSplits, AreTheExchangesDaysAndRatiosOfTheEvents)
{
    const QByteArray quote = R"({"quote":[{"open":[20],"high":[21],"low":[19],"close":[20.5],"volume":[10]}]})";
    // 23:00 UTC on 14 March is the 15th in Sydney; the event without a ratio is no split
    const QByteArray events = R"({"splits":{
        "1710457200":{"date":1710457200,"numerator":3,"denominator":2,"splitRatio":"3:2"},
        "1709251200":{"date":1709251200,"numerator":1,"denominator":10,"splitRatio":"1:10"},
        "1709337600":{"date":1709337600,"splitRatio":"?"}}})";
    const QList<ChartSplit> splits = ChartSplits(ChartAnswer(chart(kSydney, "[1710457200]", quote, events)));
    ASSERT_EQ(splits.size(), 2);
    EXPECT_EQ(splits[0], (ChartSplit { QDate(2024, 3, 1), 1, 10 }));
    EXPECT_EQ(splits[1], (ChartSplit { QDate(2024, 3, 15), 3, 2 }));
    EXPECT_EQ(SplitRatioText(splits[0]), QStringLiteral("1:10"));
    EXPECT_EQ(SplitRatioText(splits[1]), QStringLiteral("3:2"));
    EXPECT_TRUE(ChartSplits(ChartAnswer(R"({"chart":{"result":null,"error":{"code":"x"}}})")).isEmpty());
}
