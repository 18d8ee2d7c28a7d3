/*
 * Computes the indicators on plain vectors, each result the length of its input with NaN until
 * enough points exist. Ema and the ADX smoothing share SeededAverage, and ADX also uses the
 * running sums from WilderSum. Macd and Bollinger are built from Ema and Sma, so their leading
 * NaNs follow from those periods.
 */
#include "Indicators.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> Undefined(std::size_t size)
{
    return std::vector<double>(size, kNaN);
}

// An average seeded with the simple mean of the first n defined values, then
// previous + alpha (value - previous).
std::vector<double> SeededAverage(const std::vector<double> &values, int period, double alpha)
{
    auto out = Undefined(values.size());
    if (period < 1)
        return out;
    std::size_t first = 0;
    // Leading NaNs are skipped, so an average of another indicator's output starts at that
    // output's first defined value.
    while (first < values.size() && std::isnan(values[first]))
        ++first;
    const std::size_t n = static_cast<std::size_t>(period);
    // Here first ≤ values.size(), so the subtraction cannot wrap; with fewer than n defined values
    // after first, the whole result stays NaN.
    if (values.size() - first < n)
        return out;
    double sum = 0;
    for (std::size_t i = first; i < first + n; ++i)
        sum += values[i];
    double average = sum / period;
    // The seed sits on the n-th defined value: with period 3 and no leading NaNs it lands at index
    // 2, and index 3 onward follows previous + alpha (value − previous).
    out[first + n - 1] = average;
    for (std::size_t i = first + n; i < values.size(); ++i) {
        average += alpha * (values[i] - average);
        out[i] = average;
    }
    return out;
}

// Wilder's running sum: the plain sum of the first n values, then sum - sum/n + value.
void WilderSum(
    const std::vector<double> &values, std::size_t from, std::size_t n, std::vector<double> &out)
{
    // Too few values leaves out untouched, so callers that pre-fill it with NaN get NaN
    // throughout.
    if (values.size() < from + n)
        return;
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i)
        sum += values[i];
    out[from + n - 1] = sum;
    for (std::size_t i = from + n; i < values.size(); ++i) {
        // This equals multiplying the sum by (n − 1)/n and adding the new value; with n = 14 each
        // step keeps 13/14 of the previous sum.
        sum = sum - sum / static_cast<double>(n) + values[i];
        out[i] = sum;
    }
}

} // namespace

std::vector<double> Ema(const std::vector<double> &values, int period)
{
    return SeededAverage(values, period, 2.0 / (period + 1.0));
}

std::vector<double> Sma(const std::vector<double> &values, int period)
{
    auto out = Undefined(values.size());
    if (period < 1)
        return out;
    const std::size_t n = static_cast<std::size_t>(period);
    double sum = 0;
    // The window sum adds each value and drops the one n places back; with period 3, index 2
    // averages indices 0–2 and index 3 averages 1–3.
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        if (i >= n)
            sum -= values[i - n];
        if (i + 1 >= n)
            out[i] = sum / period;
    }
    return out;
}

MacdLines Macd(const std::vector<double> &close, int slow, int fast, int signal)
{
    MacdLines lines;
    const auto slowEma = Ema(close, slow);
    const auto fastEma = Ema(close, fast);
    lines.macd = Undefined(close.size());
    for (std::size_t i = 0; i < close.size(); ++i)
        lines.macd[i] = fastEma[i] - slowEma[i];
    lines.signal = Ema(lines.macd, signal);
    lines.histogram = Undefined(close.size());
    for (std::size_t i = 0; i < close.size(); ++i)
        lines.histogram[i] = lines.macd[i] - lines.signal[i];
    return lines;
}

std::vector<double> Rsi(const std::vector<double> &close, int period)
{
    auto out = Undefined(close.size());
    // n changes need n + 1 closes, so the first value lands at index n; with period 14 that is
    // index 14.
    if (period < 1 || close.size() <= static_cast<std::size_t>(period))
        return out;
    const std::size_t n = static_cast<std::size_t>(period);
    double gain = 0;
    double loss = 0;
    const auto value = [](double g, double l) { return g + l == 0 ? 0.0 : 100.0 * g / (g + l); };
    for (std::size_t i = 1; i <= n; ++i) {
        const double change = close[i] - close[i - 1];
        gain += std::max(change, 0.0);
        loss += std::max(-change, 0.0);
    }
    gain /= period;
    loss /= period;
    out[n] = value(gain, loss);
    for (std::size_t i = n + 1; i < close.size(); ++i) {
        const double change = close[i] - close[i - 1];
        // Each new change is weighted 1/period, the same as an average with alpha 1/n.
        gain = (gain * (period - 1) + std::max(change, 0.0)) / period;
        loss = (loss * (period - 1) + std::max(-change, 0.0)) / period;
        out[i] = value(gain, loss);
    }
    return out;
}

