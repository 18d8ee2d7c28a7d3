/*
 * Tests the per-stock performance chart window against portfolios built on disk for each test. The
 * helpers write quote rows and operation rows through SQL, and then a TGraficoAndamentoAzioni
 * window is opened with a chosen "today". Each test checks the bar and line series the window
 * builds per stock: their points, widths, colours and visibility. Other tests drive the scroll
 * bar, fit the value axis, render the chart to a picture and toggle the legend's check boxes.
 */
#include "CandleChart.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "FGraficoAndamentoAzioni.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StockColors.h"
#include "TBarSizeSeries.h"
#include "TestRoot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Every quote and operation date is a day offset from this date, so a day number in the tests is
// also an index into a closes list.
const QDate kDay1(2026, 6, 1);

// Writes one Valute row per close into the quote file of this country and id, with close i dated
// day i. The root argument is not used by the body.
void addQuotes(const TestRoot &root, const QString &country, int id, const QList<double> &closes)
{
    // Creates the country's quote folder before the quote file is opened inside it.
    QDir().mkpath(QuoteFolder(country));
    TQuotazioni quotes;
    quotes.OpenQuoteFile(QuoteFilePath(country, id));
    for (int i = 0; i < closes.size(); ++i)
        RunSql(quotes.database(), QStringLiteral("INSERT INTO Valute (Data, Chiusura) VALUES (?, ?)"),
               {kDay1.addDays(i).toString(Qt::ISODate), closes[i]});
    Q_UNUSED(root);
}

// Adds one Operazioni row. The purchase is dated boughtDay, and the sale date is null while
// soldDay is empty, which keeps the operation open up to the window's today. The sale price is
// always 0.0, and a negative quantity records a disposal.
void addOperation(TProgetto &p, const char *name, const char *country, int id, int quantity, double price,
                  int boughtDay, std::optional<int> soldDay)
{
    RunSql(p.database(),
           QStringLiteral("INSERT INTO Operazioni (DataAcquisto, ValutaAcquisto, DataVendita, ValutaVendita, Quantita, "
                          "NomeAzione, NomeNAzione, Id_Azione) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {kDay1.addDays(boughtDay).toString(Qt::ISODate), price,
            soldDay ? QVariant(kDay1.addDays(*soldDay).toString(Qt::ISODate)) : QVariant(), 0.0, quantity,
            QString::fromLatin1(name), QString::fromLatin1(country), id});
}

// Four operations on three stocks: ENEL (id 5) twice, one APPLE disposal, and GONE (id 99), which
// has no quote file. This gives four operation positions for the minute offsets checked later.
struct Portfolio
{
    TestRoot root;
    TProgetto progetto;
    Portfolio()
    {
        // The portfolio file is added to the root before it is opened.
        root.addPortfolioFile(QStringLiteral("1.por"));
        progetto.OpenPortfolio(QStringLiteral("1.por"));
        addQuotes(root, QStringLiteral("Italia"), 5, {11, 12, 12, 13, 14});
        addQuotes(root, QStringLiteral("USA"), 7, {20, 21, 22, 23, 24});
        addOperation(progetto, "ENEL", "ITALIA", 5, 100, 10, 0, 2); // closed on day 2
        addOperation(progetto, "APPLE", "USA", 7, -10, 22, 1, {}); // a disposal still open
        addOperation(progetto, "ENEL", "ITALIA", 5, 10, 13, 3, {}); // the same stock again
        addOperation(progetto, "GONE", "ITALIA", 99, 10, 1, 0, {}); // no quote file
    }
};

// Copies every point of a bar series, in the container's key order, so that whole series can be
// compared at once.
QList<std::pair<double, double>> points(const TBarSizeSeries *bars)
{
    QList<std::pair<double, double>> out;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
        out << std::pair{it->key, it->value};
    return out;
}

} // namespace

