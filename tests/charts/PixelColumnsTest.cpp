#include "PixelColumns.h"
#include "ColumnBars.h"
#include "ColumnFinancial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

// four keys to a pixel: keys 0 to 3 in column 0, 4 to 7 in column 1, ...
int Quarter(double key)
{
    return RectangleColumn(key / 4);
}

const QColor kUp(0, 128, 0);
const QColor kDown(255, 0, 0);
constexpr int kWidth = 500;
constexpr int kHeight = 300;

// A plot with nothing but the series on it, drawn without smoothing as the analysis chart draws.
struct Plot
{
    QCustomPlot plot;

    Plot(const QCPRange &keys, const QCPRange &values)
    {
        plot.setNotAntialiasedElements(QCP::aeAll);
        // nothing of the axes inside the rectangle
        for (QCPAxis *axis : plot.axisRect()->axes()) {
            axis->grid()->setVisible(false);
            axis->setTickLength(0, 0);
            axis->setSubTickLength(0, 0);
        }
        plot.xAxis->setRange(keys);
        plot.yAxis->setRange(values);
    }

    template <typename Series> Series *add() { return new Series(plot.xAxis, plot.yAxis); }

    // the picture, and the rectangle inside the axis lines it was drawn with
    QImage draw()
    {
        const QImage image = plot.toPixmap(kWidth, kHeight).toImage();
        inside = plot.axisRect()->rect().adjusted(1, 1, -1, -1);
        return image;
    }
    QRect inside;
};

// the days in the analysis chart's colours
void paintCandles(QCPFinancial *candles, const QVector<QCPFinancialData> &data)
{
    candles->data()->set(data, true);
    candles->setTwoColored(true);
    candles->setBrushPositive(kUp);
    candles->setBrushNegative(kDown);
    candles->setPenPositive(QPen(kUp.darker(130)));
    candles->setPenNegative(QPen(kDown.darker(130)));
}

// a random walk of days numbered from 1, with highs and lows around open and close
QVector<QCPFinancialData> RandomCandles(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(-1, 1), wick(0, 2);
    QVector<QCPFinancialData> days;
    double price = 100;
    for (int i = 1; i <= count; ++i) {
        const double open = price;
        price += step(random);
        days << QCPFinancialData(i, open, std::max(open, price) + wick(random),
            std::min(open, price) - wick(random), price);
    }
    return days;
}

struct Extent
{
    int top = -1;
    int bottom = -1;
    bool operator==(const Extent &) const = default;
};

// per pixel column of the rectangle, the first and last row drawn in
std::vector<Extent> Extents(const QImage &image, const QRect &inside)
{
    std::vector<Extent> columns;
    for (int x = inside.left(); x <= inside.right(); ++x) {
        Extent e;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            if (e.top < 0)
                e.top = y;
            e.bottom = y;
        }
        columns.push_back(e);
    }
    return columns;
}

std::set<QRgb> Colours(const QImage &image, const QRect &inside)
{
    std::set<QRgb> colours;
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            colours.insert(image.pixel(x, y));
    return colours;
}

} // namespace

TEST(PixelColumns, ACandlePerColumnKeepsTheFirstOpenTheLastCloseAndTheExtremes)
{
    QCPFinancialDataContainer days;
    // key, open, high, low, close
    days.set({ { 0, 10, 11, 9, 10.5 }, { 1, 10.5, 14, 10, 12 }, { 2, 12, 12.5, 7, 8 },
                 { 3, 8, 9, 7.5, 8.5 }, // column 0: high 14 on its second day, low 7 on its third
                 { 5, 8.5, 9, 8, 8.8 }, // column 1 alone
                 { 8, 9, 9.5, 6, 6.5 }, { 11, 6.5, 20, 6.4, 19 } },
        true);
    const auto columns = CandlesPerColumn(days.constBegin(), days.constEnd(), Quarter);
    struct Expected
    {
        double key, open, high, low, close;
    };
    const Expected expected[]
        = { { 0, 10, 14, 7, 8.5 }, { 1, 8.5, 9, 8, 8.8 }, { 2, 9, 20, 6, 19 } };
    ASSERT_EQ(columns.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const QCPFinancialData &c = columns[int(i)];
        EXPECT_EQ(c.key, expected[i].key) << "its column";
        EXPECT_EQ(c.open, expected[i].open) << i;
        EXPECT_EQ(c.high, expected[i].high) << i;
        EXPECT_EQ(c.low, expected[i].low) << i;
        EXPECT_EQ(c.close, expected[i].close) << i;
    }
    EXPECT_TRUE(CandlesPerColumn(days.constEnd(), days.constEnd(), Quarter).isEmpty());
}

