/*
 * Exercises the main window's stock tree and quote view against the demo portfolio. The pure
 * helpers for node captions, tree building, axis scaling and price text are tested directly, and
 * the widgets are driven through selection, tabs, edits, buttons and commands. The Fixture opens
 * the demo and marks ENEL (Italia 13) as held at 50 with thresholds of 10 and 20. It writes quote
 * rows into per-stock files under Quotazioni/Italia and builds the window only in open(), so each
 * test adds its quotes first. Modal dialogs and message boxes are answered through DialogScript,
 * whose onModal hook fills in and closes each dialog while the command that opened it waits.
 */
#include "CandleChart.h"
#include "DMQuotazioni.h"
#include "DialogScript.h"
#include "FGrafici.h"
#include "FPrincipale.h"
#include "FSceltaNazioni.h"
#include "FImpostaSplit.h"
#include "FModificaValori.h"
#include "FNewQuotazione.h"
#include "FAcquisti.h"
#include "FVendite.h"
#include "FQuoteView.h"
#include "FileHold.h"
#include "ProgramData.h"
#include "QuoteTableModel.h"
#include "SplitListModel.h"
#include "SqlUtil.h"
#include "Startup.h"
#include "StockTree.h"
#include "StoredColor.h"
#include "TLAzioni.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The demo portfolio with a few quote rows for ENEL (Italia 13), held at 50.
struct Fixture
{
    // Declared first so the installed data folder exists before the data modules are created and
    // is destroyed after them, since members are destroyed in reverse order.
    TestRoot root;
    DataModules m;
    // Built only by open(), after the test has written its quotes, so the window's first fill of
    // the tree sees them.
    std::unique_ptr<TPrincipale> window;

    Fixture()
    {
        root.installDemo();
        m.create();
        SetPortfolio(QStringLiteral("1.por"), QStringLiteral("Demo"));
        m.progetto->OpenPortfolio(PortfolioPath());
        // Each row is copied, edited and written back through UpdatePortafoglio; only the Italia
        // row with stock 13 is changed.
        for (PortafoglioRow row : m.progetto->Portafoglio()) {
            if (row.Nazione == QStringLiteral("Italia") && row.id_Azione == 13) {
                row.Acquistate = true;
                // A purchase at 50 with MaxPerd 10 and MaxGua 20 is what puts the loss and gain
                // lines at 45 and 60 in the tests below; Massimo and Minimo start at zero.
                row.ValutaAcquisto = 50;
                row.DataAcquisto = QDate(2024, 2, 1);
                row.MaxPerd = 10;
                row.MaxGua = 20;
                row.Massimo = 0;
                row.Minimo = 0;
                m.progetto->UpdatePortafoglio(row);
            }
        }
    }

    // Each array is open, high, low and close in that order, as the INSERT binds them, and every
    // row has volume 2000000. An empty list still opens the file, which leaves a quote file with
    // no rows.
    void addQuotes(int stock, const QList<std::array<double, 4>> &prices, QDate first = QDate(2024, 3, 4))
    {
        const QString path = root.file(QStringLiteral("Quotazioni/Italia/%1.tvr").arg(stock));
        // The country folder may not exist yet in a fresh root.
        QDir().mkpath(QFileInfo(path).absolutePath());
        TQuotazioni q;
        q.OpenQuoteFile(path);
        QDate day = first;
        for (const auto &p : prices) {
            RunSql(q.database(),
                   QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Apertura, Massimo, Minimo, Chiusura, Data, Volume) "
                                  "VALUES (?, 'Italia', ?, ?, ?, ?, ?, 2000000)"),
                   {stock, p[0], p[1], p[2], p[3], SqlDate(day)});
            // Consecutive calendar days, weekends included: starting from 4 March 2024, three
            // prices fall on the 4th, 5th and 6th, and 6 March becomes the newest row.
            day = day.addDays(1);
        }
    }

    void open()
    {
        window = std::make_unique<TPrincipale>(*m.impostazioni, *m.progetto, *m.archivio, *m.quotazioni, 1);
        window->resize(1036, 700);
        window->FillStockTree();
    }

    // The first top-level node is a country, so no stock is loaded into the quote view.
    void selectFirstCountry() { window->tree()->setCurrentItem(window->tree()->topLevelItem(0)); }

    // Returns the first node anywhere in the tree whose caption contains the name, or nullptr.
    // MatchContains is needed because stock captions carry markup and the change after the name.
    QTreeWidgetItem *stockItem(const QString &name)
    {
        const auto items = window->tree()->findItems(name, Qt::MatchContains | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    // every node's caption, depth first
    QStringList captions() const
    {
        QStringList out;
        // A std::function rather than a plain lambda, so that walk can call itself for the
        // children.
        const std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
            out << TLAzioni::captionOf(item);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < window->tree()->topLevelItemCount(); ++i)
            walk(window->tree()->topLevelItem(i));
        return out;
    }

    // Rewrites the country of every portfolio row with that stock id, whatever country the row had
    // before.
    void setCountry(int stock, const QString &nazione)
    {
        for (PortafoglioRow row : m.progetto->Portafoglio()) {
            if (row.id_Azione == stock) {
                row.Nazione = nazione;
                m.progetto->UpdatePortafoglio(row);
            }
        }
    }
};

} // namespace

