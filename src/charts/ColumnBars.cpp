#include "ColumnBars.h"

#include "PixelColumns.h"

#include <utility>

void ColumnBars::draw(QCPPainter *painter)
{
    QCPAxis *keys = keyAxis();
    QCPBarsDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end);
    double lower = 0, upper = 0;
    if (begin != end)
        getPixelWidth(begin->key, lower, upper);
    // stacked or grouped bars stand beside or on others: those are drawn as they are
    if (!keys || keys->orientation() != Qt::Horizontal || begin == end
        || !PaintsChartPixels(*painter) || barBelow() || barAbove() || barsGroup()
        || !DrawnPerColumn(int(end - begin), keys->coordToPixel(begin->key),
            keys->coordToPixel((end - 1)->key), (upper - lower) / 2)) {
        QCPBars::draw(painter);
        return;
    }
    // a bar is a polygon: its column is the one its upright edges fall in
    auto columns = BarsPerColumn(begin, end, baseValue(),
        [keys](double key) { return RectangleColumn(keys->coordToPixel(key)); });
    for (QCPBarsData &c : columns)
        c.key = keys->pixelToCoord(c.key + kColumnPlace);
    m_columns->set(columns, true);
    // the columns stand in for the bars while they are drawn
    std::swap(mDataContainer, m_columns);
    QCPBars::draw(painter);
    std::swap(mDataContainer, m_columns);
}