TEST(PerformanceChart, EachOperationDrawsItsGainDayByDayInItsStocksSeries)
{
    Portfolio p;
    // Today is day 4, so the open operations run up to day 4.
    TGraficoAndamentoAzioni window(p.progetto, kDay1.addDays(4));
    const auto &stocks = window.stocks();
    ASSERT_EQ(stocks.size(), 3); // ENEL twice shares one pair of series
    EXPECT_EQ(stocks[0].name, QStringLiteral("ENEL"));
    EXPECT_EQ(stocks[0].bars->brush().color(), StockColor(QStringLiteral("ITALIA"), 5));
    EXPECT_FALSE(stocks[0].line->visible());
    EXPECT_TRUE(stocks[0].bars->visible());

    // A day's key plus an offset in minutes, turned into seconds. The four operations are spread
    // through a day at 270 minutes per position: ENEL 270, APPLE 540, the second ENEL 810.
    auto key = [](int day, int minutes) { return CandleChart::keyOf(kDay1.addDays(day)) + minutes * 60.0; };
    // four operations: the first stands 270 minutes into its days, the third 810
    const QList<std::pair<double, double>> enel = {
        {key(0, 270), 100}, {key(1, 270), 200}, {key(2, 270), 200}, // to its sale day
        {key(3, 810), 0}, {key(4, 810), 10}}; // the second purchase runs to today
    // Gains are (close − price) × quantity. The first ENEL gives (11−10)×100 = 100, then 200 and
    // 200 up to its sale. The second ENEL, 10 bought at 13, gives 0 on day 3 and 10 on day 4.
    EXPECT_EQ(points(stocks[0].bars), enel);
    EXPECT_EQ(stocks[0].line->dataCount(), 5);
    // a disposal gains as the price falls: -10 x 21 + 220
    EXPECT_EQ(points(stocks[1].bars).first(), std::pair(key(1, 540), 10.0));
    EXPECT_EQ(stocks[1].bars->size(0), 0.5) << "half a day, the scroll bar's opening position";

    // GONE still has an entry, but with no bars.
    EXPECT_EQ(stocks[2].bars->barCount(), 0);
    EXPECT_FALSE(QFile::exists(QuoteFilePath(QStringLiteral("Italia"), 99))) << "no file made for a missing stock";
}

TEST(PerformanceChart, ASplitAfterThePurchaseLeavesTheGainAsItWas)
{
    // The split test builds its own portfolio with one stock.
    TestRoot root;
    TProgetto progetto;
    root.addPortfolioFile(QStringLiteral("1.por"));
    progetto.OpenPortfolio(QStringLiteral("1.por"));
    // 10 bought at 100 on day 0; a 2:1 split on day 2 halves the earlier rows
    addQuotes(root, QStringLiteral("Italia"), 5, {100, 104, 53, 55});
    TQuotazioni quotes;
    quotes.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), 5));
    // A negative Split value is set on the rows before day 2.
    RunSql(quotes.database(), QStringLiteral("UPDATE Valute SET Split=-50 WHERE Data < ?"),
           {kDay1.addDays(2).toString(Qt::ISODate)});
    quotes.CloseQuoteFile();
    addOperation(progetto, "ENEL", "ITALIA", 5, 10, 100, 0, {});
    // Today is day 3, so four daily gains are expected.
    TGraficoAndamentoAzioni window(progetto, kDay1.addDays(3));
    ASSERT_EQ(window.stocks().size(), 1);
    QList<double> gains;
    for (const auto &point : points(window.stocks()[0].bars))
        gains << point.second;
    // Day 1 is (104−100)×10 = 40. After the split the holding counts as 20 shares at 50, so day 2
    // is (53−50)×20 = 60 and day 3 is (55−50)×20 = 100.
    EXPECT_EQ(gains, (QList<double>{0, 40, 60, 100}));
}

