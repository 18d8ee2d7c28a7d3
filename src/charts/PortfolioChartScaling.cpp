#include "PortfolioChartScaling.h"

#include <algorithm>
#include <cmath>

namespace {

// The extremes of the values, starting from the given bounds; nothing with fewer than two
// values or when a bound was never passed.
std::optional<std::pair<double, double>> Extremes(const QList<double> &values, double bound)
{
    if (values.size() < 2)
        return std::nullopt;
    double hi = -bound;
    double lo = bound;
    for (const double v : values) {
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    if (hi == -bound || lo == bound)
        return std::nullopt;
    return std::pair{lo, hi};
}

// A tenth beyond each extreme, outwards also for negative values: a tenth of a negative value
// taken as it is would pull the lowest bar outside the axis.
std::pair<double, double> Widened(double lo, double hi)
{
    return {lo - std::abs(lo) / 10, hi + std::abs(hi) / 10};
}

} // namespace

std::optional<AxisRange> FitHistoryAxis(const QList<double> &totalsInView)
{
    const auto extremes = Extremes(totalsInView, 1000000.0);
    if (!extremes)
        return std::nullopt;
    const auto [lo, hi] = *extremes;
    const auto [lo2, hi2] = Widened(lo, hi);
    // a portfolio in debt still shows 0, where its bars start
    return AxisRange{std::min({0.0, lo2, hi2}), std::max({0.0, lo2, hi2})};
}

std::optional<AxisRange> FitStackedHistoryAxis(const QList<StackedDay> &daysInView)
{
    if (daysInView.size() < 2)
        return std::nullopt;
    QList<double> ends;
    for (const StackedDay &day : daysInView) {
        ends << std::max(0.0, day.cash) + std::max(0.0, day.invested);
        ends << std::min(0.0, day.cash) + std::min(0.0, day.invested);
    }
    return FitHistoryAxis(ends);
}

std::optional<AxisRange> FitPerformanceAxis(const QList<double> &valuesInView)
{
    const auto extremes = Extremes(valuesInView, 10000000.0);
    if (!extremes)
        return std::nullopt;
    const auto [lo, hi] = *extremes;
    const auto [lo2, hi2] = Widened(lo, hi);
    const double top = std::max(hi2, lo2);
    const double margin = std::abs(top / 10);
    return AxisRange{std::min({0.0, hi2, lo2}) - margin, top + margin};
}

ReplayStep NextReplayStep(int step, int pointCount)
{
    const int next = step + 1;
    if (next >= pointCount)
        return {0, true};
    return {next, false};
}

int ReplayInterval(int speed)
{
    return 1000 - speed;
}

std::optional<AxisRange> ReplayScroll(const AxisRange &view, double cursor, int pointsInView, double day)
{
    const double width = view.upper - view.lower;
    const double shift = (pointsInView / 3) * day;
    if (cursor >= view.upper) {
        const double upper = cursor + shift;
        return AxisRange{upper - width, upper};
    }
    if (cursor <= view.lower) {
        const double lower = cursor - shift;
        return AxisRange{lower, lower + width};
    }
    return std::nullopt;
}

int OperationMinuteOffset(int count, int position)
{
    if (count <= 0)
        return 0;
    return (1080 / count) * position;
}

double PerformanceValue(double closeSplit, int quantity, double purchasePrice)
{
    return closeSplit * quantity - quantity * purchasePrice;
}
