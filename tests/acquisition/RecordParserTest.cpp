/*
 * Tests the parsers that turn one service response line into a record: the year-month-day date
 * reader, the comma-separated history line and its header check, and the semicolon-separated quote
 * line with locale-dependent numbers and dates. A last test covers the rounding helper, which
 * rounds exact halves to the even neighbour. Each test walks a table of inputs and attaches the
 * input text to every expectation, so a failure names its case. The history and quote parsers
 * count the numeric fields they read in order. The tests check that complete() is true exactly
 * when the date is valid and that count is full.
 */
#include "URecordParser.h"

#include <gtest/gtest.h>

#include <cmath>

// Leading zeros are allowed in every part, so "0002005-006-003" is 3 June 2005. The calendar is
// checked: 2023 has no 29 February and month 13 is refused. Any other separator, trailing text,
// leading blank or missing part gives the null QDate.
TEST(ParseServiceDate, ReadsYearMonthDayOrGivesTheNullDate)
{
    const struct
    {
        const char *text;
        // An empty brace here is QDate(), the null date, which is what every refused text must
        // give.
        QDate expected;
    } cases[] = {
        { "2005-06-30", QDate(2005, 6, 30) },
        { "2005-6-3", QDate(2005, 6, 3) },
        { "0002005-006-003", QDate(2005, 6, 3) },
        { "2024-02-29", QDate(2024, 2, 29) },
        { "2023-02-29", {} },
        { "2005-13-01", {} },
        { "30-Jun-05", {} },
        { "2005/06/30", {} },
        { "2005-06", {} },
        { "2005-06-30-1", {} },
        { "2005-06-3x", {} },
        { " 2005-06-30", {} },
        { "-06-30", {} },
        { "", {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseServiceDate(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Fields are date, open, high, low, close, volume, then one more. The count stops at the first
// number that fails, but an unreadable date does not stop it: "30-Jun-05" still reads 5. The comma
// always splits fields, so "1,250.00" becomes open 1 and high 250.00, and the line still has
// enough fields for 5. "nan" and "inf" are refused as numbers.
TEST(ParseHistoryLine, ReadsUpToTheFirstFieldItCannotRead)
{
    const struct
    {
        const char *line;
        QDate date;
        // Counts open, high, low, close and volume in that order, so 5 means every number was read
        // and 0 means the open already failed.
        int numbersRead;
    } cases[] = {
        { "2005-06-30,12.50,12.80,12.40,12.75,1500000,12.75", QDate(2005, 6, 30), 5 },
        { "2005-06-30,12.50,12.80,12.40,12.75,1500000,12.75,extra,fields", QDate(2005, 6, 30), 5 },
        // the volume ends at a comma too: without a seventh field it is not read
        { "2005-06-30,12.50,12.80,12.40,12.75,1500000", QDate(2005, 6, 30), 4 },
        { "2005-06-30,12.50,12.80,12.40", QDate(2005, 6, 30), 2 },
        { "2005-06-30,12.50,N/A,12.40,12.75,1500000,12.75", QDate(2005, 6, 30), 1 },
        { "2005-06-30,,12.80,12.40,12.75,1500000,12.75", QDate(2005, 6, 30), 0 },
        { "30-Jun-05,12.50,12.80,12.40,12.75,1500000,12.75", QDate(), 5 },
        { "2005-06-30,1.2.5,12.80,12.40,12.75,1500000,12.75", QDate(2005, 6, 30), 0 },
        { "2005-06-30,1,250.00,12.80,12.40,12.75,1500000", QDate(2005, 6, 30), 5 },
        { "2005-06-30,nan,12.80,12.40,12.75,1500000,x", QDate(2005, 6, 30), 0 },
        { "2005-06-30,inf,12.80,12.40,12.75,1500000,x", QDate(2005, 6, 30), 0 },
        { "Date,Open,High,Low,Close,Volume,Adj Close", QDate(), 0 },
        { "", QDate(), 0 },
    };
    for (const auto &c : cases) {
        const HistoryRecord r = ParseHistoryLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.date, c.date) << c.line;
        EXPECT_EQ(r.numbersRead, c.numbersRead) << c.line;
        // complete() needs both a valid date and all five numbers; a header or empty line fails on
        // both counts.
        EXPECT_EQ(r.complete(), c.date.isValid() && c.numbersRead == 5) << c.line;
    }

    // The seventh field, the adjusted close, is only required as a terminator; no member checked
    // here holds its value.
    const HistoryRecord r
        = ParseHistoryLine(QStringLiteral("2005-06-30,12.50,12.80,12.40,12.75,1500000,12.75"));
    EXPECT_EQ(r.open, 12.5);
    EXPECT_EQ(r.high, 12.8);
    EXPECT_EQ(r.low, 12.4);
    EXPECT_EQ(r.close, 12.75);
    EXPECT_EQ(r.volume, 1500000);

    // sign, exponent and blanks around a number are read
    const HistoryRecord s
        = ParseHistoryLine(QStringLiteral("2005-06-30,+1.5e1, -0.25 ,1E-2,7.,8e0,x"));
    // Volume "8e0" counts because the trailing "x" field ends it with a comma, as the history
    // volume requires.
    EXPECT_EQ(s.numbersRead, 5);
    EXPECT_EQ(s.open, 15);
    EXPECT_EQ(s.high, -0.25);
    EXPECT_EQ(s.low, 0.01);
    EXPECT_EQ(s.close, 7);
}

// The first six comma-separated names must be Date, Open, High, Low, Close and Volume in that
// order. Blanks around each name and letter case are ignored, and extra columns after them are
// allowed. Five columns or a swapped order are not a header.
TEST(IsHistoryHeader, NamesTheFirstSixColumnsInAnyCase)
{
    const struct
    {
        const char *line;
        bool header;
    } cases[] = {
        { "Date,Open,High,Low,Close,Volume,Adj Close", true },
        { "date,open,high,low,close,volume", true },
        { " Date, Open ,HIGH,Low,Close,Volume,Adj Close ", true },
        { "Date,Open,High,Low,Close", false },
        { "Date,High,Open,Low,Close,Volume,Adj Close", false },
        { "2024-03-15,1,2,0.5,1.5,100,1.5", false },
        { "<!DOCTYPE html>", false },
        { "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsHistoryHeader(QString::fromLatin1(c.line)), c.header) << c.line;
}

// The layout is symbol; price; time; date; change; open; high; low; volume, with decimal commas
// and day/month/year dates. The time may omit seconds ("17:35") or carry them ("9:05:07").
TEST(ParseQuoteLine, ReadsTheItalianLayout)
{
    const QuoteRecord r = ParseQuoteLine(
        QStringLiteral("ABC.MI;13,015;17:35;30/06/2005;+0,055;12,96;13,10;12,93;16063432"));
    // Complete here means a valid date and all four of price, open, high and low read.
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.symbol, QStringLiteral("ABC.MI"));
    EXPECT_EQ(r.price, 13.015);
    EXPECT_EQ(r.time, QTime(17, 35));
    EXPECT_EQ(r.date, QDate(2005, 6, 30));
    EXPECT_EQ(r.open, 12.96);
    EXPECT_EQ(r.high, 13.10);
    EXPECT_EQ(r.low, 12.93);
    EXPECT_EQ(r.volume, 16063432);

    // an index carries one more field after the price
    const QuoteRecord i = ParseQuoteLine(
        QStringLiteral("^IDX;30547,1;+0,31%;9:05:07;3/6/2005;+93;30486;30761,5;30397;0"));
    EXPECT_TRUE(i.complete());
    EXPECT_EQ(i.price, 30547.1);
    EXPECT_EQ(i.time, QTime(9, 5, 7));
    EXPECT_EQ(i.date, QDate(2005, 6, 3));
    EXPECT_EQ(i.high, 30761.5);
}

// pricesRead counts price, open, high and low in that order; time and volume are not counted. A
// bad date does not stop reading ("31/02/2005" still gives 4), and a placeholder time or volume
// gives a null time or a volume of 0. A time that is neither a time nor a placeholder stops after
// the price. A date is only taken when a separator follows it. A quoted symbol is still checked
// for the leading caret.
TEST(ParseQuoteLine, StopsAtTheFirstPriceOrTimeItCannotReadButTakesPlaceholders)
{
    const QTime close(17, 35);
    const struct
    {
        const char *line;
        int pricesRead;
        bool dated;
        QTime time;
        // Compared with EXPECT_EQ, so every value in this column is an exact whole number.
        double volume;
    } cases[] = {
        { "ABC.MI;13,015;17:35;30/06/2005;+0,055;12,96;13,10;12,93;16063432", 4, true, close,
            16063432 },
        { "ABC.MI;13,015;17:35;N/A;+0,055;12,96;13,10;12,93;16063432", 4, false, close, 16063432 },
        { "ABC.MI;13,015;17:35;31/02/2005;+0,055;12,96;13,10;12,93;16063432", 4, false, close,
            16063432 },
        // no time or no volume known: the prices still make a quote
        { "ABC.MI;13,015;N/A;30/06/2005;+0,055;12,96;13,10;12,93;16063432", 4, true, {}, 16063432 },
        { "ABC.MI;13,015;n/a;30/06/2005;+0,055;12,96;13,10;12,93;N/A", 4, true, {}, 0 },
        { "ABC.MI;13,015;17:35;30/06/2005;+0,055;12,96;13,10;12,93;N/A", 4, true, close, 0 },
        { "ABC.MI;13,015;17:35;30/06/2005;+0,055;12,96;13,10;12,93;", 4, true, close, 0 },
        { "^IDX;30547,1;+0,31%;9:05:07;3/6/2005;+93;30486;30761,5;30397;N/A", 4, true,
            QTime(9, 5, 7), 0 },
        { "ABC.MI;13,015;17:35;30/06/2005", 1, false, close, 0 },
        { "ABC.MI;13,015;17:35;30/06/2005;", 1, true, close, 0 },
        { "ABC.MI;13.015;17:35;30/06/2005;+0,055;12,96;13,10;12,93;1", 0, false, {}, 0 },
        { "ABC.MI;N/A;17:35;30/06/2005;+0,055;12,96;13,10;12,93;1", 0, false, {}, 0 },
        // a time that is neither a time nor a placeholder: the line is out of step
        { "ABC.MI;13,015;25:00;30/06/2005;+0,055;12,96;13,10;12,93;1", 1, false, {}, 0 },
        { "ABC.MI;13,015;17;30/06/2005;+0,055;12,96;13,10;12,93;1", 1, false, {}, 0 },
        { "ABC.MI;13,015;17:35;30/06/2005;+0,055;12,96;N/A;12,93;1", 2, true, close, 0 },
        // without the extra field an index line shifts by one and fails at the time
        { "^IDX;13,015;17:35;30/06/2005;+0,055;12,96;13,10;12,93;1", 1, false, {}, 0 },
        { "\"ABC.MI\";0,00;N/A;N/A;N/A;N/A;N/A;N/A;0", 1, false, {}, 0 },
        // a quoted index symbol still takes its extra field
        { "\"^IDX\";30547,1;+0,31%;9:05:07;3/6/2005;+93;30486;30761,5;30397;0", 4, true,
            QTime(9, 5, 7), 0 },
        { "ABC.MI", 0, false, {}, 0 },
        { "", 0, false, {}, 0 },
    };
    for (const auto &c : cases) {
        const QuoteRecord r = ParseQuoteLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.pricesRead, c.pricesRead) << c.line;
        EXPECT_EQ(r.date.isValid(), c.dated) << c.line;
        EXPECT_EQ(r.time, c.time) << c.line;
        EXPECT_EQ(r.volume, c.volume) << c.line;
        // For quotes, complete() ignores time and volume: dated and four prices suffice.
        EXPECT_EQ(r.complete(), c.dated && c.pricesRead == 4) << c.line;
    }
    // Reading goes on past an unreadable date, so open, low and volume are still filled in.
    const QuoteRecord undated = ParseQuoteLine(
        QStringLiteral("ABC.MI;13,015;17:35;N/A;+0,055;12,96;13,10;12,93;16063432"));
    EXPECT_EQ(undated.open, 12.96);
    EXPECT_EQ(undated.low, 12.93);
    EXPECT_EQ(undated.volume, 16063432);
}

// The date is tried first in the locale's short date format and then as day/month/year. Japanese
// year/month/day reads "2005/06/07" directly, and "07/06/2005" falls back to day/month/year.
// Italian's two-digit years take "30/06/05" to 2005 and "29/02/24" to a valid leap day.
// "06/30/2005" has no month 30, and dots are refused.
TEST(ParseQuoteLine, ReadsTheDateInTheUsersShortFormatThenAsDayMonthYear)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan); // year/month/day
    const QLocale italian(QLocale::Italian, QLocale::Italy); // two-digit years only
    const struct
    {
        // Held by reference; the two locales are locals of the test and outlive the table.
        const QLocale &locale;
        const char *date;
        QDate expected;
    } cases[] = {
        { japanese, "2005/06/07", QDate(2005, 6, 7) },
        { japanese, "07/06/2005", QDate(2005, 6, 7) },
        { italian, "30/06/2005", QDate(2005, 6, 30) },
        { italian, "3/6/2005", QDate(2005, 6, 3) },
        { italian, "30/06/05", QDate(2005, 6, 30) },
        { italian, "29/02/24", QDate(2024, 2, 29) },
        { italian, "06/30/2005", QDate() },
        { italian, "30.06.2005", QDate() },
    };
    for (const auto &c : cases) {
        // A minimal line with the date as the fourth field; the whole-number prices need no
        // decimal comma.
        const QString line
            = QStringLiteral("A;1;1:00;") + QLatin1String(c.date) + QStringLiteral(";0;1;1;1;1");
        EXPECT_EQ(ParseQuoteLine(line, c.locale).date, c.expected) << c.date;
    }
}

// With 2 digits, 0.125 and 0.375 are exact binary halves and go to 0.12 and 0.38, the even last
// digits. Negative halves mirror the positive ones: -2.5 goes to -2 and -3.5 to -4.
TEST(RoundDecimals, RoundsExactHalvesToTheEvenNeighbour)
{
    const struct
    {
        int digits;
        double value;
        double expected;
    } cases[] = {
        { 2, 3.14159, 3.14 },
        { 0, 2.5, 2 },
        { 0, 3.5, 4 },
        { 0, -2.5, -2 },
        { 0, -3.5, -4 },
        { 2, 0.125, 0.12 },
        { 2, 0.375, 0.38 },
        { 2, 5.0, 5.0 },
        { 2, -4.76190476, -4.76 },
        { 0, 0.49999, 0 },
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, since a scaled result such as 3.14
    // need not be the exact double literal.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundDecimals(c.digits, c.value), c.expected)
            << c.value << " " << c.digits;
    // beyond 64 bits nothing is rounded
    EXPECT_EQ(RoundDecimals(2, 1e18), 1e18);
    // A NaN input comes back as NaN rather than being turned into a number.
    EXPECT_TRUE(std::isnan(RoundDecimals(2, std::nan(""))));
}
