/*
 * Tests the quote simulator that the acquisition tests download from: ParseQuotedOptions turning
 * command-line words into QuotedOptions, quotegen::PriceSeries generating repeatable daily prices,
 * and QuoteResponder's answers for CSV history, semicolon quotes, index members read from the
 * registry file, and chart JSON. optionsFor fixes today at kToday and points the registry into a
 * fresh TestRoot, so the expected answers do not depend on the real date. The lines and fields
 * helpers split answer bodies so single rows and values can be compared.
 */
#include "QuoteServer.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using quotegen::Date;
using namespace std::chrono_literals;

// A Friday, the test below shows: the next day has no row, and Sunday the 17th falls back to it.
constexpr Date kToday { std::chrono::year(2024), std::chrono::March, std::chrono::day(15) };

// Splits on '\n'; a final newline adds no empty line, and an empty body gives no lines.
std::vector<std::string> lines(const std::string &body)
{
    std::vector<std::string> out;
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// getline yields no empty field after a trailing separator, so "a;b;" gives two fields, while
// "a;;b" gives three with an empty middle one; the field-count checks rely on this.
std::vector<std::string> fields(const std::string &line, char separator)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);)
        out.push_back(field);
    return out;
}

QuotedOptions optionsFor(const TestRoot &root)
{
    QuotedOptions o;
    // The registry path lies under the test root, which is expected to hold the archive that
    // members() reads.
    o.registry = root.file(QStringLiteral("Archivio/Archivio.tvr")).toStdString();
    o.today = kToday;
    return o;
}

} // namespace

TEST(QuotedOptions, ReadsEveryOptionAndRefusesWhatItCannotRead)
{
    // Options that repeat, such as --fail, add to a list; --root gives a registry path under that
    // root.
    const QuotedOptions o = ParseQuotedOptions({ "--port", "0", "--root", "/r", "--fail", "s=A&",
        "--fail", "s=B&", "--fail-status", "500", "--slow", "s=C&", "--delay", "50", "--hang",
        "s=D&", "--malformed", "s=E&", "--huge", "s=F&", "--html", "s=G&", "--today", "2024-03-15",
        "--first-day", "abc.mi=2020-02-03", "--nulls", "chart/H", "--chart-error", "chart/I",
        "--busy", "chart/J", "--split", "ENI.MI=2024-03-13", "--midnight", "chart/K" });
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.registry, "/r/Archivio/Archivio.tvr");
    EXPECT_EQ(o.fail, (std::vector<std::string> { "s=A&", "s=B&" }));
    EXPECT_EQ(o.failStatus, 500);
    EXPECT_EQ(o.slow, std::vector<std::string> { "s=C&" });
    EXPECT_EQ(o.delayMs, 50);
    EXPECT_EQ(o.hang, std::vector<std::string> { "s=D&" });
    EXPECT_EQ(o.malformed, std::vector<std::string> { "s=E&" });
    EXPECT_EQ(o.huge, std::vector<std::string> { "s=F&" });
    EXPECT_EQ(o.html, std::vector<std::string> { "s=G&" });
    EXPECT_EQ(o.today, kToday);
    // The symbol given as "abc.mi" is stored upper-cased as "ABC.MI".
    ASSERT_EQ(o.firstDays.count("ABC.MI"), 1u);
    EXPECT_EQ(o.firstDays.at("ABC.MI"),
        Date(std::chrono::year(2020), std::chrono::February, std::chrono::day(3)));
    EXPECT_EQ(o.nulls, std::vector<std::string> { "chart/H" });
    EXPECT_EQ(o.chartError, std::vector<std::string> { "chart/I" });
    EXPECT_EQ(o.busy, std::vector<std::string> { "chart/J" });
    EXPECT_EQ(o.midnight, std::vector<std::string> { "chart/K" });
    ASSERT_EQ(o.splits.count("ENI.MI"), 1u);
    EXPECT_EQ(o.splits.at("ENI.MI"),
        Date(std::chrono::year(2024), std::chrono::March, std::chrono::day(13)));
    // --registry takes the path as given, with nothing appended.
    EXPECT_EQ(ParseQuotedOptions({ "--registry", "/x.tvr" }).registry, "/x.tvr");
    EXPECT_EQ(ParseQuotedOptions({}).port, kQuotedDefaultPort);

    // Each case must throw invalid_argument: a flag with no value, a port above 65535 or with
    // trailing letters, a failure status of 200, an impossible or wrongly formatted date, a first
    // day with no '=' or no symbol, a split with no date, and an unknown flag.
    for (const std::vector<std::string> &bad : { std::vector<std::string> { "--port" },
             { "--port", "70000" }, { "--port", "12x" }, { "--fail-status", "200" },
             { "--today", "2024-02-30" }, { "--today", "15/03/2024" }, { "--first-day", "ABC" },
             { "--first-day", "=2020-01-01" }, { "--split", "ENI.MI" }, { "--bogus" } })
        EXPECT_THROW(ParseQuotedOptions(bad), std::invalid_argument) << bad[0];
}

