#pragma once

#include "ChartScaling.h"
#include "DMQuotazioni.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// The analysis window's data and arithmetic, apart from any chart.

// The candles of a stock, oldest first: candle i has X = i + 1.
struct AnalysisData
{
    std::vector<double> open, high, low, close;
    std::vector<double> volume; // millions of shares
    QStringList labels; // "yyyymmdd"
    double volumeScale = 0; // 1.5 times the mean volume in millions
    int size() const { return static_cast<int>(close.size()); }
};

// The rows with all four prices above 0, newest first as the query gives them: prices rounded to
// four decimals, volumes in millions.
AnalysisData LoadChartData(const QList<QuoteRow> &newestFirst);

// The indicators of the choice list, in its order.
enum Indicator { Nessuna, IMacd, IAdx, IEma, IRsi, IStocastico, IBollinger, IObv };

// Panes as percentages of the plotting height from the top.
struct PaneLayout
{
    double priceEnd = 80; // the price pane runs from 0
    double indicatorStart = 80; // the indicator pane runs 30 from here
    double indicatorEnd = 110;
    double volumeStart = 80; // the volume pane runs to 100
    bool indicatorPane = false; // an indicator with an axis of its own is chosen
};
PaneLayout LayOutPanes(int indicator, bool volumesShown);

// Candles in view above which the bottom axis names years alone: about two years of trading.
inline constexpr double kYearsOnlySpan = 500;

// The text of the bottom axis under candle i: with more than kYearsOnlySpan candles in view the
// year at each change of year, with more than 60 the abbreviated month and its year at each
// change of month, else day/month.
QString CandleAxisText(const QStringList &labels, int i, double axisSpan, const QLocale &locale);

// The range of the visible values of an indicator and its companion lines, over the candles
// first to last; -10000 to 10000 when fewer than two of its points are in view.
AxisRange FitIndicatorRange(
    const std::vector<const std::vector<double> *> &lines, int first, int last);

// The cursor line after a key: the arrows move it one candle, then it snaps to a whole
// candle, never left of 0.
int CursorAfterKey(double line, int key);

// "dd/MM/yyyy" from a "yyyymmdd" label
QString CursorDate(const QString &label);
// a volume in millions as a whole number of shares with the locale's thousands separator
QString VolumeText(double millions, const QLocale &locale);
