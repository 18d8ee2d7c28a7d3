#pragma once

#include <vector>

// The technical indicators of the analysis window, on plain series: each result holds one value
// per input point, NaN where the indicator is not yet defined (too few points before it).

// Exponential average with alpha 2/(n+1), seeded with the simple average of the first n
// defined values; leading NaNs are skipped, so it can run on another indicator's output.
std::vector<double> Ema(const std::vector<double> &values, int period);
// Simple average of the last n values.
std::vector<double> Sma(const std::vector<double> &values, int period);

struct MacdLines
{
    std::vector<double> macd;
    std::vector<double> signal;
    std::vector<double> histogram;
};
// EMA(fast) - EMA(slow) of the closes, its EMA(signal) and their difference.
MacdLines Macd(const std::vector<double> &close, int slow, int fast, int signal);

// Wilder's RSI: gains and losses averaged with alpha 1/n, seeded with their simple average over
// the first n changes. Flat prices (no gain, no loss) give 0.
std::vector<double> Rsi(const std::vector<double> &close, int period);

struct AdxLines
{
    std::vector<double> adx;
    std::vector<double> plusDi;
    std::vector<double> minusDi;
};
// Wilder's directional movement: +DI and -DI from the n-sum of the true range and of the
// directional movements, DX from them, ADX the Wilder average of DX.
AdxLines Adx(const std::vector<double> &high, const std::vector<double> &low,
    const std::vector<double> &close, int period);

// %K = 100 (close - lowest low of n) / (highest high of n - lowest low of n); 0 where the range is
// 0.
std::vector<double> Stochastic(const std::vector<double> &high, const std::vector<double> &low,
    const std::vector<double> &close, int period);

struct BollingerBands
{
    std::vector<double> middle;
    std::vector<double> upper;
    std::vector<double> lower;
};
// middle = EMA(n) or SMA(n) of the closes; bands = middle +- k times the population standard
// deviation of the last n closes.
BollingerBands Bollinger(
    const std::vector<double> &close, int period, double deviations, bool exponential);

// On-balance volume: the first volume, then plus or minus each day's volume as the close rises
// or falls; an unchanged close leaves it unchanged.
std::vector<double> OnBalanceVolume(
    const std::vector<double> &close, const std::vector<double> &volume);
