#pragma once

#include <qcustomplot.h>

// Candles that, once several share a pixel column, are drawn one per column (CandlesPerColumn):
// a whole history at full zoom-out costs a candle per column instead of one per day. The data
// keeps every candle.
class ColumnFinancial : public QCPFinancial
{
public:
    using QCPFinancial::QCPFinancial;

    // Candles of a width fixed in pixels overlap once they outnumber the columns they span, and
    // the chart is a smear of bodies: with this set they are then drawn one per column, each a
    // column wide, as narrow candles are.
    void setNarrowWhenDense(bool narrow) { m_narrowWhenDense = narrow; }

protected:
    void draw(QCPPainter *painter) override;

private:
    bool m_narrowWhenDense = false;
    QSharedPointer<QCPFinancialDataContainer> m_columns
        = QSharedPointer<QCPFinancialDataContainer>::create();
};