AdxLines Adx(const std::vector<double> &high, const std::vector<double> &low,
    const std::vector<double> &close, int period)
{
    const std::size_t size = std::min({ high.size(), low.size(), close.size() });
    AdxLines lines { Undefined(size), Undefined(size), Undefined(size) };
    if (period < 1 || size <= static_cast<std::size_t>(period))
        return lines;
    const std::size_t n = static_cast<std::size_t>(period);
    // day 0 has no previous day: the movements start at day 1
    std::vector<double> tr(size, 0), plusDm(size, 0), minusDm(size, 0);
    for (std::size_t i = 1; i < size; ++i) {
        tr[i] = std::max({ high[i] - low[i], std::abs(high[i] - close[i - 1]),
            std::abs(low[i] - close[i - 1]) });
        const double up = high[i] - high[i - 1];
        const double down = low[i - 1] - low[i];
        plusDm[i] = up > down && up > 0 ? up : 0;
        minusDm[i] = down > up && down > 0 ? down : 0;
    }
    auto trSum = Undefined(size), plusSum = Undefined(size), minusSum = Undefined(size);
    WilderSum(tr, 1, n, trSum);
    WilderSum(plusDm, 1, n, plusSum);
    WilderSum(minusDm, 1, n, minusSum);
    std::vector<double> dx;
    // dx[k] belongs to day n + k, so the loop at the end shifts the ADX back by n: with period 14,
    // DI starts at day 14 and ADX at day 27.
    for (std::size_t i = n; i < size; ++i) {
        lines.plusDi[i] = trSum[i] == 0 ? 0 : 100.0 * plusSum[i] / trSum[i];
        lines.minusDi[i] = trSum[i] == 0 ? 0 : 100.0 * minusSum[i] / trSum[i];
        const double sum = lines.plusDi[i] + lines.minusDi[i];
        dx.push_back(sum == 0 ? 0 : 100.0 * std::abs(lines.plusDi[i] - lines.minusDi[i]) / sum);
    }
    const auto adx = SeededAverage(dx, period, 1.0 / period);
    for (std::size_t k = 0; k < dx.size(); ++k)
        lines.adx[n + k] = adx[k];
    return lines;
}

std::vector<double> Stochastic(const std::vector<double> &high, const std::vector<double> &low,
    const std::vector<double> &close, int period)
{
    const std::size_t size = std::min({ high.size(), low.size(), close.size() });
    auto out = Undefined(size);
    if (period < 1)
        return out;
    const std::size_t n = static_cast<std::size_t>(period);
    // Each window covers the n days ending at i; with period 3, i = 2 covers days 0–2. If size <
    // n, the loop does not run and everything stays NaN.
    for (std::size_t i = n - 1; i < size; ++i) {
        const auto from = static_cast<std::ptrdiff_t>(i + 1 - n);
        const auto to = static_cast<std::ptrdiff_t>(i + 1);
        const double highest = *std::max_element(high.begin() + from, high.begin() + to);
        const double lowest = *std::min_element(low.begin() + from, low.begin() + to);
        const double range = highest - lowest;
        out[i] = range == 0 ? 0.0 : 100.0 * (close[i] - lowest) / range;
    }
    return out;
}

BollingerBands Bollinger(
    const std::vector<double> &close, int period, double deviations, bool exponential)
{
    BollingerBands bands { exponential ? Ema(close, period) : Sma(close, period),
        Undefined(close.size()), Undefined(close.size()) };
    // The spread always uses the simple mean of the window, even when the middle line is
    // exponential.
    const auto mean = Sma(close, period);
    for (std::size_t i = 0; i < close.size(); ++i) {
        if (std::isnan(mean[i]))
            continue;
        double squares = 0;
        // mean[i] is defined only when i + 1 ≥ period, so j never goes below 0.
        for (std::size_t j = i + 1 - static_cast<std::size_t>(period); j <= i; ++j)
            squares += (close[j] - mean[i]) * (close[j] - mean[i]);
        const double spread = deviations * std::sqrt(squares / period);
        bands.upper[i] = bands.middle[i] + spread;
        bands.lower[i] = bands.middle[i] - spread;
    }
    return bands;
}

std::vector<double> OnBalanceVolume(
    const std::vector<double> &close, const std::vector<double> &volume)
{
    const std::size_t size = std::min(close.size(), volume.size());
    std::vector<double> out(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The running total starts from the first day's volume, not from 0.
        if (i == 0)
            out[i] = volume[i];
        else if (close[i] > close[i - 1])
            out[i] = out[i - 1] + volume[i];
        else if (close[i] < close[i - 1])
            out[i] = out[i - 1] - volume[i];
        else
            out[i] = out[i - 1];
    }
    return out;
}