// The arguments are change, held, name, rising colour, falling colour and locale. A positive
// change takes the rising colour, a negative one the falling colour and zero is blue. Held wraps
// the name in bold, and four spaces separate the name from the change.
TEST(StockNodeCaption, MarksColourBoldAndChange)
{
    struct Case { double change; bool held; const char *expected; };
    const Case cases[] = {
        {1.5, true, "<FONT color=\"#008000\"><b>NAME    </b>1.5</FONT>"},
        {0, false, "<FONT color=\"#0000FF\">NAME    0</FONT>"},
        {-2.25, false, "<FONT color=\"#FF0000\">NAME    -2.25</FONT>"},
        {1234.5, false, "<FONT color=\"#008000\">NAME    1234.5</FONT>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StockNodeCaption(c.change, c.held, QStringLiteral("NAME"), 32768, 255, QLocale::c()),
                  QString::fromLatin1(c.expected));
    // The stored colour is read low byte first, so 0x123456 is written as #563412. The Italian
    // locale gives 1,5.
    EXPECT_EQ(StockNodeCaption(1.5, false, QStringLiteral("N"), 0x123456, 255, QLocale(QLocale::Italian)),
              QStringLiteral("<FONT color=\"#563412\">N    1,5</FONT>"));
    // The name is escaped for HTML. With both colours at 0, a zero change is still blue, so the
    // colour arguments affect only nonzero changes.
    EXPECT_EQ(StockNodeCaption(0, false, QStringLiteral("AT&T <B>"), 0, 0, QLocale::c()),
              QStringLiteral("<FONT color=\"#0000FF\">AT&amp;T &lt;B&gt;    0</FONT>"));
}

// Only a stock node's caption is rendered as markup. Country and index names containing < and &
// must come back unchanged as plain text.
TEST(TLAzioni, DrawsOnlyAStockCaptionAsMarkUp)
{
    TLAzioni tree;
    tree.fill({{QStringLiteral("FRANCE"),
                {{QStringLiteral("CAC <40> & CO"), {{QStringLiteral("AT&T <B>"), 7, 1.5, true}}}}}},
              32768, 255);
    auto shown = [](const QModelIndex &index) {
        QTextDocument doc;
        doc.setHtml(RichTextDelegate::markup(index));
        return doc.toPlainText();
    };
    const QModelIndex country = tree.model()->index(0, 0);
    const QModelIndex index = tree.model()->index(0, 0, country);
    const QModelIndex stock = tree.model()->index(0, 0, index);
    EXPECT_EQ(shown(country), QStringLiteral("FRANCE"));
    EXPECT_EQ(shown(index), QStringLiteral("CAC <40> & CO"));
    // simplified() collapses the four separating spaces to one, so the comparison does not depend
    // on that gap.
    EXPECT_EQ(shown(stock).simplified(), QStringLiteral("AT&T <B> ") + QLocale().toString(1.5));
    EXPECT_EQ(TLAzioni::countryOf(tree.topLevelItem(0)->child(0)->child(0)), QStringLiteral("FRANCE"));
}

// Country roots are upper-cased and merged whatever their case, and indices and stocks are ordered
// by byte value. Atlantis, index 0 and stock 99999 are expected to leave nothing in the tree.
TEST(BuildStockTree, GroupsByCountryAndIndexInByteOrderLeavingOutMissingStocks)
{
    TestRoot root;
    root.addPortfolioFile(QStringLiteral("1.por"));
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("1.por"));
    TArchivio archivio;
    archivio.BindCountry(QStringLiteral("Italia"));
    const int other = archivio.AppendIndex({0, QStringLiteral("Altro indice"), QStringLiteral("^ALT"), 0});
    const int lower = archivio.AppendStock({0, QStringLiteral("aaa minuscola"), QStringLiteral("AAA.MI"), 0, 1, {}, {}});
    const int upper = archivio.AppendStock({0, QStringLiteral("ZZZ"), QStringLiteral("ZZZ.MI"), 0, 1, 0.5, {}});
    const int inOther = archivio.AppendStock({0, QStringLiteral("BETA"), QStringLiteral("B.MI"), 0, other, {}, {}});
    // This stock's index field is 0; the test expects it to be absent from every index, like the
    // id 99999 that the archive does not have.
    const int orphan = archivio.AppendStock({0, QStringLiteral("ORFANO"), QStringLiteral("O.MI"), 0, 0, {}, {}});
    auto follow = [&](const char *country, int id, bool held = false) {
        PortafoglioRow r;
        r.Nazione = QString::fromLatin1(country);
        r.id_Azione = id;
        r.Acquistate = held;
        progetto.AppendPortafoglio(r);
    };
    follow("USA", 5);
    follow("Italia", lower);
    follow("ITALIA", upper, true); // one root whatever the case
    follow("Italia", inOther);
    follow("Italia", orphan);
    follow("Italia", 99999);
    follow("Atlantis", 1);

    // Expected result: ITALIA before USA, ALTRO INDICE before the FTSE MIB index that ZZZ and aaa
    // fall under, and no Atlantis root.
    const QList<CountryEntry> tree = BuildStockTree(progetto, archivio);
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree[0].name, QStringLiteral("ITALIA"));
    EXPECT_EQ(tree[1].name, QStringLiteral("USA"));
    ASSERT_EQ(tree[0].indices.size(), 2);
    EXPECT_EQ(tree[0].indices[0].name, QStringLiteral("ALTRO INDICE"));
    EXPECT_EQ(tree[0].indices[1].name, QStringLiteral("FTSE MIB"));
    const auto &stocks = tree[0].indices[1].stocks;
    ASSERT_EQ(stocks.size(), 2);
    // Byte order puts every uppercase letter before any lowercase one, so ZZZ precedes aaa; ZZZ's
    // 0.5 is the sixth field given to AppendStock.
    EXPECT_EQ(stocks[0].name, QStringLiteral("ZZZ")) << "upper case sorts before lower case";
    EXPECT_TRUE(stocks[0].held);
    EXPECT_EQ(stocks[0].change, 0.5);
    EXPECT_EQ(stocks[1].name, QStringLiteral("aaa minuscola"));
}

TEST(ChartScaling, ZoomFitAndLines)
{
    // The percentage sets the margin added on each side as (100 − p) % of the width. At 75, a
    // quarter of 100 widens 0..100 to −25..125; at 116.66, the range narrows by 16.66 on each
    // side.
    EXPECT_EQ(ZoomRange({0, 100}, 75), (AxisRange{-25, 125}));
    const AxisRange in = ZoomRange({0, 100}, 116.66);
    EXPECT_NEAR(in.lower, 16.66, 1e-9);
    EXPECT_NEAR(in.upper, 83.34, 1e-9);

    // From closes 10 and 20 the fit is 8.9 to 21. With fewer than two closes there is no fit at
    // all.
    const auto fit = FitCloses({10, 20});
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->lower, 8.9);
    EXPECT_DOUBLE_EQ(fit->upper, 21);
    EXPECT_FALSE(FitCloses({10}));
    EXPECT_FALSE(FitCloses({}));

    // Empty lines are skipped, and the range stretches to cover lines at 5 and 45.
    EXPECT_EQ(IncludeLines({8.9, 21}, {std::nullopt, 45.0, std::nullopt, 5.0}), (AxisRange{5, 45}));
    EXPECT_DOUBLE_EQ(VolumeAxisMax(6, 3), 3);
    EXPECT_DOUBLE_EQ(VolumeAxisMax(0, 0), 0);

    const QLocale c = QLocale::c();
    // The loss and gain levels take the percentage text and the purchase price: 10 % under 50 is
    // 45 and 20 % over 50 is 60. Not held, zero, or text that is not a number gives no level.
    EXPECT_EQ(LossLevel(true, QStringLiteral("10"), 50, c), 45.0);
    EXPECT_EQ(GainLevel(true, QStringLiteral("20"), 50, c), 60.0);
    EXPECT_FALSE(LossLevel(false, QStringLiteral("10"), 50, c)) << "not held";
    EXPECT_FALSE(GainLevel(true, QStringLiteral("0"), 50, c));
    EXPECT_FALSE(GainLevel(true, QStringLiteral("abc"), 50, c));
    EXPECT_EQ(PriceLevel(QStringLiteral("55"), c), 55.0);
    EXPECT_FALSE(PriceLevel(QString(), c));
    // PriceLevel reads the text in the given locale, so 55,5 is 55.5 only under Italian; empty
    // text gives no level.
    EXPECT_EQ(PriceLevel(QStringLiteral("55,5"), QLocale(QLocale::Italian)), 55.5);
}

