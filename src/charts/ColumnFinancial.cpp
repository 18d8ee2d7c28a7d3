#include "ColumnFinancial.h"

#include "PixelColumns.h"

#include <QScopeGuard>

#include <utility>

void ColumnFinancial::draw(QCPPainter *painter)
{
    QCPAxis *keys = keyAxis();
    QCPFinancialDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end);
    const WidthType widthType = mWidthType;
    const double width = mWidth;
    if (m_narrowWhenDense && keys && begin != end && mWidthType == wtAbsolute
        && DrawnPerColumn(int(end - begin), keys->coordToPixel(begin->key),
            keys->coordToPixel((end - 1)->key), 0)) {
        // narrower than a pixel, the candles keep to their columns
        mWidth = kColumnPlace;
    }
    // the width as set comes back however the drawing ends
    const auto restore = qScopeGuard([&] {
        mWidthType = widthType;
        mWidth = width;
    });
    if (!keys || keys->orientation() != Qt::Horizontal || begin == end
        || !PaintsChartPixels(*painter)
        || !DrawnPerColumn(int(end - begin), keys->coordToPixel(begin->key),
            keys->coordToPixel((end - 1)->key),
            getPixelWidth(begin->key, keys->coordToPixel(begin->key)))) {
        QCPFinancial::draw(painter);
        return;
    }
    // a candle's wick is a line: its column is where the line is drawn
    auto columns = CandlesPerColumn(
        begin, end, [keys](double key) { return LineColumn(keys->coordToPixel(key)); });
    for (QCPFinancialData &c : columns)
        c.key = keys->pixelToCoord(c.key + kColumnPlace);
    m_columns->set(columns, true);
    // the columns stand in for the candles while they are drawn
    std::swap(mDataContainer, m_columns);
    QCPFinancial::draw(painter);
    std::swap(mDataContainer, m_columns);
}
