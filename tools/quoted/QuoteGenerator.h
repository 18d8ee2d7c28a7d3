#pragma once

// Deterministic simulated daily prices: the same symbol and day always give the same row, so
// the quote service simulator, the demo data and the tests agree without sharing files.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quotegen {

using Date = std::chrono::year_month_day;

struct Day
{
    Date date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0; // prices carry three decimals
    std::int64_t volume = 0;
};

// The simulated prices of one symbol (letter case does not matter): one row per weekday from
// its first trading day on.
class PriceSeries
{
public:
    // firstDay replaces the symbol's own first trading day
    explicit PriceSeries(std::string_view symbol, std::optional<Date> firstDay = std::nullopt);

    // a day of its own between 1985 and 2010, a weekday
    static Date DefaultFirstDay(std::string_view symbol);

    Date firstDay() const { return m_first; }
    // the row of a weekday on or after the first trading day
    std::optional<Day> day(Date date) const;
    // the rows from..to, newest first
    std::vector<Day> days(Date from, Date to) const;
    // the latest row on or before the date
    std::optional<Day> lastOnOrBefore(Date date) const;

private:
    double closeAt(std::int64_t dayNumber) const;
    double noise(std::int64_t dayNumber, std::uint64_t salt) const; // in [-1, 1]

    std::uint64_t m_seed;
    Date m_first;
    double m_base;
};

bool IsWeekday(Date date);
// "2005-06-30"
std::string IsoDate(Date date);
// the day of "2005-06-30", or nothing when the text is not such a day
std::optional<Date> ParseIsoDate(std::string_view text);
// "30/06/2005"
std::string ItalianDate(Date date);
// a number with the given decimals and '.' as separator, whatever the process locale
std::string FixedNumber(double value, int decimals);

} // namespace quotegen
