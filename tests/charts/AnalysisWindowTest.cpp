/*
 * Tests the chart window TGrafici and the free functions behind it. These cover loading quote rows
 * into series, splitting the height among price, indicator and volume panes, texts under the
 * candle axis, fitting the indicator axis, cursor keys and labels, zoom, writing the picture and
 * the helper that opens a window while holding the download timer. Fixture writes rows for stock 7
 * into its own quote file under a temporary root in one transaction. It then opens a 1200 by 800
 * window on that file, loads the chart for "ACME" and replots so pane rectangles and texts can be
 * read. Timer stands in for the main window and records every change of the download timer.
 */
#include "AnalysisScaling.h"
#include "ColorBox.h"
#include "DbTransaction.h"
#include "DialogScript.h"
#include "FGrafici.h"
#include "FileDialogs.h"
#include "IMainWindow.h"
#include "SqlUtil.h"
#include "StoredColor.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <thread>

namespace {

// One row as written to the quote file: its date, four prices and volume.
struct Day
{
    QDate date;
    double open, high, low, close, volume;
};

// a quote file of its own under a temporary program root, and a window on it
struct Fixture
{
    TestRoot root;
    QString path = root.file(QStringLiteral("Quotazioni/Italia/7.tvr"));
    std::unique_ptr<TGrafici> window;

    Fixture() { LoadLanguage(QStringLiteral("Italiano")); }

    // The rows are inserted in one DbTransaction, so they reach the file together at commit.
    void add(const QList<Day> &days)
    {
        QDir().mkpath(root.file(QStringLiteral("Quotazioni/Italia")));
        TQuotazioni q;
        q.OpenQuoteFile(path);
        DbTransaction write(q.database());
        // Bound in column order: open, high, low, close, date, volume. Split is always 0, and
        // stock 7 of Italia matches the file name and folder.
        for (const Day &d : days)
            RunSql(q.database(),
                QStringLiteral(
                    "INSERT INTO Valute (id_azione, Nazione, Apertura, Massimo, Minimo, Chiusura, "
                    "Data, Volume, Split) VALUES (7, 'Italia', ?, ?, ?, ?, ?, ?, 0)"),
                { d.open, d.high, d.low, d.close, SqlDate(d.date), d.volume });
        write.commit();
    }

    // weekdays from the first, a slow wave of prices
    void addDays(int count, QDate first = QDate(2020, 1, 6))
    {
        QList<Day> days;
        QDate day = first;
        for (int i = 0; i < count; ++i) {
            // Closes swing between 15 and 25, so no price is ever zero and every row becomes a
            // candle; high and low stay half a point above and 0.6 below.
            const double c = 20 + 5 * std::sin(i / 15.0);
            days << Day { day, c - 0.2, c + 0.5, c - 0.6, c, 1000000.0 + 1000 * i };
            // A Friday, day 5, jumps three days to Monday, so only weekdays are written. The
            // default first day, 6 January 2020, is a Monday.
            day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
        }
        add(days);
    }

    // The window is owned by the unique_ptr, so it must not delete itself when closed. The replot
    // lays out panes and axis texts before any check reads them.
    TGrafici &open()
    {
        ImpostazioniRow settings = ImpostazioniRow::Defaults();
        window = std::make_unique<TGrafici>(settings);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1200, 800);
        window->open(path);
        window->LoadChart(QStringLiteral("ACME"));
        window->show();
        window->chart()->replot();
        return *window;
    }
};

// Sets the range of candle positions in view; the replot recomputes the bottom texts.
void SetCandleRange(AnalysisChart *chart, double lower, double upper)
{
    chart->axisRect(0)->axis(QCPAxis::atBottom)->setRange(lower, upper);
    chart->replot();
}

// Keeps every value given to setDownloadTimerEnabled, in order; the other main-window calls do
// nothing.
struct Timer : IMainWindow
{
    bool enabled = true;
    QList<bool> changes;
    bool downloadTimerEnabled() const override { return enabled; }
    void setDownloadTimerEnabled(bool e) override
    {
        enabled = e;
        changes << e;
    }
    void FillStockTree() override { }
    void TCMainChange() override { }
    bool mainWindowVisible() const override { return true; }
    void setTrayBusy(bool) override { }
};

} // namespace