TEST(PixelColumns, BarsPerColumnReachAsFarAsTheFurthestBarEachSideOfTheBase)
{
    QCPBarsDataContainer bars;
    bars.set({ { 0, 3 }, { 1, 7 }, { 2, 5 }, // above the base only
                 { 4, -2 }, { 5, 4 }, { 6, -6 }, // both sides
                 { 8, -1 }, { 9, -3 }, // below only
                 { 12, 0 } }, // at the base
        true);
    struct Case
    {
        double base;
        QVector<QCPBarsData> expected;
    };
    const Case cases[] = {
        { 0, { { 0, 7 }, { 1, 4 }, { 1, -6 }, { 2, -3 }, { 3, 0 } } },
        { -2.5, { { 0, 7 }, { 1, 4 }, { 1, -6 }, { 2, -1 }, { 2, -3 }, { 3, 0 } } },
    };
    for (const Case &c : cases) {
        const auto columns = BarsPerColumn(bars.constBegin(), bars.constEnd(), c.base, Quarter);
        ASSERT_EQ(columns.size(), c.expected.size()) << c.base;
        for (int i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].key, c.expected[i].key) << c.base << " " << i;
            EXPECT_EQ(columns[i].value, c.expected[i].value) << c.base << " " << i;
        }
    }
}

TEST(PixelColumns, DrawnPerColumnWhenThePointsOutnumberTheColumnsAndStayInThem)
{
    struct Case
    {
        int count;
        double first, last, halfWidth;
        bool perColumn;
    };
    const Case cases[] = {
        { 3, 10.2, 11.9, 0.01, true }, // three points in columns 10 and 11
        { 2, 10.2, 11.9, 0.01, false }, { 1, 10.5, 10.5, 0.01, false },
        { 2, 10.1, 10.9, 0.01, true },
        { 5, 20.5, 17.5, -0.01, true }, // a reversed axis spans as many columns
        { 3, 10.2, 11.9, 0.24, true },
        { 3, 10.2, 11.9, 0.25, false }, // too wide to stay in a column
    };
    for (const Case &c : cases)
        EXPECT_EQ(DrawnPerColumn(c.count, c.first, c.last, c.halfWidth), c.perColumn)
            << c.count << " " << c.first << " " << c.last << " " << c.halfWidth;
}

// Thousands of candles on a few hundred pixels: each column shows the days whose wick falls in it,
// from their highest high to their lowest low, in the candles' colours. The days drawn one by one
// as bars without width (lines only, each wholly in its column) show what each column must.
TEST(ColumnFinancial, ManyCandlesDrawnAsOnePerColumnShowTheExtremesOfTheirDays)
{
    const auto days = RandomCandles(6000);
    const QCPRange keys(-500, 6700), values(0, 200);
    Plot every(keys, values);
    auto *plain = every.add<QCPFinancial>();
    paintCandles(plain, days);
    plain->setChartStyle(QCPFinancial::csOhlc);
    plain->setWidthType(QCPFinancial::wtAbsolute);
    plain->setWidth(0);
    const QImage expected = every.draw();
    ASSERT_GT(every.inside.width(), 400);
    const auto expectedExtents = Extents(expected, every.inside);
    int shown = 0;
    for (const Extent &e : expectedExtents)
        shown += e.top >= 0;
    ASSERT_GT(shown, 300) << "the days cover most columns";

    const std::set<QRgb> allowed { qRgb(255, 255, 255), kUp.rgb(), kDown.rgb(),
        kUp.darker(130).rgb(), kDown.darker(130).rgb() };
    // a candle's body is laid on the pixels its edges fall in, where its wick is rounded to them:
    // its top or bottom may stand a row beyond the wick's
    for (auto [style, slack] :
        { std::pair { QCPFinancial::csOhlc, 0 }, std::pair { QCPFinancial::csCandlestick, 1 } }) {
        Plot columns(keys, values);
        auto *sampled = columns.add<ColumnFinancial>();
        paintCandles(sampled, days);
        sampled->setChartStyle(style);
        // as the analysis chart sets it
        sampled->setWidthType(QCPFinancial::wtPlotCoords);
        sampled->setWidth(0.6);
        const QImage drawn = columns.draw();
        ASSERT_EQ(every.inside, columns.inside);
        const auto drawnExtents = Extents(drawn, columns.inside);
        for (std::size_t x = 0; x < expectedExtents.size(); ++x) {
            const Extent &want = expectedExtents[x];
            const Extent &got = drawnExtents[x];
            EXPECT_EQ(got.top < 0, want.top < 0) << style << " column " << x;
            EXPECT_LE(std::abs(got.top - want.top), slack) << style << " column " << x;
            EXPECT_LE(std::abs(got.bottom - want.bottom), slack) << style << " column " << x;
        }
        for (QRgb colour : Colours(drawn, columns.inside))
            EXPECT_TRUE(allowed.count(colour)) << style << " " << std::hex << colour;
        EXPECT_EQ(sampled->data()->size(), days.size()) << "the data keeps every candle";
    }
}

