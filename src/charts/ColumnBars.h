#pragma once

#include <qcustomplot.h>

// Bars that, once several share a pixel column, are drawn at most two per column (BarsPerColumn):
// a whole history of volumes costs a bar per column instead of a polygon per day. The data keeps
// every bar.
class ColumnBars : public QCPBars
{
public:
    using QCPBars::QCPBars;

protected:
    void draw(QCPPainter *painter) override;

private:
    QSharedPointer<QCPBarsDataContainer> m_columns = QSharedPointer<QCPBarsDataContainer>::create();
};