TEST(QuoteTableModel, PricesShowAtMostFourDecimals)
{
    // Prices are rounded to four decimals and trailing zeros are dropped: 1.23456 shows as 1.2346
    // and 0.00004 as 0. A large value is written without group separators.
    const std::pair<double, const char *> cases[] = {{12.5, "12.5"}, {1.23456, "1.2346"}, {3, "3"}, {0.00004, "0"}, {1234567.1, "1234567.1"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(QuoteTableModel::priceText(value, QLocale::c()), QString::fromLatin1(text));
    EXPECT_EQ(QuoteTableModel::priceText(12.5, QLocale(QLocale::Italian)), QStringLiteral("12,5"));
}

TEST(TQuoteView, SelectingAStockOpensItsFileAndLoadsThePeriod)
{
    Fixture f;
    // The second day has an open of 0; it is expected in the grid but not among the candles.
    f.addQuotes(13, {{10, 11, 9, 10}, {0, 12, 9, 11}, {11, 21, 10, 20}});
    f.open();
    f.selectFirstCountry();
    TQuoteView *view = f.window->quoteView();
    EXPECT_FALSE(view->chartShown()) << "a country is selected";
    EXPECT_FALSE(view->gridShown());

    QTreeWidgetItem *enel = f.stockItem(QStringLiteral("ENEL"));
    ASSERT_TRUE(enel);
    f.window->tree()->setCurrentItem(enel);
    EXPECT_TRUE(view->chartShown());
    EXPECT_TRUE(view->gridShown());
    // Selecting a stock opens tab 2 and its file Quotazioni/Italia/13.tvr.
    EXPECT_EQ(view->tab(), 2);
    EXPECT_TRUE(f.m.quotazioni->path().endsWith(QStringLiteral("Quotazioni/Italia/13.tvr")));
    EXPECT_EQ(view->chart()->titleLine(), UpperAZ(Str(2)) + QStringLiteral(" - ENEL"));

    // three rows in the grid, newest first; the day without an open stays out of the chart
    ASSERT_EQ(view->model()->rowCount(), 3);
    EXPECT_EQ(view->model()->rows().first().Data, QDate(2024, 3, 6));
    EXPECT_EQ(view->chart()->candleCount(), 2);
    EXPECT_EQ(view->chart()->volumeCount(), 2);
    // The volume axis maximum depends only on the two charted days and their volume of 2000000.
    EXPECT_DOUBLE_EQ(view->volumeAxisMax(), 2 * 2 * 1.5 / 3);
    EXPECT_EQ(view->chart()->volumeRange().lower, 0) << "the volume lines stand on zero";
    // the candles at midnight of their days, seconds apart at most
    const AxisRange days = ZoomRange(
        {CandleChart::keyOf(QDate(2024, 3, 4)), CandleChart::keyOf(QDate(2024, 3, 6))}, 75);
    EXPECT_NEAR(view->chart()->dateRange().lower, days.lower, 60);
    EXPECT_NEAR(view->chart()->dateRange().upper, days.upper, 60);

    // the held stock's loss and gain lines at 45 and 60
    EXPECT_EQ(view->chart()->alertLine(CandleChart::LMinimo), 45.0);
    EXPECT_EQ(view->chart()->alertLine(CandleChart::LMassimo), 60.0);
    EXPECT_FALSE(view->chart()->alertLine(CandleChart::LMax));

    // with the lines gone, closes 10 and 20 in view give 8.9 to 21 after a zoom button
    view->DBMaxPerd()->setText(QStringLiteral("0"));
    view->DBMaxGua()->setText(QString());
    view->zoomOut();
    EXPECT_NEAR(view->chart()->priceRange().lower, 8.9, 1e-9);
    EXPECT_NEAR(view->chart()->priceRange().upper, 21, 1e-9);

    // a price alert shows for a stock that is only followed as well; clearing hides it
    view->DBEdit2()->setText(QStringLiteral("55"));
    EXPECT_EQ(view->chart()->alertLine(CandleChart::LMax), 55.0);
    EXPECT_GE(view->chart()->priceRange().upper, 55);
    view->DBEdit2()->clear();
    EXPECT_FALSE(view->chart()->alertLine(CandleChart::LMax));

    // the week tab loads the same three rows
    f.window->tree()->setCurrentItem(f.window->tree()->topLevelItem(0));
    EXPECT_FALSE(view->chartShown());
    // Selecting a country closes the stock's quote file as well as hiding the chart.
    EXPECT_FALSE(f.m.quotazioni->isOpen()) << "a country node opens no quote file";
}

TEST(TQuoteView, HoldingEditsPostOnExitAndRefuseWhatIsNoNumber)
{
    Fixture f;
    f.open();
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    TQuoteView *view = f.window->quoteView();
    // Kept so that any dialog raised by the edits is answered instead of blocking the test.
    DialogScript script;
    view->DBEdit1()->setText(QLocale().toString(4.5));
    view->DBMaxPerd()->setText(QStringLiteral("dieci"));
    EXPECT_FALSE(view->chart()->alertLine(CandleChart::LMinimo)) << "an unreadable text hides its line";
    // a purchase recorded meanwhile is not written back over
    PortafoglioRow bought = *f.m.progetto->PortafoglioById(view->holding()->id);
    bought.Quantita = 77;
    f.m.progetto->UpdatePortafoglio(bought);
    // Leaving the edit returns false because of the unreadable threshold. The readable 4.5 is
    // still written, the column keeps its old 10, the edit keeps the text, and Quantita 77
    // survives.
    EXPECT_FALSE(view->DBEdit2Exit());
    EXPECT_EQ(view->DBMaxPerd()->text(), QStringLiteral("dieci")) << "the edit keeps the text";
    const auto stored = f.m.progetto->PortafoglioById(view->holding()->id);
    EXPECT_EQ(stored->MaxPerd, 10) << "nothing the column cannot hold is written";
    EXPECT_EQ(stored->Minimo, 4.5);
    EXPECT_EQ(stored->Quantita, 77);
    // The purchase date uses the same short locale format as the grid.
    EXPECT_EQ(view->DBDataAcquisto()->text(),
              QLocale().toString(QDate(2024, 2, 1), QLocale::ShortFormat))
        << "the grid's format";
}

// A reload reads the settings once for its chart and lines; a line drawn later, as a threshold
// is typed, takes the settings of that moment.
TEST(TQuoteView, TheChartAndItsLinesTakeTheSettingsOfTheMomentTheyAreDrawn)
{
    Fixture f;
    f.addQuotes(13, {{10, 11, 9, 10}, {10, 12, 9, 11}});
    const auto save = [&](int style, int up, int down) {
        ImpostazioniRow settings = f.m.progetto->Impostazioni().value_or(ImpostazioniRow::Defaults());
        settings.TipoGrafico = style;
        settings.ColAzioniUp = up;
        settings.ColAzioniDown = down;
        f.m.progetto->SaveSettings(settings);
    };
    // The first reload reads the line style and the up and down colours saved here.
    save(CandleChart::Line, StoredFromColor(QColor(1, 2, 3)), StoredFromColor(QColor(4, 5, 6)));
    f.open();
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    TQuoteView *view = f.window->quoteView();
    CandleChart *chart = view->chart();
    const auto colour = [&](CandleChart::AlertLine line) {
        return static_cast<QCPItemStraightLine *>(chart->item(line))->pen().color();
    };
    EXPECT_EQ(chart->style(), CandleChart::Line);
    EXPECT_EQ(colour(CandleChart::LMassimo), QColor(1, 2, 3));
    EXPECT_EQ(colour(CandleChart::LMinimo), QColor(4, 5, 6));

    save(CandleChart::CandleBar, StoredFromColor(QColor(7, 8, 9)), StoredFromColor(QColor(10, 11, 12)));
    // Typing a threshold redraws only that line, which takes the newly saved colour, while the
    // chart keeps the style it was loaded with.
    view->DBMaxGua()->setText(QStringLiteral("30"));
    EXPECT_EQ(colour(CandleChart::LMassimo), QColor(7, 8, 9));
    EXPECT_EQ(chart->style(), CandleChart::Line) << "the chart's style waits for a reload";
    // Switching to tab 3 reloads the period, which applies the saved style and recolours the other
    // line too.
    f.window->findChild<QTabBar *>(QStringLiteral("TCMain"))->setCurrentIndex(3);
    EXPECT_EQ(chart->style(), CandleChart::CandleBar);
    EXPECT_EQ(colour(CandleChart::LMinimo), QColor(10, 11, 12));
}

TEST(TQuoteView, HidingVolumesGivesThePricePaneTheFullHeight)
{
    Fixture f;
    f.addQuotes(13, {{10, 11, 9, 10}, {11, 21, 10, 20}});
    f.open();
    f.window->show();
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    CandleChart *chart = f.window->quoteView()->chart();
    // Replot is needed so the pane rectangles reflect the current layout before they are measured.
    chart->replot();
    const int withVolumes = chart->pricePaneRect().height();
    EXPECT_GT(chart->volumePaneRect().height(), 0);
    f.window->quoteView()->CBShowVolumi()->setChecked(false);
    chart->replot();
    // The price pane must grow by more than 30 % once the volume pane is gone, not just by a
    // margin.
    EXPECT_GT(chart->pricePaneRect().height(), withVolumes * 1.3);
    EXPECT_TRUE(chart->volumePaneRect().isEmpty());
}

TEST(TQuoteView, AQuoteFileThatCannotBeOpenedIsReportedAndTheTreeKeepsItsSelection)
{
    Fixture f;
    // 1200 bytes of text that cannot be opened as a quote file.
    WriteFile(f.root.file(QStringLiteral("Quotazioni/Italia/14.tvr")), QByteArray("junk").repeated(300));
    f.open();
    DialogScript script;
    QTreeWidgetItem *eni = f.stockItem(QStringLiteral("ENI"));
    f.window->tree()->setCurrentItem(eni);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages.first().contains(QStringLiteral("14.tvr")));
    // The failure is reported once, naming the file, and the tree does not move its selection away
    // from ENI.
    EXPECT_EQ(f.window->tree()->currentItem(), eni);
}

// Each way of leaving the typed threshold must post it before it happens: a tab click, an
// unrelated command, or closing the window.
TEST(TQuoteView, AThresholdTypedIsWrittenBeforeATabChangeACommandOrTheClose)
{
    enum class Then { TabClick, Command, Close };
    for (const Then then : {Then::TabClick, Then::Command, Then::Close}) {
        // A fresh Fixture each round, so one round's write cannot satisfy the next round's check.
        Fixture f;
        f.open();
        f.window->show();
        f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
        TQuoteView *view = f.window->quoteView();
        DialogScript script;
        view->DBEdit1()->setFocus();
        // Selecting the whole text first means the typed 22 replaces the old value instead of
        // adding to it.
        view->DBEdit1()->selectAll();
        QTest::keyClicks(view->DBEdit1(), QStringLiteral("22"));
        switch (then) {
        case Then::TabClick: {
            // a click on a tab takes no focus from the edit
            auto *tabs = view->findChild<QTabBar *>(QStringLiteral("TCMain"));
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            EXPECT_EQ(view->tab(), 1);
            break;
        }
        case Then::Command:
            // A command run while the edit still has focus.
            f.window->action(QStringLiteral("AInfoProgramma"))->trigger();
            break;
        case Then::Close:
            f.window->close();
            break;
        }
        EXPECT_EQ(f.m.progetto->PortafoglioById(view->holding()->id)->Minimo, 22) << int(then);
        EXPECT_EQ(view->DBEdit1()->text(), QStringLiteral("22")) << int(then);
        // After each way out, the stored Minimo, the edit's text and the LMin line all agree on
        // 22.
        EXPECT_EQ(view->chart()->alertLine(CandleChart::LMin), 22.0) << int(then);
    }
}

TEST(TQuoteView, EachStockGetsTheAxesOfItsOwnCandlesAndLines)
{
    Fixture f;
    PortafoglioRow enel;
    for (const PortafoglioRow &row : f.m.progetto->Portafoglio()) {
        if (row.id_Azione == 13)
            enel = row;
    }
    // ENEL gets a price alert of 19.5 and a gain threshold of 50 %, so with the purchase at 50 its
    // gain line is at 75, well above its candles of 20 to 23.
    enel.Minimo = 19.5;
    enel.Massimo = 26;
    enel.MaxGua = 50;
    f.m.progetto->UpdatePortafoglio(enel);
    QList<std::array<double, 4>> enelDays, stellantisDays;
    for (int i = 0; i < 60; ++i) {
        enelDays.append({21, 23, 20, 22});
        // STELLANTIS's highs are all 258 and its lows all 155, while its close climbs evenly from
        // 155 to 258 over the 60 days.
        stellantisDays.append({155, 258, 155, 155 + i * (258.0 - 155) / 59});
    }
    f.addQuotes(13, enelDays);
    f.addQuotes(34, stellantisDays);
    // ENI has a quote file without rows
    f.addQuotes(14, {});
    f.open();
    f.window->show();
    TQuoteView *view = f.window->quoteView();
    CandleChart *chart = view->chart();

    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    EXPECT_LE(chart->priceRange().lower, 19.5);
    EXPECT_GE(chart->priceRange().upper, 75) << "the gain line of a holding bought at 50";
    // ENEL is left scrolled to the bottom with its last row current, so the next stock must reset
    // both.
    view->grid()->scrollToBottom();
    view->grid()->setCurrentIndex(view->model()->index(59, 0));

    // no line of ENEL's stretches STELLANTIS's axis: 155 to 258 zoomed out by a quarter
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("STELLANTIS")));
    EXPECT_FALSE(chart->alertLine(CandleChart::LMin));
    EXPECT_FALSE(chart->alertLine(CandleChart::LMax));
    // 155 to 258 is 103 wide; a quarter of that on each side gives 129.25 to 283.75, and no ENEL
    // line may widen it.
    EXPECT_NEAR(chart->priceRange().lower, 155 - 0.25 * 103, 1e-6);
    EXPECT_NEAR(chart->priceRange().upper, 258 + 0.25 * 103, 1e-6);
    // the newest row at the top, and current
    EXPECT_EQ(view->grid()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(view->grid()->currentIndex().row(), 0);

    // an empty file shows an empty chart: no dates, no prices, nothing of the stock before
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENI")));
    // ENI's file has no rows: no candles and no labelled axis. An upper price below 155 shows that
    // nothing of STELLANTIS's range is left.
    EXPECT_EQ(chart->candleCount(), 0);
    for (QCPAxis *axis : chart->axisRects().first()->axes())
        EXPECT_FALSE(axis->visible() && axis->tickLabels()) << "an axis with labels";
    EXPECT_LT(chart->priceRange().upper, 155);
}

