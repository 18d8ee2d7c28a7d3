/*
 * Legend entries with a drawn check box before the series icon, and clicks on them toggle their
 * series. SetCheckLegend rebuilds the entries and attaches the click handler once per plot, marked
 * by a dynamic property; each entry draws its box, ticked while its series is visible, then lets
 * the base class draw the icon and name shifted right.
 */
#include "CheckLegend.h"

namespace {

const char *const kConnected = "tavrelCheckLegend";

} // namespace

CheckLegendItem::CheckLegendItem(QCPLegend *parent, QCPAbstractPlottable *plottable)
    : QCPPlottableLegendItem(parent, plottable)
{
}

QRect CheckLegendItem::checkBoxRect() const
{
    // The box is square, as tall as the legend's icons, at the entry's top left.
    const int side = mParentLegend->iconSize().height();
    return QRect(mRect.topLeft(), QSize(side, side));
}

void CheckLegendItem::draw(QCPPainter *painter)
{
    if (!mPlottable)
        return;
    const QRect box = checkBoxRect().adjusted(1, 1, -1, -1);
    painter->setPen(QPen(getTextColor()));
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    if (mPlottable->visible()) {
        const QRectF in = QRectF(box).adjusted(2, 2, -2, -2);
        painter->drawLine(QPointF(in.left(), in.center().y()), QPointF(in.left() + in.width() / 3, in.bottom()));
        painter->drawLine(QPointF(in.left() + in.width() / 3, in.bottom()), in.topRight());
    }
    // the icon and the name after the box, where the base class would put them at the left edge
    const int shift = checkBoxRect().width() + mParentLegend->iconTextPadding();
    // mRect is restored so the shift holds only while drawing and later layout sees the whole
    // entry.
    const QRect saved = mRect;
    mRect.setLeft(mRect.left() + shift);
    QCPPlottableLegendItem::draw(painter);
    mRect = saved;
}

QSize CheckLegendItem::minimumOuterSizeHint() const
{
    // The width grows by the box and its padding, matching the shift that draw applies.
    return QCPPlottableLegendItem::minimumOuterSizeHint()
        + QSize(checkBoxRect().width() + mParentLegend->iconTextPadding(), 0);
}

void ToggleSeries(QCustomPlot &plot, QCPAbstractPlottable *series)
{
    if (!series)
        return;
    series->setVisible(!series->visible());
    plot.replot();
}

void SetCheckLegend(QCustomPlot &plot, const QList<QCPAbstractPlottable *> &series)
{
    QCPLegend *legend = plot.legend;
    legend->clearItems();
    for (QCPAbstractPlottable *s : series)
        legend->addItem(new CheckLegendItem(legend, s));
    // Without this property guard each refill would add another handler, and one click would
    // toggle a series several times.
    if (!plot.property(kConnected).toBool()) {
        plot.setProperty(kConnected, true);
        QObject::connect(&plot, &QCustomPlot::legendClick, &plot,
                         [&plot](QCPLegend *, QCPAbstractLegendItem *item, QMouseEvent *) {
                             if (auto *entry = qobject_cast<CheckLegendItem *>(item))
                                 ToggleSeries(plot, entry->plottable());
                         });
    }
}
