#pragma once

class QCustomPlot;
class QWidget;

// The chart's print preview, maximised, from which the user prints; the chart is scaled to the
// page.
void PrintChartPreview(QCustomPlot &chart, QWidget *parent);
