#pragma once

#include <qcustomplot.h>

#include <functional>

// Series of tens of thousands of points on a chart a thousand pixels wide: points that share a
// pixel column are drawn there as one, which shows the same extremes per column at a fraction of
// the cost. Without smoothing, QCPPainter rounds the ends of a line to whole pixels, while a
// rectangle or polygon is laid on the pixels its edges fall in.

// The column of a vertical line drawn at x.
int LineColumn(double x);
// The column of a rectangle narrower than a pixel drawn at x.
int RectangleColumn(double x);

// Where in its column a point drawn for the column stands: a candle's wick rounds to the column,
// and its body, its ticks or a bar's edges stay in it while they reach less than this either side.
inline constexpr double kColumnPlace = 0.25;

// Whether the painter lays the chart's pixels one to one on its device: a printed page or a
// vector file has finer columns than the chart, and gets every point.
bool PaintsChartPixels(const QCPPainter &painter);

// Whether count points from the pixel first to the pixel last, each reaching halfWidth pixels
// either side of its own, are drawn one per column: they outnumber the columns they span, and
// they are narrow enough to stay in their column.
bool DrawnPerColumn(int count, double first, double last, double halfWidth);

// Candles in key order, one per column (the column of a key given by columnOf): the open of the
// column's first candle, the close of its last, the highest high and the lowest low among them.
// The key of each result is its column.
QVector<QCPFinancialData> CandlesPerColumn(QCPFinancialDataContainer::const_iterator begin,
    QCPFinancialDataContainer::const_iterator end, const std::function<int(double)> &columnOf);

// Bars from base in key order, at most two per column: the one reaching furthest above the base
// (or to it) and the one reaching furthest below, those the column has. The key of each result is
// its column.
QVector<QCPBarsData> BarsPerColumn(QCPBarsDataContainer::const_iterator begin,
    QCPBarsDataContainer::const_iterator end, double base,
    const std::function<int(double)> &columnOf);