// Rows come newest first and the series run oldest first, labelled yyyyMMdd. The row with a zero
// low is dropped, so its nine million volume takes no part in the scale. The oldest row, with
// split 100, shows a close of 9.8 as 19.6. Volumes are in millions, and the scale is 1.5 times
// their mean: 1.5 × (1 + 3) / 2 = 3. With no rows the scale is 0.
TEST(LoadChartData, LeavesOutUnpricedRowsAndNumbersTheRestFromTheOldest)
{
    const auto row = [](double high, double low, double open, double close, QDate day,
                         double volume, double split = 0) {
        QuoteRow r;
        r.Massimo = high;
        r.Minimo = low;
        r.Apertura = open;
        r.Chiusura = close;
        r.Data = day;
        r.Volume = volume;
        r.Split = split;
        return r;
    };
    const QuoteRow newest = row(12.34567, 11, 11.5, 12, QDate(2024, 3, 6), 3000000);
    const QuoteRow zeroLow = row(12, 0, 11.5, 12, QDate(2024, 3, 5), 9000000);
    const QuoteRow oldest = row(10, 9, 9.5, 9.8, QDate(2024, 3, 4), 1000000, 100);
    const AnalysisData data = LoadChartData({ newest, zeroLow, oldest });
    ASSERT_EQ(data.size(), 2) << "a row with a zero price is left out";
    EXPECT_EQ(
        data.labels, (QStringList { QStringLiteral("20240304"), QStringLiteral("20240306") }));
    EXPECT_DOUBLE_EQ(data.close[0], 19.6) << "split-adjusted";
    EXPECT_DOUBLE_EQ(data.high[1], 12.3457) << "rounded to four decimals";
    EXPECT_DOUBLE_EQ(data.volume[1], 3.0);
    EXPECT_DOUBLE_EQ(data.volumeScale, 3.0) << "1.5 times the mean of 1 and 3 millions";
    EXPECT_EQ(LoadChartData({}).volumeScale, 0);
}

// Values are percent of the height. Shown volumes take 80 to 100. An indicator with a pane of its
// own (MACD, RSI, OBV, ADX, stochastic) takes the 30 points above that, so prices end at 50, or at
// 70 without volumes. EMA and Bollinger are drawn over the prices and get no pane. indicatorStart
// and indicatorEnd follow priceEnd even when there is no pane.
TEST(LayOutPanes, PricePaneEndsWhereTheIndicatorPaneStarts)
{
    struct Case
    {
        int item;
        bool volumes;
        double priceEnd;
        bool indicatorPane;
        double volumeStart;
    };
    const Case cases[] = {
        { Nessuna, true, 80, false, 80 },
        { Nessuna, false, 100, false, 100 },
        { IMacd, true, 50, true, 80 },
        { IRsi, false, 70, true, 100 },
        { IEma, true, 80, false, 80 },
        { IBollinger, false, 100, false, 100 },
        { IObv, true, 50, true, 80 },
        { IAdx, true, 50, true, 80 },
        { IStocastico, true, 50, true, 80 },
    };
    for (const Case &c : cases) {
        const PaneLayout layout = LayOutPanes(c.item, c.volumes);
        EXPECT_EQ(layout.priceEnd, c.priceEnd) << c.item;
        EXPECT_EQ(layout.indicatorPane, c.indicatorPane) << c.item;
        EXPECT_EQ(layout.indicatorStart, c.priceEnd) << c.item;
        EXPECT_EQ(layout.indicatorEnd, c.priceEnd + 30) << c.item;
        EXPECT_EQ(layout.volumeStart, c.volumeStart) << c.item;
    }
}

