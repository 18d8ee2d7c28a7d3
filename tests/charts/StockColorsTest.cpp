/*
 * Tests the per-stock colours and the pie chart's angles. A stock's colour depends on its country,
 * ignoring case and surrounding spaces, and on its id, and stays the same across runs. Pie spans
 * share 360 degrees by the size of each value.
 */
#include "StockColors.h"
#include "PieChart.h"

#include <gtest/gtest.h>

TEST(StockColor, OneStockKeepsItsColourWhateverTheCaseOfItsCountry)
{
    const QColor apple = StockColor(QStringLiteral("USA"), 5);
    for (const char *spelling : { "usa", " Usa ", "USA" })
        EXPECT_EQ(StockColor(QString::fromLatin1(spelling), 5), apple) << spelling;
    // the same on every run and every machine: a library hash seeded per process would not be
    EXPECT_EQ(apple.name(), QStringLiteral("#9d5df0"));
    EXPECT_EQ(CashColor(), CashColor());
    EXPECT_NE(StockColor(QStringLiteral("USA"), 19), apple);
    EXPECT_NE(StockColor(QStringLiteral("Italia"), 5), apple);

    // No colour for ids 1 to 199 may have any channel at 255.
    for (int id = 1; id < 200; ++id) {
        const QColor c = StockColor(QStringLiteral("Italia"), id);
        EXPECT_LE(std::max({ c.red(), c.green(), c.blue() }), 254) << id;
    }
}

TEST(PieSpans, ShareTheCircleByTheSizeOfEachValue)
{
    struct Case
    {
        QList<double> values;
        QList<double> spans;
    };
    // Each span is the value's share of the sum of sizes. A negative value counts by its size, all
    // zeros give zero spans, and no values give no spans.
    const Case cases[] = {
        { { 1, 3 }, { 90, 270 } },
        { { 5 }, { 360 } },
        // a negative balance still has its share
        { { -10, 10 }, { 180, 180 } },
        { { 0, 0 }, { 0, 0 } },
        { {}, {} },
    };
    for (const Case &c : cases) {
        QList<PieSlice> slices;
        for (double v : c.values)
            slices << PieSlice { {}, v, {}, {} };
        EXPECT_EQ(PieSpans(slices), c.spans);
    }
}
