#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <qcustomplot.h>

class TBarSizeSeries;

// One holding's bar: its gain or loss, under its name.
struct GainBar
{
    QString label;
    double value = 0;
    QColor color;
};

// The gains of the holdings as half-wide bars, one per holding in order, the names under them.
// The chart cannot be zoomed or scrolled; a click on a bar reports it and the cursor turns to
// a hand over the bars.
class GainChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit GainChart(QWidget *parent = nullptr);

    // the bars, each half a unit wide, both axes fitted to them and zoomed to 85 %
    void setBars(const QList<GainBar> &bars);
    TBarSizeSeries *series() const { return m_bars; }
    // the bar under a point of the widget, -1 for none
    int barAt(const QPointF &pixel) const;

signals:
    void barClicked(int bar);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    TBarSizeSeries *m_bars;
};