TEST(CandleChart, ADateAxisZoomedToAFewDaysLabelsEachDayOnce)
{
    DayTicker ticker;
    ticker.setDateTimeFormat(QStringLiteral("dd/MM/yy"));
    ticker.setDateTimeSpec(Qt::UTC);
    // For spans of 1, 2, 3 and 10 days, a date-only format would repeat a label if the ticker put
    // more than one tick within a day.
    for (const int days : {1, 2, 3, 10}) {
        const double from = CandleChart::keyOf(QDate(2026, 12, 9));
        QVector<double> ticks;
        QVector<QString> labels;
        // The tick count of 6 is only a hint; what is checked is that the labels are distinct.
        ticker.generate(QCPRange(from, from + days * 86400.0), QLocale::c(), QLatin1Char('g'), 6,
                        ticks, nullptr, &labels);
        const QSet<QString> distinct(labels.begin(), labels.end());
        EXPECT_EQ(distinct.size(), labels.size()) << days << " days: " << QStringList(labels.begin(), labels.end()).join(QLatin1Char(' ')).toStdString();
    }
}

TEST(TLAzioni, ASelectedNodeReadsInTheHighlightColoursANarrowTreeScrollsAndReadersGetPlainText)
{
    TLAzioni tree;
    tree.fill({{QStringLiteral("USA"),
                {{QStringLiteral("DOW JONES INDUSTRIAL AVERAGE"), {{QStringLiteral("AT&T"), 7, -2.5, true}}}}}},
              32768, 255);
    // Country, then index, then stock, each the first child of the node above.
    const QModelIndex stock = tree.model()->index(0, 0, tree.model()->index(0, 0, tree.model()->index(0, 0)));

    // the falling colour (255 is pure red) is drawn only while the node is not selected
    const auto redPixels = [&](bool selected) {
        QImage image(240, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = tree.font();
        // A dark blue highlight with white text, so a selected node contains no pixel that counts
        // as red.
        option.palette.setColor(QPalette::Highlight, QColor(0, 0, 160));
        option.palette.setColor(QPalette::HighlightedText, Qt::white);
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        tree.itemDelegate()->paint(&painter, option, stock);
        painter.end();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as red when its red channel is strong and its green and blue are
                // weak, which is how the falling colour 255 is drawn.
                count += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        return count;
    };
    EXPECT_GT(redPixels(false), 0);
    EXPECT_EQ(redPixels(true), 0);

    const QString plain = QStringLiteral("AT&T ") + QLocale().toString(-2.5);
    // Readers get the caption without markup: the name, one space and the change in the current
    // locale.
    EXPECT_EQ(stock.data(Qt::AccessibleTextRole).toString(), plain);
    EXPECT_EQ(tree.model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("USA"));

    tree.resize(90, 200);
    tree.show();
    QCoreApplication::processEvents();
    // At 90 pixels wide, the long index name must make the tree scroll horizontally.
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0) << "the long index name is scrolled to, not cut";
}

