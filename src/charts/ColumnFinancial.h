#pragma once

#include <qcustomplot.h>

// Candles that, once several share a pixel column, are drawn one per column (CandlesPerColumn):
// a whole history at full zoom-out costs a candle per column instead of one per day. The data
// keeps every candle.
class ColumnFinancial : public QCPFinancial
{
public:
    using QCPFinancial::QCPFinancial;

protected:
    void draw(QCPPainter *painter) override;

private:
    QSharedPointer<QCPFinancialDataContainer> m_columns
        = QSharedPointer<QCPFinancialDataContainer>::create();
};
