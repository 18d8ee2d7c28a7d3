#include "TBarSizeSeries.h"

#include <cmath>

namespace {

// Gives the series the width of one bar for as long as it lives: the base class lays out a bar
// from its width alone, for drawing and hit testing alike.
class BarWidth
{
public:
    BarWidth(double &width, QCPBars::WidthType &type, double size)
        : m_width(width)
        , m_type(type)
        , m_savedWidth(width)
        , m_savedType(type)
    {
        if (size != 0) {
            m_width = size;
            m_type = QCPBars::wtPlotCoords;
        }
    }
    ~BarWidth()
    {
        m_width = m_savedWidth;
        m_type = m_savedType;
    }
    BarWidth(const BarWidth &) = delete;
    BarWidth &operator=(const BarWidth &) = delete;

private:
    double &m_width;
    QCPBars::WidthType &m_type;
    double m_savedWidth;
    QCPBars::WidthType m_savedType;
};

} // namespace

TBarSizeSeries::TBarSizeSeries(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPBars(keyAxis, valueAxis)
{
}

void TBarSizeSeries::addBar(double key, double value, double size, const QColor &color)
{
    // the index the container will give the bar: appended unless its key is lower than the last
    const auto &container = *mDataContainer;
    int index = container.size();
    if (!container.isEmpty() && key < (container.constEnd() - 1)->key) {
        const auto at = std::lower_bound(container.constBegin(), container.constEnd(), key,
                                         [](const QCPBarsData &d, double k) { return d.key < k; });
        index = int(at - container.constBegin());
    }
    m_sizes.resize(qMax(m_sizes.size(), qsizetype(container.size())));
    m_colors.resize(qMax(m_colors.size(), qsizetype(container.size())));
    mDataContainer->add(QCPBarsData(key, value));
    m_sizes.insert(index, size);
    m_colors.insert(index, color);
}

void TBarSizeSeries::clearBars()
{
    mDataContainer->clear();
    m_sizes.clear();
    m_colors.clear();
}

double TBarSizeSeries::size(int i) const
{
    return i >= 0 && i < m_sizes.size() ? m_sizes.at(i) : 0.0;
}

void TBarSizeSeries::setSize(int i, double size)
{
    if (i < 0 || i >= barCount())
        return;
    if (i >= m_sizes.size())
        m_sizes.resize(i + 1);
    m_sizes[i] = size;
}

void TBarSizeSeries::setSizeValues(const QVector<double> &sizes)
{
    m_sizes = sizes;
}

QColor TBarSizeSeries::color(int i) const
{
    return i >= 0 && i < m_colors.size() ? m_colors.at(i) : QColor();
}

QRectF TBarSizeSeries::barRect(int i) const
{
    if (i < 0 || i >= barCount() || !mKeyAxis || !mValueAxis)
        return {};
    auto *self = const_cast<TBarSizeSeries *>(this);
    const BarWidth width(self->mWidth, self->mWidthType, size(i) * m_sizeUnit);
    const QCPBarsData &bar = *(mDataContainer->constBegin() + i);
    QRectF rect = getBarRect(bar.key, bar.value).normalized();
    // a bar narrower than a pixel would not be drawn at all: it takes the whole pixel its centre
    // falls in, so what is hit is what is seen
    if (mKeyAxis->orientation() == Qt::Horizontal && rect.width() < 1) {
        const double left = std::floor(rect.center().x());
        rect.setLeft(left);
        rect.setRight(left + 1);
    } else if (mKeyAxis->orientation() == Qt::Vertical && rect.height() < 1) {
        const double top = std::floor(rect.center().y());
        rect.setTop(top);
        rect.setBottom(top + 1);
    }
    return rect;
}

int TBarSizeSeries::barAt(const QPointF &pixel) const
{
    for (int i = 0; i < barCount(); ++i) {
        if (barRect(i).contains(pixel))
            return i;
    }
    return -1;
}

double TBarSizeSeries::selectTest(const QPointF &pos, bool onlySelectable, QVariant *details) const
{
    if ((onlySelectable && mSelectable == QCP::stNone) || mDataContainer->isEmpty())
        return -1;
    if (!mKeyAxis || !mValueAxis || !mKeyAxis->axisRect()->rect().contains(pos.toPoint()))
        return -1;
    const int i = barAt(pos);
    if (i < 0)
        return -1;
    if (details)
        details->setValue(QCPDataSelection(QCPDataRange(i, i + 1)));
    return mParentPlot->selectionTolerance() * 0.99;
}

void TBarSizeSeries::draw(QCPPainter *painter)
{
    if (!mKeyAxis || !mValueAxis || mDataContainer->isEmpty())
        return;
    applyDefaultAntialiasingHint(painter);
    // every bar is measured with its own width: one wider than the normal one may reach into
    // the view from a key outside it
    const QRectF clip = mKeyAxis->axisRect()->rect();
    const bool smooth = painter->antialiasing();
    const bool horizontal = mKeyAxis->orientation() == Qt::Horizontal;
    for (int i = 0; i < barCount(); ++i) {
        const QRectF rect = barRect(i);
        if (rect.right() < clip.left() || rect.left() > clip.right())
            continue;
        // smoothing shifts by half a pixel and would spread a one-pixel bar over two pale ones
        painter->setAntialiasing(smooth && (horizontal ? rect.width() : rect.height()) > 1);
        if (mSelection.contains(QCPDataSelection(QCPDataRange(i, i + 1))) && mSelectionDecorator) {
            mSelectionDecorator->applyBrush(painter);
            mSelectionDecorator->applyPen(painter);
        } else {
            const QColor own = color(i);
            painter->setBrush(own.isValid() ? QBrush(own) : mBrush);
            painter->setPen(mPen);
        }
        painter->drawPolygon(rect);
    }
}