TEST(PerformanceChart, ScrollBarSetsEveryBarsWidthAndTheAxisFitsTheGainsInView)
{
    Portfolio p;
    TGraficoAndamentoAzioni window(p.progetto, kDay1.addDays(4));
    // A scroll bar value of 50 must set the width of every bar of every stock to 0.5.
    window.ScrollBar1()->setValue(50);
    for (const auto &s : window.stocks()) {
        for (int i = 0; i < s.bars->barCount(); ++i)
            EXPECT_EQ(s.bars->size(i), 0.5);
    }
    window.FitPerformanceAxis();
    // gains in view from -20 (the disposal on day 4) to 200: hi' 220, lo' -22, top 220, margin 22
    EXPECT_DOUBLE_EQ(window.Grafico()->yAxis->range().upper, 242);
    EXPECT_DOUBLE_EQ(window.Grafico()->yAxis->range().lower, -44);
}

// Eleven stocks, one with a long name, each held for two days of its own: the newest bars stand
// where the legend used to be drawn, the first at the left edge of the dates.
TEST(PerformanceChart, OpensWithEveryBarShownWholeBesideItsLegend)
{
    TestRoot root;
    TProgetto progetto;
    root.addPortfolioFile(QStringLiteral("1.por"));
    progetto.OpenPortfolio(QStringLiteral("1.por"));
    // Eleven stocks, each bought on day 2k at 10 and sold on day 2k+1, over closes of 20 plus the
    // day number.
    const int count = 11;
    QList<double> closes;
    for (int day = 0; day < 2 * count; ++day)
        closes << 20 + day;
    for (int k = 0; k < count; ++k) {
        addQuotes(root, QStringLiteral("Italia"), 100 + k, closes);
        // The last stock gets a long name, to test the legend's width.
        const QByteArray name = k == count - 1
            ? QByteArrayLiteral("SOCIETA INTERNAZIONALE DI PARTECIPAZIONI INDUSTRIALI E "
                                "FINANZIARIE")
            : QByteArrayLiteral("STOCK ") + QByteArray::number(k);
        addOperation(progetto, name.constData(), "ITALIA", 100 + k, 10, 10, 2 * k, 2 * k + 1);
    }
    TGraficoAndamentoAzioni window(progetto, kDay1.addDays(2 * count));
    // The window is sized and shown, and the chart is replotted, so its layout is final before it
    // is drawn into a picture.
    window.resize(760, 520);
    window.show();
    QCustomPlot *chart = window.Grafico();
    chart->replot();
    const QImage picture = chart->toPixmap().toImage();
    const QRect plot = chart->axisRect()->rect();

    ASSERT_EQ(window.stocks().size(), count);
    for (const auto &s : window.stocks()) {
        SCOPED_TRACE(s.name.toStdString());
        // Each stock has two bars: its purchase day and its sale day.
        ASSERT_EQ(s.bars->barCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const QRectF bar = s.bars->barRect(i);
            EXPECT_GE(bar.width(), 1.0);
            // Both corners of each bar must lie inside the axis rectangle.
            EXPECT_TRUE(QRectF(plot).contains(bar.topLeft())
                        && QRectF(plot).contains(bar.bottomRight()))
                << "bar " << i << " cut at the axis edge";
            // a pixel inside each edge and at the centre shows the stock's colour, not a legend
            for (const QPointF at : {bar.center(), QPointF(bar.left() + 1, bar.center().y()),
                                     QPointF(bar.right() - 1, bar.center().y())})
                EXPECT_EQ(picture.pixelColor(at.toPoint()), s.bars->brush().color()) << "bar " << i;
        }
    }

    // The legend is a tree widget with one checkable row per stock. Column 0 controls the bars and
    // column 1 controls the line.
    ASSERT_TRUE(window.legend());
    EXPECT_EQ(window.legend()->topLevelItemCount(), count) << "one row per stock";
    // unchecking a stock's row hides its bars, its second box shows its line
    QTreeWidgetItem *row = window.legend()->topLevelItem(0);
    row->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(window.stocks()[0].bars->visible());
    row->setCheckState(1, Qt::Checked);
    EXPECT_TRUE(window.stocks()[0].line->visible());
}