TEST(TQuoteView, AtTheDesignSizeTheWholeGridRowAndTheVolumeTitleShow)
{
    Fixture f;
    QList<std::array<double, 4>> days;
    for (int i = 0; i < 40; ++i)
        days.append({234.5, 250.25, 200.125, 240.0625});
    f.addQuotes(13, days);
    f.open();
    f.window->resize(1036, 600);
    f.window->show();
    // FormCreate after LoadLanguage puts the Italian headers in place before the columns are
    // measured.
    LoadLanguage(QStringLiteral("Italiano"));
    f.window->FormCreate();
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    QCoreApplication::processEvents();
    TQuoteView *view = f.window->quoteView();
    view->chart()->replot();

    int columns = 0;
    for (int c = QuoteTableModel::Data; c <= QuoteTableModel::Volume; ++c) {
        const int width = view->grid()->columnWidth(c);
        const QString title = view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QFont bold = view->grid()->horizontalHeader()->font();
        bold.setBold(true);
        // Each column from Data to Volume must be at least as wide as its title in the header's
        // font made bold.
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title)) << title.toStdString() << " is cut";
        columns += width;
    }
    // The columns together must fit the grid's viewport beside the holding panel, with no
    // horizontal scrolling.
    EXPECT_LE(columns, view->grid()->viewport()->width()) << "every column beside the holding panel";
    // The volume pane must be tall enough for its title.
    EXPECT_LE(view->chart()->volumeTitleWidth(), view->chart()->volumePaneRect().height());
}

// A day of every month, some of whose names are wider than December's, in fonts of different
// shapes: each date shows whole, in the order the holding panel writes its purchase date.
TEST(TQuoteView, EveryDateOfTheGridShowsWholeInTheHoldingPanelsOrder)
{
    for (const char *family : {"DejaVu Sans", "DejaVu Serif", "Lato", "C059", "Nimbus Roman"}) {
        SCOPED_TRACE(family);
        Fixture f;
        for (int month = 1; month <= 12; ++month)
            f.addQuotes(13, {{234.5, 250.25, 200.125, 240.0625}},
                        QDate(2025, month, 30 - month % 3));
        f.open();
        f.window->show();
        LoadLanguage(QStringLiteral("English"));
        TQuoteView *view = f.window->quoteView();
        QTableView *grid = view->grid();
        // the font first: start-up may select the stock already
        grid->setFont(QFont(QString::fromLatin1(family), 10));
        f.window->FormCreate();
        f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
        QCoreApplication::processEvents();
        // the room a cell leaves its text, as the item view draws it
        const int margins
            = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        const int room = grid->columnWidth(QuoteTableModel::Data) - margins;
        ASSERT_EQ(view->model()->rowCount(), 12);
        for (int r = 0; r < 12; ++r) {
            const QString text = view->model()->index(r, QuoteTableModel::Data).data().toString();
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text), room)
                << text.toStdString() << " is cut";
        }
        const QLocale locale;
        // The newest row's date must be written in the locale's short format, the same format the
        // holding panel uses.
        EXPECT_EQ(view->model()->index(0, QuoteTableModel::Data).data().toString(),
                  locale.toString(view->model()->rows().first().Data, QLocale::ShortFormat));
        EXPECT_EQ(view->DBDataAcquisto()->text(),
                  locale.toString(QDate(2024, 2, 1), QLocale::ShortFormat));
    }
}

TEST(FillStockTree, ACountryWrittenWithSpacesIsTheSameCountry)
{
    Fixture f;
    // After trimming and case folding, the spaced " italia " must join the existing ITALIA root
    // instead of making a fifth one.
    f.setCountry(14, QStringLiteral(" italia "));
    f.addQuotes(14, { { 10, 11, 9, 10 }, { 11, 21, 10, 20 } });
    f.open();
    QStringList roots;
    for (int i = 0; i < f.window->tree()->topLevelItemCount(); ++i)
        roots << TLAzioni::captionOf(f.window->tree()->topLevelItem(i));
    EXPECT_EQ(roots,
        (QStringList { QStringLiteral("FRANCE"), QStringLiteral("GERMANY"),
            QStringLiteral("ITALIA"), QStringLiteral("USA") }));

    // the stock finds its holding and its quotes under the one root
    QTreeWidgetItem *eni = f.stockItem(QStringLiteral("ENI"));
    ASSERT_TRUE(eni);
    EXPECT_EQ(TLAzioni::countryOf(eni), QStringLiteral("ITALIA"));
    f.window->tree()->setCurrentItem(eni);
    TQuoteView *view = f.window->quoteView();
    ASSERT_TRUE(view->holding());
    // Through the merged root, ENI must still find its holding and its two quote rows.
    EXPECT_EQ(view->holding()->id_Azione, 14);
    EXPECT_EQ(view->model()->rowCount(), 2);
}