TEST(QuoteGenerator, SameSymbolSameRowsWeekdaysOnlyFromTheFirstTradingDay)
{
    const quotegen::PriceSeries a("ENI.MI");
    // A lower-case symbol must give the same series, checked day by day below.
    const quotegen::PriceSeries b("eni.mi");
    const Date first = a.firstDay();
    EXPECT_TRUE(quotegen::IsWeekday(first));
    EXPECT_GE(int(first.year()), 1985);
    EXPECT_LE(int(first.year()), 2010);
    // A different symbol gives a different close on the same day.
    EXPECT_NE(quotegen::PriceSeries("ISP.MI").day(kToday)->close, a.day(kToday)->close);

    // Asking from 30 days before the first day still starts at that first day, and rows come
    // newest first, from kToday down.
    const auto rows = a.days(Date(std::chrono::sys_days(first) - std::chrono::days(30)), kToday);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().date, kToday);
    EXPECT_EQ(rows.back().date, first);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const quotegen::Day &d = rows[i];
        ASSERT_TRUE(quotegen::IsWeekday(d.date));
        if (i > 0) {
            ASSERT_LT(std::chrono::sys_days(d.date), std::chrono::sys_days(rows[i - 1].date));
        }
        // Each row keeps low above zero and at or below open and close, high at or above both, and
        // volume above zero.
        ASSERT_GT(d.low, 0);
        ASSERT_LE(d.low, std::min(d.open, d.close));
        ASSERT_GE(d.high, std::max(d.open, d.close));
        ASSERT_GT(d.volume, 0);
        const auto again = b.day(d.date);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->close, d.close);
    }
    // The day before the first trading day and a Saturday both have no row.
    EXPECT_FALSE(a.day(Date(std::chrono::sys_days(first) - std::chrono::days(1))));
    EXPECT_FALSE(
        a.day(Date(std::chrono::year(2024), std::chrono::March, std::chrono::day(16)))); // Saturday
    EXPECT_EQ(
        a.lastOnOrBefore(Date(std::chrono::year(2024), std::chrono::March, std::chrono::day(17)))
            ->date,
        kToday);
}

TEST(QuoteResponder, HistoryIsAHeaderThenTheHalfYearNewestFirstUpToToday)
{
    TestRoot root;
    QuotedOptions o = optionsFor(root);
    // NEW.MI starts on 1 August 2023, so older half-years have no rows.
    o.firstDays["NEW.MI"] = Date(std::chrono::year(2023), std::chrono::August, std::chrono::day(1));
    const QuoteResponder responder(o);
    const Date jan1 { std::chrono::year(2024), std::chrono::January, std::chrono::day(1) };
    const Date jun30 { std::chrono::year(2024), std::chrono::June, std::chrono::day(30) };

    // The first half of 2024 runs from its header through kToday, the newest row, down to 1
    // January, its oldest.
    const auto current = lines(responder.history("NEW.MI", jan1, jun30, false).body);
    ASSERT_GT(current.size(), 2u);
    EXPECT_EQ(current[0], "Date,Open,High,Low,Close,Volume,Adj Close");
    EXPECT_EQ(fields(current[1], ',')[0], "2024-03-15");
    EXPECT_EQ(fields(current.back(), ',')[0], "2024-01-01");
    const quotegen::Day today = *responder.series("NEW.MI").day(kToday);
    // Prices have three decimals, and the adjusted close repeats the close.
    EXPECT_EQ(current[1],
        "2024-03-15," + quotegen::FixedNumber(today.open, 3) + ','
            + quotegen::FixedNumber(today.high, 3) + ',' + quotegen::FixedNumber(today.low, 3) + ','
            + quotegen::FixedNumber(today.close, 3) + ',' + std::to_string(today.volume) + ','
            + quotegen::FixedNumber(today.close, 3));

    // the half-year of the first trading day starts there; older ones are the header alone
    const auto firstHalf = lines(
        responder
            .history("NEW.MI",
                Date(std::chrono::year(2023), std::chrono::July, std::chrono::day(1)),
                Date(std::chrono::year(2023), std::chrono::December, std::chrono::day(31)), false)
            .body);
    EXPECT_EQ(fields(firstHalf.back(), ',')[0], "2023-08-01");
    // A half-year wholly before the first trading day has the header only, one line.
    EXPECT_EQ(
        lines(responder
                  .history("NEW.MI",
                      Date(std::chrono::year(2023), std::chrono::January, std::chrono::day(1)),
                      Date(std::chrono::year(2023), std::chrono::June, std::chrono::day(30)), false)
                  .body)
            .size(),
        1u);

    // a period yet to come has no answer
    const Date jul1 { std::chrono::year(2024), std::chrono::July, std::chrono::day(1) };
    // A period starting after kToday answers 404.
    EXPECT_EQ(
        responder
            .history("NEW.MI", jul1,
                Date(std::chrono::year(2024), std::chrono::December, std::chrono::day(31)), false)
            .status,
        404);

    // a damaged answer keeps its newest line whole and damages every other line
    const auto damaged = lines(responder.history("NEW.MI", jan1, jun30, true).body);
    // The first data row is intact, the second is cut to a prefix of four fields, the third is
    // intact and the fourth carries an N/A field.
    EXPECT_EQ(damaged[1], current[1]);
    EXPECT_EQ(fields(damaged[2], ',').size(), 4u);
    EXPECT_EQ(current[2].rfind(damaged[2], 0), 0u);
    EXPECT_EQ(damaged[3], current[3]);
    EXPECT_NE(damaged[4].find(",N/A,"), std::string::npos);
}

