/*
 * Checks the price indicators (`Ema`, `Macd`, `Rsi`, `Adx`, `Stochastic`, `Bollinger`,
 * `OnBalanceVolume`) against values worked out by hand for twelve fixed days, then against short,
 * flat and empty input. Each `Case` pairs a name with a lambda that runs one indicator and the
 * series it must return. `ExpectSeries` runs the lambda and compares point by point, with NaN
 * marking points the indicator leaves undefined.
 */
#include "Indicators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// Marks an undefined point in the expected series.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// twelve days with rises, falls and an unchanged close; expected values worked out apart from
// this code
const std::vector<double> kClose { 10, 11, 12, 11, 13, 14, 13, 15, 16, 15, 17, 18 };
const std::vector<double> kHigh { 10.5, 11.5, 12.5, 12, 13.5, 14.5, 14, 15.5, 16.5, 16, 17.5,
    18.5 };
const std::vector<double> kLow { 9.5, 10, 11, 10.5, 11.5, 13, 12.5, 13.5, 15, 14.5, 15.5, 17 };
const std::vector<double> kVolume { 100, 200, 150, 120, 300, 250, 180, 400, 350, 200, 500, 450 };

// `compute` runs only inside `ExpectSeries`, so each case's output is built where it is checked.
struct Case
{
    std::string name;
    std::function<std::vector<double>()> compute;
    std::vector<double> expected;
};

// The size must match before any point is read; `ASSERT_EQ` here returns from this function only,
// so one bad case does not stop the rest. An expected NaN needs its own test, because NaN compares
// unequal to everything and `EXPECT_NEAR` would always fail. The 1e-8 tolerance covers the ten
// decimals the expected values are rounded to.
void ExpectSeries(const Case &c)
{
    const auto actual = c.compute();
    ASSERT_EQ(actual.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(c.expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << c.name << " at " << i << ": " << actual[i];
        else
            EXPECT_NEAR(actual[i], c.expected[i], 1e-8) << c.name << " at " << i;
    }
}

std::vector<double> AllNaN(std::size_t n)
{
    return std::vector<double>(n, NaN);
}

} // namespace

TEST(Indicators, AgreeWithValuesWorkedOutApart)
{
    // EMA 3 is seeded on the mean of the first three closes: (10+11+12)/3 = 11 at index 2, then
    // weights 2/(3+1) = 0.5, so index 4 gives 0.5·13 + 0.5·11 = 12. The MACD line is that EMA
    // minus the 5-period one, first defined at index 4: 12 − 11.4 = 0.6. The signal is seeded on
    // the mean of the first three MACD values, (0.6 + 0.7333 + 0.4889)/3 = 0.6074, and the
    // histogram is MACD minus signal.
    const Case cases[] = {
        { "EMA 3", [] { return Ema(kClose, 3); },
            { NaN, NaN, 11, 11, 12, 13, 13, 14, 15, 15, 16, 17 } },
        { "MACD line 5/3", [] { return Macd(kClose, 5, 3, 3).macd; },
            { NaN, NaN, NaN, NaN, 0.6, 0.7333333333, 0.4888888889, 0.6592592593, 0.7728395062,
                0.5152263374, 0.6768175583, 0.7845450389 } },
        { "MACD signal 3, seeded on the first defined MACD values",
            [] { return Macd(kClose, 5, 3, 3).signal; },
            { NaN, NaN, NaN, NaN, NaN, NaN, 0.6074074074, 0.6333333333, 0.7030864198, 0.6091563786,
                0.6429869684, 0.7137660037 } },
        { "MACD histogram", [] { return Macd(kClose, 5, 3, 3).histogram; },
            { NaN, NaN, NaN, NaN, NaN, NaN, -0.1185185185, 0.0259259259, 0.0697530864,
                -0.0939300412, 0.0338305898, 0.0707790352 } },
        { "RSI 3, Wilder", [] { return Rsi(kClose, 3); },
            { NaN, NaN, NaN, 66.6666666667, 83.3333333333, 87.8787878788, 62.3655913978,
                79.8850574713, 85.0905218317, 61.2965093978, 78.9528577388, 84.3182966158 } },
        { "ADX 3", [] { return Adx(kHigh, kLow, kClose, 3).adx; },
            { NaN, NaN, NaN, NaN, NaN, 74.8872180451, 66.47157462, 68.6905826961, 73.0188526875,
                64.2406618093, 66.6400015109, 71.258293423 } },
        { "+DI 3", [] { return Adx(kHigh, kLow, kClose, 3).plusDi; },
            { NaN, NaN, NaN, 44.4444444444, 51.5151515152, 55.9139784946, 38.9513108614,
                48.0298189563, 53.2412734944, 37.5084448048, 47.0645374364, 52.4867546411 } },
        { "-DI 3", [] { return Adx(kHigh, kLow, kClose, 3).minusDi; },
            { NaN, NaN, NaN, 11.1111111111, 6.0606060606, 4.3010752688, 13.1086142322, 7.4547390841,
                5.3701572689, 13.6332927983, 7.8408516921, 5.6719648102 } },
        { "stochastic 3", [] { return Stochastic(kHigh, kLow, kClose, 3); },
            { NaN, NaN, 83.3333333333, 40, 83.3333333333, 87.5, 50, 83.3333333333, 87.5, 50,
                83.3333333333, 87.5 } },
        { "Bollinger 3x2 exponential, upper", [] { return Bollinger(kClose, 3, 2, true).upper; },
            { NaN, NaN, 12.6329931619, 11.9428090416, 13.6329931619, 15.4944382578, 13.9428090416,
                15.6329931619, 17.4944382578, 15.9428090416, 17.6329931619, 19.4944382578 } },
        { "Bollinger 3x2 exponential, lower", [] { return Bollinger(kClose, 3, 2, true).lower; },
            { NaN, NaN, 9.3670068381, 10.0571909584, 10.3670068381, 10.5055617422, 12.0571909584,
                12.3670068381, 12.5055617422, 14.0571909584, 14.3670068381, 14.5055617422 } },
        { "Bollinger 3x2 simple, middle", [] { return Bollinger(kClose, 3, 2, false).middle; },
            { NaN, NaN, 11, 11.3333333333, 12, 12.6666666667, 13.3333333333, 14, 14.6666666667,
                15.3333333333, 16, 16.6666666667 } },
        { "Bollinger 3x2 simple, upper", [] { return Bollinger(kClose, 3, 2, false).upper; },
            { NaN, NaN, 12.6329931619, 12.2761423749, 13.6329931619, 15.1611049245, 14.2761423749,
                15.6329931619, 17.1611049245, 16.2761423749, 17.6329931619, 19.1611049245 } },
        { "Bollinger 3x2 simple, lower", [] { return Bollinger(kClose, 3, 2, false).lower; },
            { NaN, NaN, 9.3670068381, 10.3905242918, 10.3670068381, 10.1722284088, 12.3905242918,
                12.3670068381, 12.1722284088, 14.3905242918, 14.3670068381, 14.1722284088 } },
        { "on-balance volume", [] { return OnBalanceVolume(kClose, kVolume); },
            { 100, 300, 450, 330, 630, 880, 700, 1100, 1450, 1250, 1750, 2200 } },
    };
    for (const Case &c : cases)
        ExpectSeries(c);
}

