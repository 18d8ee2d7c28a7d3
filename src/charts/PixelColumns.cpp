/*
 * A financial or bar series can test the painter and its data with PaintsChartPixels and
 * DrawnPerColumn, then merge points with CandlesPerColumn or BarsPerColumn, which fold each run of
 * consecutive points that columnOf maps to one column.
 */
#include "PixelColumns.h"

#include <algorithm>
#include <cmath>

int LineColumn(double x)
{
    // QLineF::toLine
    return qRound(x);
}

// At x = 3.6 a line lands in column 4 but a rectangle in column 3.
int RectangleColumn(double x)
{
    return static_cast<int>(std::floor(x));
}

bool PaintsChartPixels(const QCPPainter &painter)
{
    return !painter.modes().testFlag(QCPPainter::pmVectorized) && !painter.transform().isScaling();
}

bool DrawnPerColumn(int count, double first, double last, double halfWidth)
{
    // For example, 50 points from 10.3 to 19.8 span columns 10 to 19, ten columns, so with a half
    // width of 0.2 they are merged.
    return std::abs(halfWidth) < kColumnPlace
        && count > std::abs(RectangleColumn(last) - RectangleColumn(first)) + 1;
}

QVector<QCPFinancialData> CandlesPerColumn(QCPFinancialDataContainer::const_iterator begin,
    QCPFinancialDataContainer::const_iterator end, const std::function<int(double)> &columnOf)
{
    QVector<QCPFinancialData> columns;
    if (begin == end)
        return columns;
    int column = columnOf(begin->key);
    // The run's first candle seeds the merge, so its open stays while high, low and close follow
    // the later ones.
    QCPFinancialData candle = *begin;
    const auto close = [&] {
        candle.key = column;
        columns << candle;
    };
    for (auto it = begin + 1; it != end; ++it) {
        const int c = columnOf(it->key);
        if (c != column) {
            close();
            column = c;
            candle = *it;
            continue;
        }
        candle.high = std::max(candle.high, it->high);
        candle.low = std::min(candle.low, it->low);
        candle.close = it->close;
    }
    // The last run has no column change after it to close it.
    close();
    return columns;
}

QVector<QCPBarsData> BarsPerColumn(QCPBarsDataContainer::const_iterator begin,
    QCPBarsDataContainer::const_iterator end, double base,
    const std::function<int(double)> &columnOf)
{
    QVector<QCPBarsData> columns;
    if (begin == end)
        return columns;
    int column = columnOf(begin->key);
    // With base 0, values 5, -3 and 2 in one column give bars of 5 and -3; values all at or above
    // 0 give one bar.
    double high = begin->value;
    double low = begin->value;
    const auto close = [&] {
        // a bar to the base or above it covers every bar of the column above the base, and the
        // deepest bar below covers the others below
        if (high >= base)
            columns << QCPBarsData(column, high);
        if (low < base)
            columns << QCPBarsData(column, low);
    };
    for (auto it = begin + 1; it != end; ++it) {
        const int c = columnOf(it->key);
        if (c != column) {
            close();
            column = c;
            high = low = it->value;
            continue;
        }
        high = std::max(high, it->value);
        low = std::min(low, it->value);
    }
    close();
    return columns;
}
