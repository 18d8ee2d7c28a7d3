#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QVector>

// A bar series whose bars need not be equally wide: each bar carries a size, its width in units
// of the key axis (a size of 1 on a date axis is one day), 0 keeping the series' normal width.
// Bars may also carry a colour of their own. None is drawn narrower than a pixel. Drawing and hit
// testing use the same widths, so a click matches what is seen.
class TBarSizeSeries : public QCPBars
{
    Q_OBJECT
public:
    TBarSizeSeries(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // One bar, kept in key order with its size and colour; an invalid colour uses the brush.
    void addBar(double key, double value, double size = 0, const QColor &color = {});
    void clearBars();
    int barCount() const { return dataCount(); }

    double size(int i) const;
    void setSize(int i, double size);
    QVector<double> SizeValues() const { return m_sizes; }
    // copies the list; bars beyond it get size 0
    void setSizeValues(const QVector<double> &sizes);
    QColor color(int i) const;

    // key units in one unit of size: 86400 on a date axis, whose keys are seconds
    void setSizeUnit(double keyUnits) { m_sizeUnit = keyUnits; }
    double sizeUnit() const { return m_sizeUnit; }

    // where bar i is drawn, in pixels
    QRectF barRect(int i) const;
    // the bar under a pixel position, -1 for none
    int barAt(const QPointF &pixel) const;

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;

protected:
    void draw(QCPPainter *painter) override;

private:
    QVector<double> m_sizes;
    QVector<QColor> m_colors;
    double m_sizeUnit = 1.0;
};
