#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <qcustomplot.h>

// One slice of a pie: its share is the size of its value (a negative balance still shows).
struct PieSlice
{
    QString label; // in the legend
    double value = 0;
    QString mark; // the value as the slice's mark shows it
    QColor color;
};

// The slices' spans in degrees, in order, adding up to 360; all 0 when every value is 0.
QList<double> PieSpans(const QList<PieSlice> &slices);

class PieElement;

// A pie with a mark beside every slice and a legend of the labels, drawn as an element of the
// plot's layout so the chart prints and exports as any other.
class PieChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit PieChart(QWidget *parent = nullptr);

    void setSlices(const QList<PieSlice> &slices);
    const QList<PieSlice> &slices() const;

private:
    PieElement *m_pie;
};
