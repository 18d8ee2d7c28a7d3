#pragma once

#include <qcustomplot.h>

#include <QList>

// A legend entry with a check box before the series' icon: a click on the entry shows or hides
// its series, and the box tells which.
class CheckLegendItem : public QCPPlottableLegendItem
{
    Q_OBJECT
public:
    CheckLegendItem(QCPLegend *parent, QCPAbstractPlottable *plottable);

    QRect checkBoxRect() const;

protected:
    void draw(QCPPainter *painter) override;
    QSize minimumOuterSizeHint() const override;
};

// Fills the chart's legend with one checkable entry per series, in the order given, and makes
// a click on an entry show or hide its series.
void SetCheckLegend(QCustomPlot &plot, const QList<QCPAbstractPlottable *> &series);
// what a click on the legend entry of the series does
void ToggleSeries(QCustomPlot &plot, QCPAbstractPlottable *series);