TEST(FillStockTree, ARegistryInUseOrDamagedEndsTheRebuildWithOneMessageAndTheTreeKeepsItsItems)
{
    for (const bool damaged : { false, true }) {
        Fixture f;
        f.open();
        f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
        const QStringList before = f.captions();
        // More than ten captions, so the comparison afterwards covers a real tree.
        ASSERT_GT(before.size(), 10);

        // Held only in the in-use round and released when the round ends; in the damaged round,
        // the archive file is overwritten instead.
        std::optional<FileHold> other;
        if (damaged)
            WriteFile(ArchivioPath(), QByteArray("junk").repeated(300));
        else
            other.emplace(ArchivioPath());
        // Counts how often the archive database meets the lock during the rebuild.
        LockEncounters encounters(f.m.archivio->database());
        DialogScript script; // the settings dialog is cancelled, which rebuilds the tree
        f.window->AImpostazioniExecute();

        ASSERT_EQ(script.messages.size(), 1) << damaged;
        if (damaged)
            EXPECT_TRUE(script.messages.first().startsWith(ArchivioPath() + QStringLiteral(": ")));
        else
            EXPECT_EQ(script.messages.first(), ArchivioPath() + QStringLiteral(": ") + Str(20));
        // When the archive is in use, the rebuild tries once and then stops, instead of trying
        // once per portfolio row. When the archive is damaged, the lock is never met.
        EXPECT_EQ(encounters.count(), damaged ? 0 : 1) << "one try, not one per portfolio row";
        // A failed rebuild leaves every caption and the ENEL selection as they were.
        EXPECT_EQ(f.captions(), before) << damaged;
        EXPECT_EQ(f.window->tree()->currentItem(), f.stockItem(QStringLiteral("ENEL")));
    }
}

TEST(TPrincipale, ADamagedQuoteFileMetByTheDownloadIsReportedOnce)
{
    Fixture f;
    // The same path that QuoteFilePath gives the download, so both report the same file.
    const QString damaged = QuoteFilePath(QStringLiteral("Italia"), 14);
    WriteFile(damaged, QByteArray("junk").repeated(300));
    f.open();
    DialogScript script;
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENI")));
    ASSERT_EQ(script.messages.size(), 1);
    const QString error = script.messages.first();
    EXPECT_TRUE(error.startsWith(damaged + QStringLiteral(": "))) << error.toStdString();

    script.messages.clear();
    // no service: every request fails at once, which the download only reports in its log
    f.window->downloads().setContextFactory([&f] {
        DownloadContext ctx(*f.m.progetto, *f.m.archivio, *f.m.quotazioni, *f.window,
            [] { return std::make_unique<NullProgress>(); });
        // With both base URLs empty, every request fails at once, so the only message possible is
        // the one about the damaged file.
        ctx.historyBaseUrl.clear();
        ctx.quotesBaseUrl.clear();
        return ctx;
    });
    f.window->action(QStringLiteral("AScaricaQuotazioni"))->trigger();
    // The run must report the damaged file exactly once, with the same text as when the file was
    // selected.
    EXPECT_EQ(script.messages, QStringList { error });
}

TEST(CandleChart, ADayIsKeyedByItsMidnightInUtc)
{
    // Days before 1970 and after 19 January 2038 check that the key neither wraps nor shifts away
    // from UTC midnight.
    for (const QDate day :
         {QDate(2024, 3, 4), QDate(1966, 1, 3), QDate(1970, 1, 1), QDate(2038, 1, 20)}) {
        const QDateTime midnight(day, QTime(0, 0), Qt::UTC);
        EXPECT_EQ(CandleChart::keyOf(day), double(midnight.toSecsSinceEpoch()))
            << day.toString(Qt::ISODate).toStdString();
    }
}

TEST(TQuoteView, EachReloadDrawsTheChartOnceAndSwitchingStocksLeavesItsObjectsAsTheyWere)
{
    Fixture f;
    const QList<std::array<double, 4>> days(60, {21, 23, 20, 22});
    f.addQuotes(13, days);
    f.addQuotes(34, days);
    f.open();
    f.window->show();
    TQuoteView *view = f.window->quoteView();
    CandleChart *chart = view->chart();
    auto select = [&f](const char *name) {
        f.window->tree()->setCurrentItem(f.stockItem(QString::fromLatin1(name)));
    };
    select("STELLANTIS");
    // Pending events are flushed before counting, so the replots of the first selection do not
    // count.
    QApplication::processEvents();

    int replots = 0;
    QObject::connect(chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    auto *tabs = view->findChild<QTabBar *>(QStringLiteral("TCMain"));
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"a stock selected", [&] { select("ENEL"); }},
        {"a tab clicked",
         [&] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center()); }},
        {"a zoom button", [&] { view->zoomIn(); }},
        {"a threshold typed", [&] { QTest::keyClicks(view->DBEdit2(), QStringLiteral("5")); }},
    };
    // After each step, its events are flushed and exactly one replot is expected.
    for (const auto &[what, step] : steps) {
        replots = 0;
        step();
        QApplication::processEvents();
        EXPECT_EQ(replots, 1) << what;
    }
    ASSERT_EQ(view->tab(), 3);

    // Plottables, items, layers and child objects of the view. If switching stocks created or
    // leaked objects, these counts would grow.
    auto census = [&] {
        const qsizetype objects = view->findChildren<QObject *>().size();
        return std::array<qsizetype, 4>{chart->plottableCount(), chart->itemCount(),
                                        chart->layerCount(), objects};
    };
    const auto before = census();
    for (int i = 0; i < 10; ++i) {
        // Ten switches between two stocks, each one back on tab 3.
        select(i % 2 ? "ENEL" : "STELLANTIS");
        tabs->setCurrentIndex(3);
        QApplication::processEvents();
    }
    EXPECT_EQ(census(), before);
    EXPECT_EQ(chart->candleCount(), 60);
}

TEST(TQuoteView, TheGridButtonsAddAFirstDayToAnEmptyViewAndDeleteIt)
{
    Fixture f;
    f.addQuotes(14, {});
    f.open();
    f.window->show();
    TQuoteView *view = f.window->quoteView();
    auto *add = view->findChild<QPushButton *>(QStringLiteral("BBAggiungi"));
    auto *del = view->findChild<QPushButton *>(QStringLiteral("BBCancella"));
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENI")));
    ASSERT_EQ(view->model()->rowCount(), 0);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(del->isEnabled()) << "no row to delete";

    DialogScript script;
    // Three days back, so the date is valid and lies in the past.
    const QDate day = QDate::currentDate().addDays(-3);
    script.onModal = [&](QDialog &d) {
        auto &dialog = dynamic_cast<TNewQuotazione &>(d);
        const double values[] = {12.5, 12, 12.1, 12.4, 1000};
        for (int i = 0; i < 5; ++i)
            dialog.edit(i)->setText(UserNumberText(values[i]));
        dialog.date()->setDate(day);
        dialog.BitBtn1Click();
        return dialog.result();
    };
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(script.modalTitles, QStringList{Str(234)});
    // The added row reloads the view, which then shows a single day for stock 14 in Italia, marked
    // Imposto.
    ASSERT_EQ(view->model()->rowCount(), 1) << "the view is reloaded";
    const QuoteRow row = view->model()->rows().first();
    EXPECT_EQ(row.Data, day);
    EXPECT_EQ(row.id_azione, 14);
    EXPECT_EQ(row.Nazione.toLower(), QStringLiteral("italia"));
    EXPECT_TRUE(row.Imposto);
    EXPECT_TRUE(del->isEnabled());

    // Confirms the delete question so the row is removed from the grid and from the file.
    script.answer = QMessageBox::Yes;
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(script.messages, QStringList{Str(233)});
    EXPECT_EQ(view->model()->rowCount(), 0);
    EXPECT_TRUE(f.m.quotazioni->Valute().isEmpty());
}

