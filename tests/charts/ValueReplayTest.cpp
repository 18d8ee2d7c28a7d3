#include "CandleChart.h"
#include "CheckLegend.h"
#include "DMProgetto.h"
#include "FGraficoStorico.h"
#include "SqlUtil.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr double kDay = 86400;

// A portfolio whose value history holds days consecutive days from 1 March 2026, with totals
// rising from 1000.
struct History
{
    TestRoot root;
    TProgetto progetto;
    QDate first{2026, 3, 1};

    explicit History(int days)
    {
        root.addPortfolioFile(QStringLiteral("1.por"));
        progetto.OpenPortfolio(QStringLiteral("1.por"));
        LoadLanguage(QStringLiteral("English"));
        for (int i = 0; i < days; ++i)
            RunSql(progetto.database(),
                   QStringLiteral("INSERT INTO Storico (Liquidi, Investiti, Data) VALUES (?, ?, ?)"),
                   {1000.0, 10.0 * i, first.addDays(i).toString(Qt::ISODate)});
    }
    double key(int day) const { return CandleChart::keyOf(first.addDays(day)); }
    void add(int day, double cash, double invested)
    {
        RunSql(progetto.database(),
               QStringLiteral("INSERT INTO Storico (Liquidi, Investiti, Data) VALUES (?, ?, ?)"),
               {cash, invested, first.addDays(day).toString(Qt::ISODate)});
    }
};

const QColor kCash(0, 255, 255);
const QColor kInvested(255, 255, 0);

// The colour drawn at a day and a value of the chart as a picture, white outside the plot.
QColor colourAt(TGraficoStorico &window, double key, double value)
{
    QCustomPlot *chart = window.Grafico();
    chart->replot();
    const QPoint at(int(chart->xAxis->coordToPixel(key)), int(chart->yAxis->coordToPixel(value)));
    if (!chart->axisRect()->rect().contains(at))
        return Qt::white;
    return chart->toPixmap().toImage().pixelColor(at);
}

} // namespace