TEST(Indicators, EdgeCases)
{
    // Flat prices leave no gains, losses, range or spread; the cases below pin the value returned
    // then, rather than NaN.
    const std::vector<double> flat(6, 5.0);
    const std::vector<double> shortSeries { 1, 2, 3 };
    // RSI needs one point more than its period, so `Rsi(shortSeries, 3)` has only two changes and
    // stays undefined. `Rsi(shortSeries, 2)` has no losses and reads 100. Flat input reads 0 for
    // RSI, stochastic, ADX and DI. Bollinger bands collapse onto the price, giving 5.
    const Case cases[] = {
        // a period longer than the series leaves every point undefined
        { "EMA longer than the series", [&] { return Ema(shortSeries, 4); }, AllNaN(3) },
        { "MACD longer than the series", [&] { return Macd(shortSeries, 26, 12, 9).macd; },
            AllNaN(3) },
        { "RSI needs one change more than its period", [&] { return Rsi(shortSeries, 3); },
            AllNaN(3) },
        { "ADX longer than the series",
            [&] { return Adx(shortSeries, shortSeries, shortSeries, 3).plusDi; }, AllNaN(3) },
        { "stochastic longer than the series",
            [&] { return Stochastic(shortSeries, shortSeries, shortSeries, 4); }, AllNaN(3) },
        { "Bollinger longer than the series",
            [&] { return Bollinger(shortSeries, 4, 2, false).upper; }, AllNaN(3) },
        // a signal period of 0 draws no signal line
        { "MACD signal 0", [] { return Macd(kClose, 5, 3, 0).signal; }, AllNaN(kClose.size()) },
        { "EMA 1 is the series itself", [&] { return Ema(shortSeries, 1); }, shortSeries },
        // flat prices: no gain and no loss, no range, no movement, no spread
        { "RSI of flat prices", [&] { return Rsi(flat, 2); }, { NaN, NaN, 0, 0, 0, 0 } },
        { "stochastic with zero range", [&] { return Stochastic(flat, flat, flat, 2); },
            { NaN, 0, 0, 0, 0, 0 } },
        { "ADX of flat prices", [&] { return Adx(flat, flat, flat, 2).adx; },
            { NaN, NaN, NaN, 0, 0, 0 } },
        { "+DI of flat prices", [&] { return Adx(flat, flat, flat, 2).plusDi; },
            { NaN, NaN, 0, 0, 0, 0 } },
        { "Bollinger of flat prices", [&] { return Bollinger(flat, 2, 2, true).upper; },
            { NaN, 5, 5, 5, 5, 5 } },
        { "RSI of only rises", [&] { return Rsi(shortSeries, 2); }, { NaN, NaN, 100 } },
        { "OBV of flat prices keeps the first volume",
            [&] {
                // Each close equals the one before, so no volume is added or taken after the first
                // 7.
                return OnBalanceVolume(flat, { 7, 3, 3, 3, 3, 3 });
            },
            { 7, 7, 7, 7, 7, 7 } },
        { "OBV of nothing", [] { return OnBalanceVolume({}, {}); }, {} },
    };
    for (const Case &c : cases)
        ExpectSeries(c);
}