TEST(TQuoteView, ADoubleClickOnARowEditsItAndTheGridShowsTheNewValue)
{
    Fixture f;
    f.addQuotes(13, {{10, 11, 9, 10}, {11, 21, 10, 20}});
    f.open();
    f.window->show();
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    TQuoteView *view = f.window->quoteView();
    DialogScript script;
    script.onModal = [](QDialog &d) {
        auto &dialog = dynamic_cast<TModificaValori &>(d);
        EXPECT_FALSE(dialog.date()->isEnabled());
        // The fourth field is the close; after OK, the grid's first row reads back a Chiusura of
        // 19.5. The date field is disabled because the day cannot change.
        dialog.edit(3)->selectAll();
        QTest::keyClicks(dialog.edit(3), QLocale().toString(19.5));
        dialog.BitBtn1Click();
        return dialog.result();
    };
    QTableView *grid = view->grid();
    const QRect cell = grid->visualRect(view->model()->index(0, QuoteTableModel::ChiusuraSplit));
    // the view opens the editor only on the row the first click pressed
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The first click makes the row current, and the double click on it opens the editor.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(script.modalTitles, QStringList{Str(228)});
    ASSERT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->model()->rows().first().Chiusura, 19.5);
    EXPECT_TRUE(view->model()->rows().first().Imposto);
}

