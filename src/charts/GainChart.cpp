/*
 * Draws one bar per holding, coloured and labelled, on an axis whose text ticks carry the names,
 * with no dragging or zooming. setBars rebuilds the bars and the ticker and fits both axes, and
 * barAt maps a mouse position to a bar for clicks and the hover cursor.
 */
#include "GainChart.h"

#include "ChartScaling.h"
#include "TBarSizeSeries.h"

#include <algorithm>

GainChart::GainChart(QWidget *parent)
    : QCustomPlot(parent)
    , m_bars(new TBarSizeSeries(xAxis, yAxis))
{
    setInteractions({});
    legend->setVisible(false);
    xAxis->grid()->setVisible(false);
    xAxis->setTicker(QSharedPointer<QCPAxisTickerText>::create());
    xAxis->setSubTicks(false);
    yAxis->setNumberFormat(QStringLiteral("gb"));
    // Mouse tracking delivers moves with no button held, so the hand cursor follows hovering.
    setMouseTracking(true);
}

void GainChart::setBars(const QList<GainBar> &bars)
{
    m_bars->clearBars();
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    // Starting both bounds at 0 keeps the zero line in range: values 3 and −2 give low −2 and high
    // 3.
    double low = 0;
    double high = 0;
    for (int i = 0; i < bars.size(); ++i) {
        m_bars->addBar(i, bars[i].value, 0.5, bars[i].color);
        ticker->addTick(i, bars[i].label);
        low = std::min(low, bars[i].value);
        high = std::max(high, bars[i].value);
    }
    xAxis->setTicker(ticker);
    if (low == high)
        high = low + 1; // nothing to show still needs a range
    // The keys span from half a unit before the first bar to half a unit after the last; with no
    // bars, a count of 1 still gives the range −0.5 to 0.5.
    const AxisRange keys = ZoomRange({ -0.5, std::max<double>(bars.size(), 1) - 0.5 }, 85);
    const AxisRange values = ZoomRange({ low, high }, 85);
    xAxis->setRange(keys.lower, keys.upper);
    yAxis->setRange(values.lower, values.upper);
    replot(rpQueuedReplot);
}

int GainChart::barAt(const QPointF &pixel) const
{
    return m_bars->barAt(pixel);
}

void GainChart::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first, and only a left click on a bar emits barClicked.
    QCustomPlot::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (const int bar = barAt(event->position()); bar >= 0)
        emit barClicked(bar);
}

void GainChart::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    if (barAt(event->position()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}
