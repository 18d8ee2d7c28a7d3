/*
 * Tests a bar series in which each bar may carry its own width, given as a size in key units times
 * a size unit; a size of 0 keeps the series' normal width. `DatePlot` builds a rendered plot with
 * one normal bar and one half-day bar, and the tests compare drawn pixels, `barRect` widths and
 * hit tests against it. Sizes and colours must stay with their bars when keys arrive out of order,
 * and a bar thinner than a pixel must still be drawn and hit.
 */
#include "TBarSizeSeries.h"

#include <QDateTime>
#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr double kDay = 86400.0;

// A plot over ten days on a date axis; the series' normal width is 60 pixels, wider than half
// a day at this zoom.
struct DatePlot
{
    QCustomPlot plot;
    TBarSizeSeries *bars;
    double day0 = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

    DatePlot()
    {
        plot.resize(600, 300);
        plot.setViewport(plot.rect()); // a hidden widget gets no resize event
        plot.xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
        // The range spans ten days across a plot 600 pixels wide, less the axis margins, so half a
        // day comes to under 30 pixels, narrower than the normal 60.
        plot.xAxis->setRange(day0 - kDay, day0 + 9 * kDay);
        plot.yAxis->setRange(0, 10);
        plot.xAxis->grid()->setVisible(false); // plain background beside the bars
        plot.yAxis->grid()->setVisible(false);
        bars = new TBarSizeSeries(plot.xAxis, plot.yAxis);
        bars->setWidthType(QCPBars::wtAbsolute);
        bars->setWidth(60);
        bars->setPen(Qt::NoPen);
        // Sizes are counted in days, so the size 0.5 below means half a day of key.
        bars->setSizeUnit(kDay);
        bars->addBar(day0, 8, 0, Qt::red); // normal width
        bars->addBar(day0 + 3 * kDay, 8, 0.5, Qt::blue); // half a day
        plot.replot();
    }
    // Pixel width of a key span at the current zoom; the axis is linear, so measuring from `day0`
    // serves any position.
    double pixels(double keySpan) const
    {
        return plot.xAxis->coordToPixel(day0 + keySpan) - plot.xAxis->coordToPixel(day0);
    }
    QColor pixelAt(const QPointF &p)
    {
        // Rendering at the widget's own size keeps image coordinates equal to the pixel
        // coordinates `barRect` returns.
        return plot.toPixmap(600, 300).toImage().pixelColor(p.toPoint());
    }
};

} // namespace

TEST(BarSizeSeries, SizeZeroKeepsTheNormalWidthAndHalfADayFollowsTheZoom)
{
    DatePlot p;
    // The range always spans exactly `days` days; at 40 days half a day is a few pixels and at 3
    // days it is wider than 60, so only the sized bar should change.
    for (const double days : {10.0, 40.0, 3.0}) {
        p.plot.xAxis->setRange(p.day0 - kDay, p.day0 + (days - 1) * kDay);
        p.plot.replot();
        SCOPED_TRACE(days);
        EXPECT_NEAR(p.bars->barRect(0).width(), 60.0, 1.0);
        EXPECT_NEAR(p.bars->barRect(1).width(), p.pixels(0.5 * kDay), 1.0);
    }
}

TEST(BarSizeSeries, DrawsAndHitsEachBarWithItsOwnWidth)
{
    DatePlot p;
    const QPointF normal = p.bars->barRect(0).center();
    const QPointF narrow = p.bars->barRect(1).center();
    const double halfNarrow = p.bars->barRect(1).width() / 2;
    ASSERT_LT(halfNarrow + 5, 30.0) << "the narrow bar must be narrower than the normal width";
    // Five pixels past the narrow bar's edge, still within 30 pixels of its centre: drawing or hit
    // testing that used the normal width would cover this point.
    const QPointF besideNarrow = narrow + QPointF(halfNarrow + 5, 0); // inside the normal width
    const QPointF besideNormal = normal + QPointF(halfNarrow + 5, 0);

    EXPECT_EQ(p.pixelAt(narrow), QColor(Qt::blue));
    // Both grids are hidden, so a miss shows the plot's white background.
    EXPECT_EQ(p.pixelAt(besideNarrow), QColor(Qt::white));
    EXPECT_EQ(p.pixelAt(besideNormal), QColor(Qt::red));

    EXPECT_EQ(p.bars->barAt(narrow), 1);
    EXPECT_EQ(p.bars->barAt(besideNarrow), -1);
    EXPECT_EQ(p.bars->barAt(besideNormal), 0);
    // `selectTest` gives a distance of 0 or more on a hit and a negative value on a miss.
    EXPECT_GE(p.bars->selectTest(narrow, false), 0);
    EXPECT_LT(p.bars->selectTest(besideNarrow, false), 0);
    EXPECT_EQ(p.plot.plottableAt(narrow), p.bars);
}

TEST(BarSizeSeries, SizesAndColoursStayWithTheirBarsInKeyOrder)
{
    QCustomPlot plot;
    auto &bars = *new TBarSizeSeries(plot.xAxis, plot.yAxis); // the plot owns its series
    bars.addBar(5, 1, 0.5, Qt::red);
    // Bars added out of key order: the data ends up sorted by key, and each size and colour must
    // move with its bar.
    bars.addBar(1, 2, 0.25, Qt::green); // before every bar
    bars.addBar(3, 3, 0.75); // between
    bars.addBar(9, 4); // after
    ASSERT_EQ(bars.barCount(), 4);
    const QVector<double> keys = {1, 3, 5, 9};
    const QVector<double> sizes = {0.25, 0.75, 0.5, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((bars.data()->constBegin() + i)->key, keys[i]);
        EXPECT_EQ(bars.size(i), sizes[i]);
    }
    EXPECT_EQ(bars.color(0), QColor(Qt::green));
    EXPECT_EQ(bars.color(2), QColor(Qt::red));
    // The bar at key 3 was added without a colour, so it reports an invalid one.
    EXPECT_FALSE(bars.color(1).isValid());

    bars.setSizeValues({0.01, 0.01}); // a copy; the bars beyond it get the normal width
    EXPECT_EQ(bars.SizeValues(), QVector<double>({0.01, 0.01}));
    EXPECT_EQ(bars.size(3), 0.0);
    bars.setSize(3, 2);
    EXPECT_EQ(bars.size(3), 2.0);
    bars.clearBars();
    EXPECT_EQ(bars.barCount(), 0);
    // With no bars left, an index past the end reads as size 0.
    EXPECT_EQ(bars.size(0), 0.0);
}

TEST(BarSizeSeries, ABarNarrowerThanAPixelIsDrawnAndHitAPixelWide)
{
    DatePlot p;
    const double key = p.day0 + 6 * kDay;
    p.bars->addBar(key, 8, 0.01, Qt::green); // about half a pixel at this zoom
    p.plot.replot();
    ASSERT_LT(p.pixels(0.01 * kDay), 1.0);
    // the pixel the bar's key falls in
    const QPointF centre(std::floor(p.plot.xAxis->coordToPixel(key)),
                         p.plot.yAxis->coordToPixel(4));
    EXPECT_EQ(p.pixelAt(centre), QColor(Qt::green));
    EXPECT_EQ(p.bars->barAt(centre), 2);
    EXPECT_EQ(p.bars->barRect(2).width(), 1.0);
}
