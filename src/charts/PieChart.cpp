/*
 * PieChart empties the plot's layout and fills it with one PieElement that paints everything
 * itself; setSlices stores the slices on that element and queues a replot. Each draw puts the
 * legend at the right edge first, sizes the pie from the room left, fills the slices clockwise
 * with the spans from PieSpans, then adds the marks over them.
 */
#include "PieChart.h"

#include <cmath>
#include <numeric>

// Spans are shares of the sum of absolute values: 30, -10 and 60 sum to 100 and give 108, 36 and
// 216 degrees. A zero total gives zeros rather than a division by zero.
QList<double> PieSpans(const QList<PieSlice> &slices)
{
    const double total = std::accumulate(slices.begin(), slices.end(), 0.0,
        [](double sum, const PieSlice &s) { return sum + std::fabs(s.value); });
    QList<double> spans;
    for (const PieSlice &s : slices)
        spans << (total > 0 ? std::fabs(s.value) * 360.0 / total : 0.0);
    return spans;
}

// The pie, its marks and its legend inside the element's rectangle.
class PieElement : public QCPLayoutElement
{
public:
    explicit PieElement(QCustomPlot *plot)
        : QCPLayoutElement(plot)
    { }

    QList<PieSlice> slices;

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override
    {
        painter->setAntialiasing(true);
    }

    void draw(QCPPainter *painter) override
    {
        const QRect area = rect();
        const QFontMetrics metrics(mParentPlot->font());
        const int line = metrics.height();
        const int swatch = line - 4;

        // the legend on the right, as wide as its longest label
        int legendWidth = 0;
        for (const PieSlice &s : slices)
            legendWidth = std::max(legendWidth, metrics.horizontalAdvance(s.label));
        // Three gaps of 6 pixels: before the swatch, between swatch and label, and after the
        // label.
        legendWidth += swatch + 3 * 6;
        const QRect legend(area.right() - legendWidth, area.top() + 6, legendWidth,
            int(slices.size()) * line + 12);
        painter->setPen(QPen(Qt::gray));
        painter->setBrush(Qt::white);
        if (!slices.isEmpty())
            painter->drawRect(legend);
        for (int i = 0; i < slices.size(); ++i) {
            const int y = legend.top() + 6 + i * line;
            painter->setPen(Qt::black);
            painter->setBrush(slices[i].color);
            painter->drawRect(QRect(legend.left() + 6, y + 2, swatch, swatch));
            painter->drawText(QRect(legend.left() + 12 + swatch, y, legendWidth, line),
                Qt::AlignLeft | Qt::AlignVCenter, slices[i].label);
        }

        // the pie in what is left, with room around it for the marks
        int markWidth = 0;
        for (const PieSlice &s : slices)
            markWidth = std::max(markWidth, metrics.horizontalAdvance(s.mark));
        const QRect space(area.left(), area.top(), area.width() - legendWidth - 12, area.height());
        const double radius
            = std::min(space.width() / 2.0 - markWidth - 24, space.height() / 2.0 - line * 2.0);
        // Too small a pie is left out, marks included; the legend is already drawn.
        if (radius < 8)
            return;
        const QPointF centre = QRectF(space).center();
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        const QList<double> spans = PieSpans(slices);
        double start = 90; // from twelve o'clock, clockwise
        painter->setPen(QPen(Qt::black, 1));
        for (int i = 0; i < slices.size(); ++i) {
            painter->setBrush(slices[i].color);
            // Qt counts angles in sixteenths of a degree, counterclockwise, so the negated span
            // runs clockwise; a zero span draws nothing but start still moves.
            if (spans[i] >= 360)
                painter->drawEllipse(circle);
            else if (spans[i] > 0)
                painter->drawPie(
                    circle, int(std::lround(start * 16)), -int(std::lround(spans[i] * 16)));
            start -= spans[i];
        }
        // Marks come in a second pass so no later slice paints over an earlier mark.
        start = 90;
        for (int i = 0; i < slices.size(); ++i) {
            const double middle = qDegreesToRadians(start - spans[i] / 2);
            start -= spans[i];
            // The sine is negated because pixel y grows downward.
            const QPointF direction(std::cos(middle), -std::sin(middle));
            const QPointF edge = centre + direction * radius;
            const QPointF anchor = centre + direction * (radius + 14);
            painter->setPen(QPen(Qt::black, 1));
            painter->drawLine(edge, anchor);
            const int width = metrics.horizontalAdvance(slices[i].mark) + 8;
            QRectF box(0, 0, width, line + 2);
            // Shifting the box outward by half its width and half a line puts it beyond the anchor
            // on the slice's side, wholly right of it for a slice at three o'clock.
            box.moveCenter(anchor + QPointF(direction.x() * width / 2, direction.y() * line / 2));
            painter->setBrush(QColor(255, 255, 225));
            painter->drawRect(box);
            painter->drawText(box, Qt::AlignCenter, slices[i].mark);
        }
    }
};

PieChart::PieChart(QWidget *parent)
    : QCustomPlot(parent)
    , m_pie(new PieElement(this))
{
    plotLayout()->clear();
    plotLayout()->addElement(0, 0, m_pie);
    setInteractions({});
}

void PieChart::setSlices(const QList<PieSlice> &slices)
{
    m_pie->slices = slices;
    replot(rpQueuedReplot);
}

const QList<PieSlice> &PieChart::slices() const
{
    return m_pie->slices;
}