TEST(TQuoteView, ASplitOfMinusFiftyHalvesTheGridAndTheCandlesOfTheEarlierDays)
{
    Fixture f;
    f.addQuotes(13, {{10, 11, 9, 10}, {11, 21, 10, 20}, {20, 22, 18, 20}});
    f.open();
    f.selectFirstCountry();
    f.window->show();
    QAction *split = f.window->action(QStringLiteral("AImponiSplit"));
    EXPECT_FALSE(split->isEnabled()) << "a country is selected";
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    ASSERT_TRUE(split->isEnabled());
    TQuoteView *view = f.window->quoteView();

    DialogScript script;
    script.onModal = [](QDialog &d) {
        auto &list = dynamic_cast<TImpostaSplit &>(d);
        list.show();
        list.AAggiungiSplit()->trigger();
        list.model()->setData(list.model()->index(0, SplitListModel::Data), QDate(2024, 3, 6));
        // typed in the grid: a split that would zero every earlier price is refused
        QTableView *grid = list.grid();
        grid->setCurrentIndex(list.model()->index(0, SplitListModel::Split));
        const auto type = [grid](double value) {
            // Editors closed earlier are deleted first, so findChild returns only the one just
            // opened.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // closed editors
            grid->edit(grid->currentIndex());
            auto *editor = grid->viewport()->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(editor);
            editor->setText(QLocale().toString(value));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        // −100 is refused with one message; −50 is then accepted.
        type(-100);
        type(-50);
        list.BBOKClick();
        return list.result();
    };
    split->trigger();
    EXPECT_EQ(script.modalTitles, QStringList{Str(185)});
    EXPECT_EQ(script.messages, QStringList{Str(134)});
    const QList<QuoteRow> rows = view->model()->rows();
    ASSERT_EQ(rows.size(), 3);
    // The 6 March close of 20 stays. Going back in time, the 5 March close of 20 becomes 10, the 4
    // March close of 10 becomes 5, and its high of 11 becomes 5.5.
    EXPECT_EQ(rows[0].ChiusuraSplit(), 20) << "the split day keeps its prices";
    EXPECT_EQ(rows[1].ChiusuraSplit(), 10);
    EXPECT_EQ(rows[2].ChiusuraSplit(), 5);
    EXPECT_EQ(view->model()->data(view->model()->index(2, QuoteTableModel::MassimoSplit)).toString(),
              QLocale().toString(5.5));
    // After the split the lowest low is 9 halved, 4.5, and the highest high is 22 on the split
    // day. Widening 4.5 to 22 by a quarter of 17.5 on each side puts the lower end at 0.125.
    EXPECT_NEAR(view->chart()->priceRange().lower, 4.5 - 0.25 * (22 - 4.5), 1e-6)
        << "the candles of the earlier days halve too";
}

TEST(TPrincipale, ApriGraficoOpensWindowsOfTheirOwnThatOutliveTheSelection)
{
    Fixture f;
    f.addQuotes(13, {{10, 11, 9, 10}, {0, 12, 9, 11}, {11, 21, 10, 20}});
    f.open();
    f.selectFirstCountry();
    QAction *apri = f.window->action(QStringLiteral("AApriGrafico"));
    EXPECT_FALSE(apri->isEnabled()) << "a country is selected";
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    ASSERT_TRUE(apri->isEnabled());

    const auto windows = [] {
        QList<TGrafici *> open;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *g = qobject_cast<TGrafici *>(w); g && g->isVisible())
                open << g;
        }
        return open;
    };
    apri->trigger();
    // Two uses of the command are expected to open two separate windows, each with the two candles
    // that have an open.
    apri->trigger();
    const QList<TGrafici *> opened = windows();
    ASSERT_EQ(opened.size(), 2) << "each use opens a window of its own";
    EXPECT_EQ(opened[0]->windowTitle(), QStringLiteral("ENEL"));
    EXPECT_EQ(opened[0]->chart()->candleCount(), 2);

    // the main window moves on; the windows keep their own connection to the file
    f.window->tree()->setCurrentItem(f.window->tree()->topLevelItem(0));
    EXPECT_FALSE(apri->isEnabled());
    // Selecting a country closes the main window's quote file. The chart window can still reload,
    // so it must have its own connection to the file.
    EXPECT_FALSE(f.m.quotazioni->isOpen());
    opened[0]->LoadChart(QStringLiteral("ENEL"));
    EXPECT_EQ(opened[0]->chart()->candleCount(), 2);
    for (TGrafici *g : opened)
        g->close();
    // The closed windows are deleted now, so none is left for later tests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TPrincipale, BuyAndSellFollowTheSelectedHoldingAndRebuildItsCaption)
{
    Fixture f;
    const QDate today = QDate::currentDate();
    // Two days ending four days ago, so the latest close is 20 and today has no quote.
    f.addQuotes(15, {{10, 11, 9, 10}, {11, 21, 10, 20}}, today.addDays(-5));
    f.open();
    f.selectFirstCountry();
    f.window->show();
    QAction *buy = f.window->action(QStringLiteral("AAcquistare"));
    QAction *sell = f.window->action(QStringLiteral("AVendere"));
    TQuoteView *view = f.window->quoteView();
    EXPECT_FALSE(buy->isEnabled() || sell->isEnabled()) << "a country is selected";

    // enabled for the selected stock: buy while only followed, sell while held; the purchase
    // fields and thresholds of the panel only while held, the price alerts always
    struct Case { const char *stock; bool held; };
    // ENEL is held and FERRARI is only followed; the loop leaves FERRARI selected for the purchase
    // that follows.
    for (const Case &c : {Case{"ENEL", true}, Case{"FERRARI", false}}) {
        f.window->tree()->setCurrentItem(f.stockItem(QString::fromLatin1(c.stock)));
        EXPECT_EQ(buy->isEnabled(), !c.held) << c.stock;
        EXPECT_EQ(sell->isEnabled(), c.held) << c.stock;
        for (QWidget *w : std::initializer_list<QWidget *>{view->DBMaxPerd(), view->DBMaxGua(), view->DBStop(),
                                                           view->DBDataAcquisto()})
            EXPECT_EQ(w->isEnabled(), c.held) << c.stock;
        EXPECT_TRUE(view->DBEdit1()->isEnabled() && view->DBEdit2()->isEnabled()) << c.stock;
    }
    QTreeWidgetItem *ferrari = f.window->tree()->currentItem();
    EXPECT_FALSE(ferrari->text(0).contains(QStringLiteral("<b>")));
    const double cashBefore = f.m.progetto->CashBalance();

    DialogScript script;
    script.onModal = [](QDialog &d) {
        auto &dialog = dynamic_cast<TAcquisti &>(d);
        dialog.EQuantita()->setText(QStringLiteral("100"));
        dialog.BitBtn1Click();
        return dialog.result();
    };
    buy->trigger();
    EXPECT_TRUE(ferrari->text(0).contains(QStringLiteral("<b>FERRARI")));
    EXPECT_FALSE(buy->isEnabled());
    EXPECT_TRUE(sell->isEnabled());
    EXPECT_TRUE(view->DBMaxPerd()->isEnabled());
    ASSERT_TRUE(view->holding() && view->holding()->Acquistate);
    EXPECT_EQ(view->holding()->ValutaAcquisto, 20) << "today has no quote: the latest close";
    // 100 shares at the latest close of 20 take 2000 from the cash. The default thresholds then
    // put the gain line at 24 (20 + 20 %) and the loss line at 18 (20 − 10 %).
    EXPECT_EQ(f.m.progetto->CashBalance(), cashBefore - 2000);
    EXPECT_EQ(view->chart()->alertLine(CandleChart::LMassimo), 24.0) << "the settings' maximum gain of 20 %";
    EXPECT_EQ(view->chart()->alertLine(CandleChart::LMinimo), 18.0);

    script.onModal = [](QDialog &d) {
        auto &dialog = dynamic_cast<TVendite &>(d);
        dialog.EValuta()->setText(QLocale().toString(25));
        dialog.BitBtn1Click();
        return dialog.result();
    };
    sell->trigger();
    EXPECT_FALSE(ferrari->text(0).contains(QStringLiteral("<b>")));
    EXPECT_TRUE(buy->isEnabled());
    EXPECT_FALSE(sell->isEnabled());
    EXPECT_FALSE(view->DBMaxPerd()->isEnabled());
    EXPECT_FALSE(view->chart()->alertLine(CandleChart::LMassimo));
    // Selling the 100 shares at 25 brings in 2500, so the cash ends 500 above where it started.
    EXPECT_EQ(f.m.progetto->CashBalance(), cashBefore + 500);
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST(FillStockTree, EveryCommandThatRebuildsTheTreeKeepsTheStockItsPeriodAndGridRow)
{
    Fixture f;
    QList<std::array<double, 4>> month;
    for (int i = 0; i < 40; ++i)
        month.append({10.0 + i, 11.0 + i, 9.0 + i, 10.5 + i});
    f.addQuotes(13, month);
    f.open();
    f.window->show();
    TQuoteView *view = f.window->quoteView();
    auto *tabs = view->findChild<QTabBar *>(QStringLiteral("TCMain"));

    DialogScript script;
    struct Case
    {
        const char *command;
        std::function<int(QDialog &)> answer;
    };
    const auto reject = [](QDialog &) { return int(QDialog::Rejected); };
    // the picker keeps the portfolio as it is: Italy chosen, the preselection accepted
    const auto pickAsBefore = [](QDialog &d) {
        if (auto *chooser = qobject_cast<TSceltaNazioni *>(&d))
            chooser->setChecked(QStringLiteral("Italia"), true);
        return int(QDialog::Accepted);
    };
    // An empty command calls FillStockTree directly, in the same way as the end of a download.
    const Case cases[] = {{"", reject}, // what a download or a timed download runs when it ends
                          {"AGestEcon", reject},
                          {"AMostraElencoAzioni", reject},
                          {"AImpostazioni", reject},
                          {"ApriElencoCompleto", pickAsBefore}};
    for (const Case &c : cases) {
        f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
        tabs->setCurrentIndex(1); // the month
        // The month tab shows 31 of the 40 consecutive days.
        ASSERT_EQ(view->model()->rowCount(), 31);
        view->grid()->setCurrentIndex(view->model()->index(20, QuoteTableModel::Data));
        // The current row and the scroll position are set apart from each other, so the test can
        // check that a rebuild restores both.
        view->grid()->verticalScrollBar()->setValue(9);
        const QDate day = view->currentRow()->Data;
        const int scroll = view->grid()->verticalScrollBar()->value();

        script.onModal = c.answer;
        if (*c.command)
            f.window->action(QString::fromLatin1(c.command))->trigger();
        else
            f.window->FillStockTree();

        QTreeWidgetItem *item = f.window->tree()->currentItem();
        EXPECT_TRUE(item && TLAzioni::stockIdOf(item) == 13) << c.command;
        EXPECT_TRUE(item && TLAzioni::captionOf(item).contains(QStringLiteral("ENEL"))) << c.command;
        EXPECT_TRUE(f.m.quotazioni->isOpen()) << c.command;
        EXPECT_EQ(view->tab(), 1) << c.command;
        EXPECT_EQ(view->model()->rowCount(), 31) << c.command;
        ASSERT_TRUE(view->currentRow()) << c.command;
        EXPECT_EQ(view->currentRow()->Data, day) << c.command;
        EXPECT_EQ(view->grid()->verticalScrollBar()->value(), scroll) << c.command;
    }
}

TEST(FillStockTree, AStockGoneFromThePortfolioLeavesItsCountrySelectedAndACountryGoneTheFirstNode)
{
    Fixture f;
    f.open();
    f.window->tree()->setCurrentItem(f.stockItem(QStringLiteral("ENEL")));
    const auto dropRows = [&f](const std::function<bool(const PortafoglioRow &)> &which) {
        for (const PortafoglioRow &row : f.m.progetto->Portafoglio()) {
            if (which(row))
                f.m.progetto->DeletePortafoglio(row.id);
        }
    };
    // Only the ENEL row is removed, so its country root stays and becomes the selection.
    dropRows([](const PortafoglioRow &r) { return r.id_Azione == 13 && r.Nazione == QStringLiteral("Italia"); });
    f.window->FillStockTree();
    QTreeWidgetItem *item = f.window->tree()->currentItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_EQ(TLAzioni::captionOf(item), QStringLiteral("ITALIA"));

    // With every Italia row gone, the root disappears and the first top-level node becomes
    // current.
    dropRows([](const PortafoglioRow &r) { return r.Nazione == QStringLiteral("Italia"); });
    f.window->FillStockTree();
    EXPECT_EQ(f.window->tree()->currentItem(), f.window->tree()->topLevelItem(0));
}

TEST(TQuoteView, TheHoldingPanelButtonsAreNamedByTheirCommands)
{
    Fixture f;
    f.open();
    f.window->show();
    QStringList names;
    for (QToolButton *b : f.window->quoteView()->findChildren<QToolButton *>()) {
        // Only tool buttons that carry an action and sit directly in the holding panel are
        // collected.
        if (b->defaultAction() && b->parentWidget()->objectName() == QStringLiteral("GBImpostazioni")) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(b);
            names << (face ? face->text(QAccessible::Name) : QString());
        }
    }
    // Each button's accessible name must be the plain text of its command, in the order that
    // findChildren returns the buttons.
    EXPECT_EQ(names, (QStringList{StrPlain(26), StrPlain(27), StrPlain(184)}));
}