// Where columns would not show the same, every candle is drawn as it is: candles wider than a
// pixel, and a page (a printer's, scaled up) with finer pixels than the chart.
TEST(ColumnFinancial, CandlesAreDrawnAsTheyAreWhenWiderThanAPixelOrOnAFinerPage)
{
    const auto days = RandomCandles(3000);
    struct Case
    {
        const char *name;
        QCPRange keys;
        double scale;
    };
    const Case cases[] = { { "wide", QCPRange(50, 150), 1 }, { "page", QCPRange(0, 3001), 2.5 } };
    for (const Case &c : cases) {
        const QCPRange values(0, 200);
        Plot plain(c.keys, values), column(c.keys, values);
        std::vector<QImage> drawn;
        for (Plot *plot : { &plain, &column }) {
            QCPFinancial *candles = plot == &plain
                ? plot->add<QCPFinancial>()
                : static_cast<QCPFinancial *>(plot->add<ColumnFinancial>());
            paintCandles(candles, days);
            candles->setWidthType(QCPFinancial::wtPlotCoords);
            candles->setWidth(0.6);
            QImage image(int(kWidth * c.scale), int(kHeight * c.scale), QImage::Format_RGB32);
            image.fill(Qt::white);
            QCPPainter painter(&image);
            painter.scale(c.scale, c.scale);
            plot->plot.toPainter(&painter, kWidth, kHeight);
            painter.end();
            drawn.push_back(image);
        }
        EXPECT_TRUE(drawn[0] == drawn[1]) << c.name;
    }
}

// Volumes and the MACD histogram: bars up and down from the base, thousands of them.
TEST(ColumnBars, ManyBarsDrawnPerColumnShowTheSameExtremesPerColumn)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-5, 5);
    QVector<QCPBarsData> bars;
    for (int i = 1; i <= 6000; ++i)
        bars << QCPBarsData(i, i % 97 == 0 ? 0.0 : value(random) + (i / 1000 - 3));
    const QCPRange keys(-500, 6700), values(-9, 9);
    Plot every(keys, values), columns(keys, values);
    auto *plain = every.add<QCPBars>();
    plain->setWidthType(QCPBars::wtAbsolute);
    plain->setWidth(0);
    auto *sampled = columns.add<ColumnBars>();
    sampled->setWidthType(QCPBars::wtPlotCoords);
    sampled->setWidth(0.5);
    for (QCPBars *b : { plain, static_cast<QCPBars *>(sampled) }) {
        b->data()->set(bars, true);
        b->setPen(QPen(kDown));
        b->setBrush(kDown);
    }
    const QImage expectedImage = every.draw();
    const QImage drawnImage = columns.draw();
    ASSERT_EQ(every.inside, columns.inside);
    const auto expected = Extents(expectedImage, every.inside);
    const auto drawn = Extents(drawnImage, columns.inside);
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t x = 0; x < expected.size(); ++x)
        EXPECT_EQ(drawn[x], expected[x]) << "column " << x;
    EXPECT_EQ(sampled->data()->size(), bars.size());
}
