#include "ChartScaling.h"

#include <algorithm>
#include <cmath>

AxisRange ZoomRange(const AxisRange &range, double percent)
{
    const double d = (range.upper - range.lower) * (percent - 100.0) / 100.0;
    return {range.lower + d, range.upper - d};
}

std::optional<AxisRange> FitCloses(const QList<double> &closesInView)
{
    if (closesInView.size() < 2)
        return std::nullopt;
    double hi = -1000000.0;
    double lo = 1000000.0;
    for (double c : closesInView) {
        hi = std::max(hi, c);
        lo = std::min(lo, c);
    }
    if (hi == -1000000.0 || lo == 1000000.0)
        return std::nullopt;
    const double hiWide = hi + (hi - lo) / 10.0;
    // the lower margin is a tenth of the already widened span
    const double loWide = lo - (hiWide - lo) / 10.0;
    return AxisRange{std::min(loWide, hiWide), std::max(loWide, hiWide)};
}

AxisRange IncludeLines(AxisRange range, const QList<std::optional<double>> &lines)
{
    for (const auto &line : lines) {
        if (!line)
            continue;
        range.lower = std::min(range.lower, *line);
        range.upper = std::max(range.upper, *line);
    }
    return range;
}

double VolumeAxisMax(double sumOfMillions, int rowCount)
{
    return rowCount > 0 ? sumOfMillions / rowCount * 1.5 : 0.0;
}

double RoundTo4(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

std::optional<double> ReadUserNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString UserNumberText(double value, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString AmountText(double value, const QLocale &locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(value, 'f', 2);
}

QString GeneralNumberText(double value, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 15);
}

std::optional<double> GainLevel(bool held, const QString &maxGua, double valutaAcquisto, const QLocale &locale)
{
    const auto percent = ReadUserNumber(maxGua, locale);
    if (!held || !percent || *percent <= 0)
        return std::nullopt;
    return valutaAcquisto + *percent * valutaAcquisto / 100.0;
}

std::optional<double> LossLevel(bool held, const QString &maxPerd, double valutaAcquisto, const QLocale &locale)
{
    const auto percent = ReadUserNumber(maxPerd, locale);
    if (!held || !percent || *percent <= 0)
        return std::nullopt;
    return valutaAcquisto - *percent * valutaAcquisto / 100.0;
}

std::optional<double> PriceLevel(const QString &price, const QLocale &locale)
{
    const auto value = ReadUserNumber(price, locale);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}
