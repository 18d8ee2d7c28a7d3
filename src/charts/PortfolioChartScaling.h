#pragma once

#include "ChartScaling.h"

#include <QList>

// The arithmetic of the portfolio's value replay and of its stock performance chart, apart from
// any chart.

// The value axis for the totals in view: a tenth above the highest and below the lowest, always
// reaching 0 so the stacked bars stand on it. Nothing with fewer than two points in view.
std::optional<AxisRange> FitHistoryAxis(const QList<double> &totalsInView);

// One day of the value history as its bars are stacked: cash from 0, invested above it.
struct StackedDay
{
    double cash = 0;
    double invested = 0;
};
// The value axis for the stacked bars in view. Bars of either sign stack apart, so a day in
// debt stands its invested bar above its total: the axis holds the top and bottom of every
// stack, not only the totals. Nothing with fewer than two days in view.
std::optional<AxisRange> FitStackedHistoryAxis(const QList<StackedDay> &daysInView);

// The value axis for the gains in view, with a margin of a tenth of its top on either side.
// Nothing with fewer than two points in view.
std::optional<AxisRange> FitPerformanceAxis(const QList<double> &valuesInView);

// The replay's next day: 0 again after the last, which also ends the replay.
struct ReplayStep
{
    int step = 0;
    bool finished = false;
};
ReplayStep NextReplayStep(int step, int pointCount);

// The timer interval, in milliseconds, of a position of the speed control (50 to 950).
int ReplayInterval(int speed);

// The view after the cursor moved: when it stands at or beyond an edge, the view keeps its
// width and shifts so the cursor stands a third of the points in view inside it. day is the
// length of one day in axis units. Nothing while the cursor is inside the view.
std::optional<AxisRange> ReplayScroll(const AxisRange &view, double cursor, int pointsInView, double day);

// The minutes after midnight at which the points of operation position (1 for the first) of
// count stand, so that operations of one day stand side by side.
int OperationMinuteOffset(int count, int position);

// The gain of a holding on a day: its value at the close less what it cost.
double PerformanceValue(double closeSplit, int quantity, double purchasePrice);