TEST(QuoteResponder, QuotesUseTheItalianLayoutWithTheExtraFieldForIndices)
{
    TestRoot root;
    QuotedOptions o = optionsFor(root);
    // LATE.MI's first trading day comes after kToday, so it has no price yet.
    o.firstDays["LATE.MI"]
        = Date(std::chrono::year(2025), std::chrono::January, std::chrono::day(6));
    const QuoteResponder responder(o);

    // A stock's line has nine ';' fields: symbol, close with a decimal comma, time, date as
    // dd/mm/yyyy, and volume last.
    const auto stock = fields(lines(responder.quote("ENI.MI", false).body).at(0), ';');
    const quotegen::Day day = *responder.series("ENI.MI").day(kToday);
    ASSERT_EQ(stock.size(), 9u);
    EXPECT_EQ(stock[0], "ENI.MI");
    std::string close = quotegen::FixedNumber(day.close, 3);
    // Switches the decimal point to a comma, as in the Italian layout.
    close[close.find('.')] = ',';
    EXPECT_EQ(stock[1], close);
    EXPECT_EQ(stock[2], "17:35");
    EXPECT_EQ(stock[3], "15/03/2024");
    EXPECT_EQ(stock[8], std::to_string(day.volume));

    const auto index = fields(lines(responder.quote("^FTSE", false).body).at(0), ';');
    // An index adds a percent field at position 2, pushing the time to position 3 and giving ten
    // fields.
    ASSERT_EQ(index.size(), 10u);
    EXPECT_EQ(index[2].back(), '%');
    EXPECT_EQ(index[3], "17:35");

    // no price yet: placeholders where the time and date belong
    EXPECT_EQ(fields(responder.quote("LATE.MI", false).body, ';')[2], "N/A");
    // cut after the date
    EXPECT_EQ(fields(lines(responder.quote("ENI.MI", true).body).at(0), ';').size(), 4u);
}

TEST(QuoteResponder, IndexMembersComeFromTheRegistryWithQuotedSymbols)
{
    TestRoot root;
    const QuoteResponder responder(optionsFor(root));
    // A lower-case index symbol finds the same index.
    const auto members = lines(responder.members("^ftse", false).body);
    ASSERT_GT(members.size(), 50u);
    // Members come quoted, nine fields each.
    EXPECT_EQ(fields(members[0], ';')[0], "\"III.L\"");
    EXPECT_EQ(fields(members[0], ';').size(), 9u);
    // An unknown index answers with an empty body.
    EXPECT_TRUE(responder.members("^NOWHERE", false).body.empty());
    // catch-all indices have no symbol and are no index of the service
    EXPECT_TRUE(responder.members("", false).body.empty());

    // A registry file that does not exist throws runtime_error.
    EXPECT_THROW(ReadIndexMembers(root.file(QStringLiteral("missing.tvr")).toStdString()),
        std::runtime_error);
}

// Stamped at Rome's midnight, a bar falls in the UTC period before its own day's: the answer for
// the second half of 2023 ends with 1 January 2024, that for the first half of 2024 starts later.
TEST(QuoteResponder, ChartBarsStampedAtMidnightCrossIntoThePeriodBefore)
{
    TestRoot root;
    const QuoteResponder responder(optionsFor(root));
    const std::int64_t july2023 = 1688169600, january2024 = 1704067200, july2024 = 1719792000;
    // Pulls the "timestamp" array out of the chart JSON: the search text is 13 characters long, so
    // the numbers start right after it and run to the next ']', split on commas.
    const auto stamps = [&](std::int64_t from, std::int64_t to, bool midnight) {
        const std::string body = responder.chartHistory("ENI.MI", from, to, false, midnight).body;
        const auto at = body.find("\"timestamp\":[") + 13;
        std::vector<std::int64_t> out;
        for (const std::string &f : fields(body.substr(at, body.find(']', at) - at), ','))
            out.push_back(std::stoll(f));
        return out;
    };
    // 00:00 in Rome in winter is 23:00 UTC the day before
    const std::int64_t newYear = january2024 - 3600;
    EXPECT_EQ(stamps(july2023, january2024, true).back(), newYear);
    EXPECT_EQ(stamps(january2024, july2024, true).front(), newYear + 86400); // 2 January
    // Without midnight stamping the first 2024 bar is 1 January at 08:00 UTC, inside its own
    // period.
    EXPECT_EQ(stamps(january2024, july2024, false).front(), january2024 + 8 * 3600);
    // every bar is in exactly one period either way
    EXPECT_EQ(
        stamps(july2023, january2024, true).size() + stamps(january2024, july2024, true).size(),
        stamps(july2023, january2024, false).size() + stamps(january2024, july2024, false).size());
}