// At a span of 300 candles, a month name and year are written only at the first candle of a new
// month. At 5000 only the year is written, at the first candle of a new year. kYearsOnlySpan
// itself still gives months, so years begin above it. At 40 and 60 the day and month are written.
// A malformed label or an index outside the list gives no text.
TEST(CandleAxisText, YearsWhenZoomedOutMonthsWithYearsOverSixtyCandlesElseDayAndMonth)
{
    const QStringList labels { QStringLiteral("20231229"), QStringLiteral("20240228"),
        QStringLiteral("20240229"), QStringLiteral("20240301"), QStringLiteral("20240315"),
        QStringLiteral("bad") };
    const QLocale it(QLocale::Italian);
    const auto month = [&](int m, const char *year) -> QString {
        return it.monthName(m, QLocale::ShortFormat) + QLatin1Char(' ') + QLatin1String(year);
    };
    struct Case
    {
        int i;
        double span;
        QString expected;
    };
    const Case cases[] = {
        { 0, 300, month(12, "2023") },
        { 1, 300, month(2, "2024") },
        { 2, 300, QString() },
        { 3, 300, month(3, "2024") },
        { 4, 300, QString() },
        { 0, 5000, QStringLiteral("2023") },
        { 1, 5000, QStringLiteral("2024") },
        { 3, 5000, QString() }, // a new month of the same year
        { 1, kYearsOnlySpan, month(2, "2024") },
        { 4, 40, QStringLiteral("15/03") },
        { 4, 60, QStringLiteral("15/03") },
        { 5, 40, QString() },
        { 5, 5000, QString() },
        { -1, 40, QString() },
        { 6, 40, QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CandleAxisText(labels, c.i, c.span, it), c.expected) << c.i << " " << c.span;
}

// The range is the lowest and highest defined value of all given series between first and last.
// NaN entries are skipped and a last index past the data is clipped (3 to 99 gives -3 to 9). When
// at most one candle in view holds a value, or no series is given, the range is -10000 to 10000.
TEST(FitIndicatorRange, VisibleValuesOfTheLineAndItsCompanions)
{
    const double nan = std::nan("");
    const std::vector<double> main { nan, nan, 1, 4, 2 };
    const std::vector<double> companion { nan, nan, nan, -3, 9 };
    struct Case
    {
        int first, last;
        AxisRange expected;
    };
    const Case cases[] = {
        { 0, 4, { -3, 9 } },
        { 0, 3, { -3, 4 } },
        { 0, 2, { -10000, 10000 } }, // one point of the indicator in view
        { 4, 4, { -10000, 10000 } },
        { 3, 99, { -3, 9 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitIndicatorRange({ &main, &companion }, c.first, c.last), c.expected)
            << c.first << "-" << c.last;
    EXPECT_EQ(FitIndicatorRange({}, 0, 4), (AxisRange { -10000, 10000 }));
}

TEST(Cursor, KeysMoveByOneCandleAndStopAtZero)
{
    EXPECT_EQ(CursorAfterKey(0, Qt::Key_Left), 0);
    EXPECT_EQ(CursorAfterKey(1, Qt::Key_Left), 0);
    EXPECT_EQ(CursorAfterKey(5, Qt::Key_Right), 6);
    EXPECT_EQ(CursorAfterKey(5.4, Qt::Key_Shift), 5);
    EXPECT_EQ(CursorDate(QStringLiteral("20240315")), QStringLiteral("15/03/2024"));
    EXPECT_EQ(VolumeText(1.234567, QLocale(QLocale::Italian)), QStringLiteral("1.234.567"));
    EXPECT_EQ(VolumeText(1.234567, QLocale(QLocale::English)), QStringLiteral("1,234,567"));
    EXPECT_EQ(VolumeText(0, QLocale(QLocale::Italian)), QStringLiteral("0"));
}

// Each row has a zero price, so no candle remains. The title is just the symbol, and choosing
// every indicator from 0 to 7 with no data must not fail.
TEST(TGrafici, AStockWithoutPricedRowsOpensEmpty)
{
    Fixture f;
    f.add(
        { { QDate(2024, 3, 4), 0, 10, 9, 9.5, 100 }, { QDate(2024, 3, 5), 10, 11, 0, 10.5, 100 } });
    TGrafici &w = f.open();
    EXPECT_EQ(w.chart()->candleCount(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ACME"));
    EXPECT_EQ(w.chart()->titleLine(), QStringLiteral("ACME"));
    for (int item = 0; item < 8; ++item)
        w.setIndicator(item); // nothing to draw, nothing breaks
}

// The middle row's zero close drops it; the two remaining candles keep their own dates, with no
// gap in the numbering.
TEST(TGrafici, ZeroPriceRowIsLeftOutAndNumberingRunsOn)
{
    Fixture f;
    f.add(
        { { QDate(2024, 3, 4), 10, 11, 9, 10.5, 1234567 }, { QDate(2024, 3, 5), 10, 11, 9, 0, 100 },
            { QDate(2024, 3, 6), 11, 12, 10, 11.5, 2000000 } });
    TGrafici &w = f.open();
    ASSERT_EQ(w.chart()->candleCount(), 2);
    EXPECT_EQ(
        w.data().labels, (QStringList { QStringLiteral("20240304"), QStringLiteral("20240306") }));

    // the cursor: the left arrow stops at 0, the right arrow lists candle 1
    for (int i = 0; i < 4; ++i)
        w.FormKeyUp(Qt::Key_Left);
    // Candle positions start at 1, so at 0 the cursor is on no candle and the date label stays
    // empty.
    EXPECT_EQ(w.chart()->cursorLine(), 0);
    EXPECT_TRUE(w.dataLabel(QStringLiteral("LData"))->text().isEmpty()) << "no candle at 0";
    w.FormKeyUp(Qt::Key_Right);
    EXPECT_EQ(w.cursorIndex(), 1);
    EXPECT_EQ(w.dataLabel(QStringLiteral("LData"))->text(), QStringLiteral("04/03/2024"));
    EXPECT_EQ(
        w.dataLabel(QStringLiteral("LVolumi"))->text(), VolumeText(1.234567, QLocale::system()));
    EXPECT_EQ(w.dataLabel(QStringLiteral("LClose"))->text(),
        QLocale::system().toString(10.5, 'g', QLocale::FloatingPointShortest));
    w.FormKeyUp(Qt::Key_Right);
    w.FormKeyUp(Qt::Key_Right);
    // Position 3 is past the two candles, so the labels still show the last candle they listed.
    EXPECT_EQ(w.chart()->cursorLine(), 3);
    EXPECT_EQ(w.dataLabel(QStringLiteral("LData"))->text(), QStringLiteral("06/03/2024"))
        << "right of the last candle the labels keep their text";
}

// A window loads before it is shown: its history is drawn once, at the size it is shown at, and
// what changes while it is hidden is drawn when it shows again.
TEST(TGrafici, DrawsItsHistoryOnceWhenShownAndChangesMadeWhileHiddenWhenShownAgain)
{
    // Replots are counted from the chart's afterReplot signal. Choosing EMA while hidden draws
    // nothing. Showing draws once, and the price pane being wider than half the chart proves it
    // was laid out at the shown size. RSI chosen while hidden is drawn by exactly one more replot
    // on the next show.
    Fixture f;
    f.addDays(300);
    TGrafici w(ImpostazioniRow::Defaults());
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    int replots = 0;
    QObject::connect(w.chart(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
    w.resize(1200, 800);
    w.open(f.path);
    w.LoadChart(QStringLiteral("ACME"));
    w.setIndicator(IEma);
    QCoreApplication::processEvents();
    EXPECT_EQ(replots, 0) << "nothing drawn while hidden";
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(replots, 1);
    EXPECT_GT(w.chart()->pricePaneRect().width(), w.chart()->width() / 2)
        << "drawn at the size shown";
    EXPECT_TRUE(w.chart()->indicatorPaneRect().isNull());

    w.hide();
    w.setIndicator(IRsi);
    QCoreApplication::processEvents();
    EXPECT_EQ(replots, 1);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(replots, 2) << "shown again at the same size";
    EXPECT_FALSE(w.chart()->indicatorPaneRect().isNull()) << "the pane of the indicator chosen";
}

// Candle i sits at x = i + 1, so pointing at candle 12's close puts the cursor index at 12 and the
// cursor line at 13. A point near the top of the price pane, above every candle, leaves the cursor
// where it was.
TEST(TGrafici, MouseOverACandleMovesTheCursorThere)
{
    Fixture f;
    f.addDays(30);
    TGrafici &w = f.open();
    AnalysisChart *chart = w.chart();
    QCPAxis *x = chart->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis *y = chart->axisRect(0)->axis(QCPAxis::atLeft);
    const int i = 12;
    const QPointF onCandle(x->coordToPixel(i + 1), y->coordToPixel(w.data().close[i]));
    w.CGraficoMouseMove(onCandle);
    EXPECT_EQ(w.cursorIndex(), i);
    EXPECT_EQ(chart->cursorLine(), i + 1);
    EXPECT_EQ(w.dataLabel(QStringLiteral("LData"))->text(), CursorDate(w.data().labels[i]));
    // above every candle: nothing changes
    w.CGraficoMouseMove(QPointF(x->coordToPixel(4), chart->pricePaneRect().top() + 1));
    EXPECT_EQ(w.cursorIndex(), i);
}

TEST(TGrafici, IndicatorChoiceLaysOutThePanes)
{
    Fixture f;
    f.addDays(120);
    TGrafici &w = f.open();
    AnalysisChart *chart = w.chart();
    // A pane's share in percent of the summed pixel heights of the three panes; the checks allow
    // three points for margins and rounding.
    const auto share = [&](const QRect &pane) {
        const int total = chart->pricePaneRect().height() + chart->indicatorPaneRect().height()
            + chart->volumePaneRect().height();
        return 100.0 * pane.height() / total;
    };

    w.setIndicator(Nessuna);
    EXPECT_FALSE(w.parameterPanel()->isVisible());
    EXPECT_EQ(chart->panes().priceEnd, 80);
    chart->replot();
    EXPECT_NEAR(share(chart->pricePaneRect()), 80, 3);

    // Both boxes are cleared here to show that choosing MACD ticks them again.
    w.check(QStringLiteral("CheckBox2"))->setChecked(false);
    w.check(QStringLiteral("CheckBox3"))->setChecked(false);
    w.setIndicator(IMacd);
    EXPECT_TRUE(w.parameterPanel()->isVisible());
    EXPECT_TRUE(w.check(QStringLiteral("CheckBox2"))->isChecked())
        << "choosing MACD ticks its boxes again";
    EXPECT_TRUE(w.check(QStringLiteral("CheckBox3"))->isChecked());
    EXPECT_TRUE(chart->lineVisible(AnalysisChart::MacdSignal));
    EXPECT_TRUE(chart->lineVisible(AnalysisChart::MacdHistogram));

    // RSI with volumes off gives 70 and 30 with an empty volume pane; RSI values, and so its axis,
    // stay within 0 to 100.
    w.setIndicator(IRsi);
    w.CBShowVolumi()->click();
    EXPECT_EQ(chart->panes().priceEnd, 70);
    EXPECT_EQ(chart->panes().indicatorStart, 70);
    EXPECT_EQ(chart->panes().indicatorEnd, 100);
    chart->replot();
    EXPECT_TRUE(chart->volumePaneRect().isNull());
    EXPECT_NEAR(share(chart->pricePaneRect()), 70, 3);
    EXPECT_NEAR(share(chart->indicatorPaneRect()), 30, 3);
    const AxisRange rsi = chart->indicatorRange();
    EXPECT_GE(rsi.lower, 0);
    EXPECT_LE(rsi.upper, 100 + 1e-9);
    EXPECT_LT(rsi.lower, rsi.upper);

    // Volumes back on with no indicator give 80; turning them off again gives the prices all 100.
    w.CBShowVolumi()->click();
    w.setIndicator(Nessuna);
    EXPECT_EQ(chart->panes().priceEnd, 80);
    w.CBShowVolumi()->click();
    EXPECT_EQ(chart->panes().priceEnd, 100) << "no volumes: the prices take the whole height";
}

// The spin boxes start at their values, all with a maximum of 100 and a minimum of 1, except Edit3
// which may be 0. Switching an indicator or changing a period recomputes from the candles already
// loaded. The five rows written afterwards leave the count at 80.
TEST(TGrafici, ParametersStartAtTheirValuesAndRecomputeWithoutReloading)
{
    Fixture f;
    f.addDays(80);
    TGrafici &w = f.open();
    struct Case
    {
        const char *name;
        int value, minimum;
    };
    const Case cases[] = { { "Edit1", 26, 1 }, { "Edit2", 12, 1 }, { "Edit3", 9, 0 },
        { "Edit4", 14, 1 }, { "Edit5", 10, 1 }, { "EPeriodo", 10, 1 }, { "Edit6", 10, 1 },
        { "Edit7", 50, 1 }, { "Edit8", 2, 1 } };
    for (const Case &c : cases) {
        QSpinBox *spin = w.spin(QString::fromLatin1(c.name));
        EXPECT_EQ(spin->value(), c.value) << c.name;
        EXPECT_EQ(spin->minimum(), c.minimum) << c.name;
        EXPECT_EQ(spin->maximum(), 100) << c.name;
    }
    EXPECT_TRUE(w.check(QStringLiteral("CheckBox1"))->isChecked());
    EXPECT_EQ(w.ComboBox1()->currentIndex(), 0);
    EXPECT_EQ(w.ComboBox1()->itemText(3), Str(110));

    // rows written after opening are not read again by switching or tuning an indicator
    f.addDays(5, QDate(2030, 1, 7));
    w.setIndicator(IEma);
    w.spin(QStringLiteral("Edit5"))->setValue(70);
    EXPECT_EQ(w.chart()->candleCount(), 80);
    // EMA 70 on 80 candles: eleven points
    int defined = 0;
    // The EMA line is found as the visible graph drawn with square markers. An EMA of 70 on 80
    // candles is defined from the 70th on: 80 − 70 + 1 = 11 points.
    for (int i = 0; i < w.chart()->plottableCount(); ++i) {
        auto *graph = qobject_cast<QCPGraph *>(w.chart()->plottable(i));
        if (graph && graph->visible() && graph->scatterStyle().shape() == QCPScatterStyle::ssSquare)
            defined = graph->dataCount();
    }
    EXPECT_EQ(defined, 11);
}

// A window holds the series it shows and no more: an indicator is computed when it is chosen,
// with its parameters as they stand then.
TEST(TGrafici, AnIndicatorIsComputedWhenChosenWithItsParametersAsTheyStand)
{
    // Setting the period before choosing EMA still yields 11 points, so the value is read when the
    // indicator is chosen.
    Fixture f;
    f.addDays(80);
    TGrafici &w = f.open();
    // Every one-dimensional series must be either visible or empty, so a hidden indicator keeps no
    // computed data.
    const auto hiddenHoldNothing = [&w](const char *when) {
        for (int i = 0; i < w.chart()->plottableCount(); ++i) {
            const QCPAbstractPlottable *p = w.chart()->plottable(i);
            if (const auto *series = dynamic_cast<const QCPPlottableInterface1D *>(p)) {
                EXPECT_TRUE(p->visible() || series->dataCount() == 0) << when << " " << i;
            }
        }
    };
    hiddenHoldNothing("opened");
    w.spin(QStringLiteral("Edit5"))->setValue(70);
    w.setIndicator(IEma);
    int emaPoints = 0;
    for (int i = 0; i < w.chart()->plottableCount(); ++i) {
        auto *graph = qobject_cast<QCPGraph *>(w.chart()->plottable(i));
        if (graph && graph->visible() && graph->scatterStyle().shape() == QCPScatterStyle::ssSquare)
            emaPoints = graph->dataCount();
    }
    EXPECT_EQ(emaPoints, 11) << "EMA 70 on 80 candles";
    hiddenHoldNothing("EMA");
    w.setIndicator(IMacd);
    EXPECT_TRUE(w.chart()->lineVisible(AnalysisChart::MacdHistogram));
    hiddenHoldNothing("MACD");
    w.setIndicator(Nessuna);
    hiddenHoldNothing("none");
}

TEST(TGrafici, ColourBoxRecoloursItsLinesAtOnce)
{
    Fixture f;
    f.addDays(40);
    TGrafici &w = f.open();
    ColorBox *boll = w.colorBox(QStringLiteral("CBBoll"));
    EXPECT_EQ(ColorFromStored(boll->storedColor()), w.chart()->lineColor(AnalysisChart::BollUpper))
        << "preset to its line's colour";
    // The entry is found by its stored colour value, so the test does not depend on its position
    // in the list.
    const int red = boll->findData(StoredFromColor(QColor(255, 0, 0)));
    ASSERT_GE(red, 0);
    boll->setCurrentIndex(red);
    // setCurrentIndex does not emit activated, which QComboBox sends only for a user's choice, so
    // the signal is emitted by hand to reach the window.
    emit boll->activated(red);
    EXPECT_EQ(w.chart()->lineColor(AnalysisChart::BollUpper), QColor(255, 0, 0));
    EXPECT_EQ(w.chart()->lineColor(AnalysisChart::BollLower), QColor(255, 0, 0));
}

// Read left to right, the axis never seems to go back in time: over twenty years it names years,
// over a year months with their years, over a few weeks days.
TEST(TGrafici, BottomAxisWritesYearsMonthsWithYearsOrDays)
{
    Fixture f;
    // 5220 weekdays at about 261 a year span twenty years from a Monday in 2006.
    f.addDays(5220, QDate(2006, 1, 2));
    TGrafici &w = f.open();
    const QLocale locale = QLocale::system();
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << locale.monthName(m, QLocale::ShortFormat);

    // With the whole history in view, every text is a four-digit year and each is later than the
    // one before.
    SetCandleRange(w.chart(), 0, w.data().size() + 1);
    const auto whole = w.chart()->bottomTexts();
    ASSERT_GE(whole.size(), 5);
    int lastYear = 0;
    for (const QString &text : whole) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}$")).match(text).hasMatch())
            << text.toStdString();
        EXPECT_GT(text.toInt(), lastYear) << text.toStdString();
        lastYear = text.toInt();
    }

    SetCandleRange(w.chart(), 100, 400); // December 2006 to early 2007
    const auto wide = w.chart()->bottomTexts();
    ASSERT_GE(wide.size(), 2);
    int lastMonth = 0;
    for (const QString &text : wide) {
        const auto parts = text.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 2) << text.toStdString();
        EXPECT_TRUE(months.contains(parts[0])) << text.toStdString();
        // Year times twelve plus month index orders texts across a change of year.
        const int month = parts[1].toInt() * 12 + int(months.indexOf(parts[0]));
        EXPECT_GT(month, lastMonth) << text.toStdString();
        lastMonth = month;
    }

    // Forty candles in view give only day/month texts.
    SetCandleRange(w.chart(), 100, 140);
    const auto narrow = w.chart()->bottomTexts();
    ASSERT_FALSE(narrow.isEmpty());
    for (const QString &text : narrow)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d$")).match(text).hasMatch())
            << text.toStdString();
}

// zoomIn narrows the candle range as ZoomRange with 116.66 computes and refits the price axis to
// the closes now in view. zoomOut widens the span by 1.5.
TEST(TGrafici, ZoomButtonsZoomAndRefit)
{
    Fixture f;
    f.addDays(100);
    TGrafici &w = f.open();
    const AxisRange before = w.chart()->candleRange();
    w.zoomIn();
    const AxisRange expected = ZoomRange(before, 116.66);
    EXPECT_NEAR(w.chart()->candleRange().lower, expected.lower, 1e-9);
    EXPECT_NEAR(w.chart()->candleRange().upper, expected.upper, 1e-9);
    const auto [first, last] = w.chart()->visibleIndices();
    QList<double> closes;
    for (int i = first; i <= last; ++i)
        closes << w.data().close[i];
    EXPECT_EQ(w.chart()->priceRange(), *FitCloses(closes));
    w.zoomOut();
    EXPECT_NEAR(w.chart()->candleRange().upper - w.chart()->candleRange().lower,
        (expected.upper - expected.lower) * 1.5, 1e-9);
}

// QImageReader detects the format from the file's content, so this checks real JPEG data, not just
// the file name.
TEST(TGrafici, WritesTheChartAsAJpegPicture)
{
    Fixture f;
    f.addDays(60);
    TGrafici &w = f.open();
    w.setIndicator(IBollinger);
    const QString file = f.root.file(QStringLiteral("chart.jpg"));
    ASSERT_TRUE(w.writePicture(file));
    EXPECT_EQ(QImageReader(file).format(), QByteArray("jpeg"));
}

// Every call opens a new visible window of its own. The timer is switched off before opening and
// back on after, so two openings give false, true, false, true. A missing file yields no window,
// the timer is still switched back on, and the file is not created.
TEST(AApriGraficoExecute, OpensWindowsOfTheirOwnWithTheTimerHeldOnlyWhileOpening)
{
    Fixture f;
    f.addDays(50);
    Timer timer;
    QWidget owner;
    TGrafici *first = AApriGraficoExecute(
        timer, &owner, f.path, QStringLiteral("ACME"), ImpostazioniRow::Defaults());
    TGrafici *second = AApriGraficoExecute(
        timer, &owner, f.path, QStringLiteral("ACME"), ImpostazioniRow::Defaults());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(timer.changes, (QList<bool> { false, true, false, true }));
    EXPECT_EQ(first->chart()->candleCount(), 50);
    EXPECT_TRUE(first->isVisible());

    timer.changes.clear();
    EXPECT_EQ(AApriGraficoExecute(timer, &owner, f.root.file(QStringLiteral("missing.tvr")),
                  QString(), ImpostazioniRow::Defaults()),
        nullptr);
    EXPECT_EQ(timer.changes, (QList<bool> { false, true })) << "given back after a failure too";
    EXPECT_FALSE(QFile::exists(f.root.file(QStringLiteral("missing.tvr"))));
}

// A scripted modal handler drives the file dialog. Cancelling shows no message. A save into a
// missing folder or into /proc fails with Str(305) naming the file, a newline, then the reason,
// Str(306) or Str(308) with the folder, and writes no file. A fresh dialog afterwards does not
// open in a system path.
TEST(TGrafici, ThePictureDialogNeverHangsOnKernelFilesAndAFailedSaveSaysWhy)
{
    Fixture f;
    f.addDays(30);
    TGrafici &w = f.open();
    DialogScript script;

    // a kernel file such as /proc/kmsg never answers a read: the dialog names files without one
    const auto answers = [](std::function<void()> work) {
        // The promise is shared with the thread and the thread is detached, so a read that never
        // returns leaves a running thread instead of blocking the test past its five seconds.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        std::thread([work, done] {
            work();
            done->set_value();
        }).detach();
        return finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    };
    bool shown = false;
    script.onModal = [&](QDialog &d) {
        auto &dialog = dynamic_cast<QFileDialog &>(d);
        shown = true;
        const QAbstractFileIconProvider *icons = dialog.iconProvider();
        EXPECT_TRUE(answers([icons] {
            for (const char *file : {"/proc/kmsg", "/dev/zero", "/sys/kernel/notes"}) {
                const QFileInfo info(QString::fromLatin1(file));
                icons->type(info);
                icons->icon(info);
            }
        })) << "the dialog reads the kernel's files";
        // the kernel's folders are stepped out of
        for (const char *folder : {"/proc", "/sys/kernel", "/dev"}) {
            dialog.setDirectory(QString::fromLatin1(folder));
            QCoreApplication::processEvents();
            EXPECT_FALSE(IsSystemPath(dialog.directory().absolutePath())) << folder;
        }
        return int(QDialog::Rejected);
    };
    w.savePicture();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(script.messages.isEmpty()) << "cancelled: nothing said";

    // a file that cannot be written is told with its reason; nothing goes into /proc
    struct Case
    {
        QString file;
        QString why;
    };
    const Case cases[] = {{f.root.file(QStringLiteral("missing/chart.jpg")), Str(306)},
                          {QStringLiteral("/proc/chart.jpg"), Str(308).arg(QStringLiteral("/proc"))}};
    for (const Case &c : cases) {
        script.messages.clear();
        script.onModal = [&](QDialog &d) {
            auto &dialog = dynamic_cast<QFileDialog &>(d);
            // The folder shown is the root, so the missing subfolder is entered below it as part
            // of the file name.
            dialog.setDirectory(f.root.path()); // a missing folder is typed below the one shown
            dialog.selectFile(c.file);
            return int(QDialog::Accepted);
        };
        w.savePicture();
        EXPECT_EQ(script.messages, QStringList{Str(305).arg(c.file) + QLatin1Char('\n') + c.why})
            << script.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.file));
    }
    // the next file dialog anywhere in the program opens where Qt remembers: never in /proc
    QFileDialog next;
    EXPECT_FALSE(IsSystemPath(next.directory().absolutePath())) << next.directory().path().toStdString();
}