TEST(ValueReplay, OpeningRebuildsThenShowsTheFirstDayOnAnAxisFromZero)
{
    History h(100);
    int rebuilds = 0;
    TGraficoStorico window(h.progetto, [&] { ++rebuilds; });
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(window.pointCount(), 100);
    EXPECT_EQ(window.step(), 0);
    EXPECT_EQ(window.cursorKey(), h.key(0));
    EXPECT_EQ(window.valueLabel(0)->text(), QStringLiteral("1,000.00"));
    EXPECT_EQ(window.valueLabel(3)->text(), QStringLiteral("0.00"));
    EXPECT_EQ(window.valueLabel(1)->text(), QLocale().toString(h.first, QLocale::ShortFormat));
    EXPECT_TRUE(window.SBPlay()->isEnabled());
    EXPECT_FALSE(window.SBPause()->isEnabled());
    // every day in view: 0 up to a tenth above the largest total, 1990
    EXPECT_EQ(window.pointsInView(), 100);
    EXPECT_DOUBLE_EQ(window.Grafico()->yAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(window.Grafico()->yAxis->range().upper, 1.1 * 1990);
    EXPECT_EQ(window.homeView(), window.view());
}

TEST(ValueReplay, TheCursorReachingTheEdgeShiftsTheViewAThirdOfItsDays)
{
    History h(100);
    TGraficoStorico window(h.progetto, {});
    // sixty days in view
    window.Grafico()->xAxis->setRange(h.key(0) - kDay / 2, h.key(59) + kDay / 2);
    ASSERT_EQ(window.pointsInView(), 60);
    const double width = window.view().upper - window.view().lower;
    for (int i = 0; i < 59; ++i)
        window.TAvanzaTimer();
    EXPECT_EQ(window.step(), 59);
    EXPECT_EQ(window.view().lower, h.key(0) - kDay / 2) << "inside the view nothing moves";

    window.TAvanzaTimer(); // day 60 lies beyond the right edge
    EXPECT_DOUBLE_EQ(window.view().upper, h.key(60) + 20 * kDay);
    EXPECT_DOUBLE_EQ(window.view().upper - window.view().lower, width);
    EXPECT_EQ(window.valueLabel(3)->text(), QStringLiteral("600.00"));
    // the value axis follows the totals now in view
    EXPECT_DOUBLE_EQ(window.Grafico()->yAxis->range().upper, 1.1 * (1000 + 10 * 80));
}

TEST(ValueReplay, AfterTheLastDayTheReplayPausesAndStartsAgainInTheHomeView)
{
    History h(10);
    TGraficoStorico window(h.progetto, {});
    const AxisRange home = window.homeView();
    window.SBPlayClick();
    EXPECT_TRUE(window.TAvanza()->isActive());
    EXPECT_FALSE(window.SBPlay()->isEnabled());
    window.Grafico()->xAxis->setRange(h.key(5), h.key(6)); // the user panned away
    for (int i = 0; i < 10; ++i)
        window.TAvanzaTimer();
    EXPECT_EQ(window.step(), 0);
    EXPECT_FALSE(window.TAvanza()->isActive());
    EXPECT_TRUE(window.SBPlay()->isEnabled());
    EXPECT_FALSE(window.SBPause()->isEnabled());
    EXPECT_EQ(window.view(), home);
    EXPECT_EQ(window.cursorKey(), h.key(0));

    window.UpDown1()->setValue(850);
    EXPECT_EQ(window.TAvanza()->interval(), 150);
}

TEST(ValueReplay, EmptyHistoryOrAFailedRebuildStillOpens)
{
    History empty(0);
    TGraficoStorico window(empty.progetto, [] { throw std::runtime_error("locked"); });
    EXPECT_EQ(window.pointCount(), 0);
    EXPECT_FALSE(window.SBPlay()->isEnabled());
    window.SBPlayClick();
    window.TAvanzaTimer();
    EXPECT_FALSE(window.TAvanza()->isActive());

    History some(3);
    TGraficoStorico shown(some.progetto, [] { throw std::runtime_error("locked"); });
    EXPECT_EQ(shown.pointCount(), 3); // the history as it was
}

TEST(ValueReplay, LegendListsTheTotalFirstAndAClickHidesASeries)
{
    History h(20);
    TGraficoStorico window(h.progetto, {});
    window.show();
    QCustomPlot *chart = window.Grafico();
    chart->replot();
    QCPLegend *legend = chart->legend;
    ASSERT_EQ(legend->itemCount(), 3);
    auto *first = qobject_cast<CheckLegendItem *>(legend->item(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->plottable(), window.Series1());
    EXPECT_EQ(qobject_cast<CheckLegendItem *>(legend->item(2))->plottable(), window.SLiquidi());

    const QPoint at = first->rect().center();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(window.Series1()->visible());
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(window.Series1()->visible());
}

// Days bought on credit: the invested bar stands on 0 above a total that the debt lowers.
TEST(ValueReplay, TheAxisHoldsTheWholeStackOfEveryDayInView)
{
    History h(0);
    for (int day = 0; day < 10; ++day)
        h.add(day, day < 5 ? 2000 : -5000, day < 5 ? 1000 : 15000);
    TGraficoStorico window(h.progetto, {});
    window.resize(760, 520);
    window.show();
    EXPECT_GE(window.Grafico()->yAxis->range().upper, 15000);
    EXPECT_LE(window.Grafico()->yAxis->range().lower, -5000);
    EXPECT_EQ(colourAt(window, h.key(7), 14900), kInvested) << "the top of the invested bar";
    EXPECT_EQ(colourAt(window, h.key(7), -4900), kCash) << "the debt below 0";
}

// Totals falling from 30,000 to 1,000: a replay that scrolled to the last days fitted the axis to
// them, and the home view shown after the last day needs the first days' heights again.
TEST(ValueReplay, AfterAFullPlayTheHomeViewShowsItsBarsWhole)
{
    History h(0);
    const int days = 120;
    for (int day = 0; day < days; ++day)
        h.add(day, 1000, 29000.0 * (days - 1 - day) / (days - 1));
    TGraficoStorico window(h.progetto, {});
    window.resize(760, 520);
    window.show();
    window.Grafico()->xAxis->setRange(h.key(0) - kDay / 2, h.key(29) + kDay / 2); // a month in view
    window.FitHistoryAxis();
    for (int i = 0; i < days; ++i)
        window.TAvanzaTimer();
    ASSERT_EQ(window.step(), 0);
    ASSERT_EQ(window.view(), window.homeView());
    // day 40 invests 19,252: clear of the legend in the top left corner
    EXPECT_EQ(colourAt(window, h.key(40), 18000), kInvested) << "an early day's invested bar";
    EXPECT_GE(window.Grafico()->yAxis->range().upper, 30000);
}
