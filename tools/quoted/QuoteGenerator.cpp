#include "QuoteGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quotegen {

namespace {

using Days = std::chrono::days;
using std::chrono::sys_days;

constexpr double kPi = 3.14159265358979323846;

std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t symbolSeed(std::string_view symbol)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : symbol) {
        const char upper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        h = (h ^ static_cast<unsigned char>(upper)) * 0x100000001B3ull;
    }
    return splitmix(h);
}

std::int64_t dayNumber(Date date)
{
    return sys_days(date).time_since_epoch().count();
}

double round3(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

} // namespace

bool IsWeekday(Date date)
{
    const std::chrono::weekday wd { sys_days(date) };
    return wd != std::chrono::Saturday && wd != std::chrono::Sunday;
}

Date PriceSeries::DefaultFirstDay(std::string_view symbol)
{
    const std::uint64_t seed = symbolSeed(symbol);
    const int year = 1985 + int(seed % 26);
    sys_days day
        = sys_days(Date { std::chrono::year(year), std::chrono::January, std::chrono::day(1) })
        + Days(int((seed >> 8) % 365));
    while (!IsWeekday(Date(day)))
        day += Days(1);
    return Date(day);
}

PriceSeries::PriceSeries(std::string_view symbol, std::optional<Date> firstDay)
    : m_seed(symbolSeed(symbol))
    , m_first(firstDay ? *firstDay : DefaultFirstDay(symbol))
    , m_base(5.0 + double((m_seed >> 20) % 9500) / 100.0)
{ }

double PriceSeries::noise(std::int64_t n, std::uint64_t salt) const
{
    const std::uint64_t h = splitmix(m_seed ^ splitmix(std::uint64_t(n) * 31 + salt));
    return double(h >> 11) / double(1ull << 52) - 1.0;
}

double PriceSeries::closeAt(std::int64_t n) const
{
    const double t = double(n - dayNumber(m_first));
    const double phase1 = double(m_seed % 628) / 100.0;
    const double phase2 = double((m_seed >> 10) % 628) / 100.0;
    const double phase3 = double((m_seed >> 20) % 628) / 100.0;
    const auto wave = [&](double at) {
        return 0.25 * std::sin(2 * kPi * at / 1500 + phase1)
            + 0.10 * std::sin(2 * kPi * at / 230 + phase2)
            + 0.03 * std::sin(2 * kPi * at / 23 + phase3);
    };
    const double drift = 0.00008 * t;
    return round3(m_base * std::exp(drift + wave(t) - wave(0) + 0.012 * noise(n, 1)));
}

std::optional<Day> PriceSeries::day(Date date) const
{
    if (!date.ok() || !IsWeekday(date) || sys_days(date) < sys_days(m_first))
        return std::nullopt;
    const std::int64_t n = dayNumber(date);
    Day d;
    d.date = date;
    d.close = closeAt(n);
    d.open = round3(closeAt(n - 1) * (1 + 0.004 * noise(n, 2)));
    d.high = round3(std::max(d.open, d.close) * (1 + 0.008 * std::abs(noise(n, 3))));
    d.low = round3(std::min(d.open, d.close) * (1 - 0.008 * std::abs(noise(n, 4))));
    d.volume = 20000 + std::int64_t(1500000 * (1 + noise(n, 5)));
    return d;
}

std::vector<Day> PriceSeries::days(Date from, Date to) const
{
    std::vector<Day> out;
    if (!from.ok() || !to.ok())
        return out;
    const sys_days first = std::max(sys_days(from), sys_days(m_first));
    for (sys_days d = sys_days(to); d >= first; d -= Days(1)) {
        if (auto row = day(Date(d)))
            out.push_back(*row);
    }
    return out;
}

std::optional<Day> PriceSeries::lastOnOrBefore(Date date) const
{
    for (sys_days d = sys_days(date); d >= sys_days(m_first); d -= Days(1)) {
        if (auto row = day(Date(d)))
            return row;
    }
    return std::nullopt;
}

std::string IsoDate(Date date)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
        unsigned(date.day()));
    return buf;
}

std::optional<Date> ParseIsoDate(std::string_view text)
{
    const auto number = [&](std::size_t from, std::size_t length) -> std::optional<int> {
        int value = 0;
        const char *end = text.data() + from + length;
        const auto result = std::from_chars(text.data() + from, end, value);
        if (result.ec != std::errc() || result.ptr != end)
            return std::nullopt;
        return value;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto y = number(0, 4);
    const auto m = number(5, 2);
    const auto d = number(8, 2);
    if (!y || !m || !d || *m < 1 || *d < 1)
        return std::nullopt;
    const Date date { std::chrono::year(*y), std::chrono::month(unsigned(*m)),
        std::chrono::day(unsigned(*d)) };
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string ItalianDate(Date date)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", unsigned(date.day()), unsigned(date.month()),
        int(date.year()));
    return buf;
}

std::string FixedNumber(double value, int decimals)
{
    std::array<char, 64> buf {};
    const auto result = std::to_chars(
        buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    return std::string(buf.data(), result.ptr);
}

} // namespace quotegen
