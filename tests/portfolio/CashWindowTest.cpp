/*
 * Tests the cash window (TGestEcon) on the Demo portfolio: its cash, market-value and total
 * labels, the funds dialog, the held-stocks grid, the gain chart, the pie, the statistics tab and
 * the chart buttons. Each test calls open() to install the Demo files under the TestRoot folder
 * and open portfolio 1.por. It then builds one or more windows over the same TProgetto and
 * TArchivio. The DialogScript fixture answers every modal dialog the window opens through its
 * onModal callback and records the titles and messages shown. Expected figures are traced by hand
 * from the Demo numbers given above the fixture.
 */
#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "DialogScript.h"
#include "FGraficoAndamentoAzioni.h"
#include "FGraficoStorico.h"
#include "FAggiungiFondi.h"
#include "FGestEcon.h"
#include "GainChart.h"
#include "HeldStocksModel.h"
#include "PieChart.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StockColors.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The two locales give opposite separators, as the expected strings show: English groups with a
// comma and uses a point for decimals ("4,622.80"), Italian the reverse ("4.622,80").
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kItalian(QLocale::Italian, QLocale::Italy);

// The Demo portfolio: APPLE (USA 5) held, 200 shares at 26.886, cash 4622.8; with its history
// the last close of APPLE is 31.075, so the market value is 6215.
struct CashWindow : ::testing::Test
{
    TestRoot root;
    TProgetto progetto;
    std::unique_ptr<TArchivio> archivio;
    // Set onModal before the call that opens a dialog; it stays set for later dialogs until it is
    // replaced, and modalTitles, messages and answer are read or set by the tests below.
    DialogScript script;

    // Installs the files first, then opens the portfolio, then creates the archive; without the
    // history the last close of 31.075 the comments rely on is not there.
    void open(bool history = true)
    {
        root.installDemo();
        if (history)
            root.installDemoHistory();
        progetto.OpenPortfolio(QStringLiteral("1.por"));
        archivio = std::make_unique<TArchivio>();
    }

    // Dereferences archivio, so open() must run first; each call builds a new window that reads
    // the portfolio again, so a second window shows what the first one stored.
    std::unique_ptr<TGestEcon> window(const QLocale &locale = kEnglish)
    {
        return std::make_unique<TGestEcon>(progetto, *archivio, nullptr, locale);
    }

    // Runs against the open portfolio's database, so it too needs open() first; changes made here
    // are seen by the next window built.
    void sql(const QString &statement, const QVariantList &values = {})
    {
        RunSql(progetto.database(), statement, values);
    }

    // MICROSOFT (USA 19, last close 58.896) held as well, bought later at a loss
    void holdMicrosoft()
    {
        // Ten shares at 70 against a last close of 58.896 gives 10 x (58.896 - 70) = -111.04, a
        // loss, and a market value of 588.96; the 4 May date puts this row after APPLE's 6 April
        // purchase.
        sql(QStringLiteral("UPDATE Portafoglio SET Acquistate=1, Quantita=10, "
                           "DataAcquisto='2026-05-04', ValutaAcquisto=70 WHERE id_Azione=19"));
    }

    // Reads the row as the project now holds it, to check what a window wrote back; a default row
    // comes back when the id is not held.
    PortafoglioRow stored(int idAzione) const
    {
        for (const PortafoglioRow &r : progetto.Portafoglio()) {
            if (r.id_Azione == idAzione)
                return r;
        }
        return {};
    }

    // Lists every file and folder under the root, recursively, and sorts them so that two listings
    // taken before and after can be compared whatever order the iterator walks in.
    QStringList files() const
    {
        QStringList out;
        QDirIterator it(root.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }
};

// answers the funds dialog with the amount, pressing OK, or Cancel when cancel is set
std::function<int(QDialog &)> fundsAnswer(const QString &amount, bool cancel = false)
{
    // Captures by value because the lambda runs later, when the window opens the dialog; the fixed
    // date of 1 June 2026 is what the deposit test reads back from the last movement.
    return [amount, cancel](QDialog &d) {
        // A reference dynamic_cast throws std::bad_cast if some other dialog is opened, so the
        // test fails loudly rather than answering the wrong dialog.
        auto &dialog = dynamic_cast<TAggiungiFondi &>(d);
        dialog.DBEdit1()->setText(amount);
        dialog.EDataAggiunta()->setDate(QDate(2026, 6, 1));
        // Cancel rejects at once; otherwise the OK handler runs, which leaves the dialog open when
        // it cannot read the amount, as the unreadable-amount test shows.
        if (cancel)
            dialog.reject();
        else
            dialog.BitBtn1Click();
        // a dialog still open after OK is left by its Cancel
        return dialog.result() == QDialog::Accepted ? int(QDialog::Accepted)
                                                    : int(QDialog::Rejected);
    };
}

// a point halfway up a bar of that value, at the key
QPoint barPoint(GainChart &chart, double key, double value)
{
    // Half the value always lies between the axis and the bar's top, so the point falls inside the
    // bar for a gain and for a loss alike: for -111.04 it is at -55.52.
    return QPointF(chart.xAxis->coordToPixel(key), chart.yAxis->coordToPixel(value / 2)).toPoint();
}

} // namespace

TEST_F(CashWindow, LabelsShowCashMarketValueAndTotalInTheUsersFormat)
{
    open();
    struct Case
    {
        QLocale locale;
        bool withCash;
        const char *available;
        const char *invested;
        const char *total;
    };
    const Case cases[] = {
        { kEnglish, true, "4,622.80", "6,215.00", "10,837.80" },
        { kItalian, true, "4.622,80", "6.215,00", "10.837,80" },
        // no cash movement at all: nothing available, the total is what is invested
        { kEnglish, false, "0.00", "6,215.00", "6,215.00" },
        { kItalian, false, "0,00", "6.215,00", "6.215,00" },
    };
    for (const Case &c : cases) {
        // The cases with cash come first, because the deletion is never undone: once Contanti is
        // emptied every later case also runs without cash.
        if (!c.withCash)
            sql(QStringLiteral("DELETE FROM Contanti"));
        auto w = window(c.locale);
        EXPECT_EQ(w->availableLabel()->text(), QString::fromUtf8(c.available));
        EXPECT_EQ(w->investedLabel()->text(), QString::fromUtf8(c.invested));
        EXPECT_EQ(w->totalLabel()->text(), QString::fromUtf8(c.total));
        // The market value is a plain number, the same under every locale.
        EXPECT_DOUBLE_EQ(w->marketValue(), 200 * 31.075);
    }
}

// After the split the stored closes are halved, so the last raw close becomes 31.075 / 2 =
// 15.5375. The purchase was made before the split, so the window must still value its 200 shares
// at 31.075.
TEST_F(CashWindow, ASplitAfterThePurchaseKeepsTheWorthOfTheHolding)
{
    open();
    // APPLE splits 2:1 on 1 May, after the purchase of 6 April
    TQuotazioni quotes;
    quotes.OpenQuoteFile(QuoteFilePath(QStringLiteral("USA"), 5));
    // Rows dated before the split get the Split value; the next statement halves the closes from 1
    // May on.
    RunSql(quotes.database(), QStringLiteral("UPDATE Valute SET Split=-50 WHERE Data < '2026-05-01'"));
    RunSql(quotes.database(),
        QStringLiteral("UPDATE Valute SET Chiusura=Chiusura/2 WHERE Data >= '2026-05-01'"));
    // Closed before the window is built, which then reads the changed file itself.
    quotes.CloseQuoteFile();
    auto w = window();
    EXPECT_DOUBLE_EQ(w->marketValue(), 200 * 31.075);
    EXPECT_EQ(w->investedLabel()->text(), QStringLiteral("6,215.00"));
    EXPECT_DOUBLE_EQ(stored(5).ValutaAzione, 31.075) << "the last close in the purchase's units";
}

// Each case opens a new window and answers the funds dialog once; only a readable, non-blank
// amount that is confirmed with OK adds a movement.
TEST_F(CashWindow, FundsDialogPostsOneMovementOnlyForAnAmount)
{
    open();
    struct Case
    {
        const char *what;
        QLocale locale;
        QString amount;
        bool cancel;
        double change;
        int movements; // rows added to Contanti
    };
    const Case cases[] = {
        { "deposit", kEnglish, QStringLiteral("1000"), false, 1000, 1 },
        { "withdrawal", kEnglish, QStringLiteral("-200"), false, -200, 1 },
        { "decimal comma", kItalian, QStringLiteral("1234,5"), false, 1234.5, 1 },
        { "empty amount", kEnglish, QStringLiteral("  "), false, 0, 0 },
        { "cancel", kEnglish, QStringLiteral("500"), true, 0, 0 },
        { "not a number", kEnglish, QStringLiteral("12x"), false, 0, 0 },
        { "a point under a comma locale", kItalian, QStringLiteral("1.2.3"), false, 0, 0 },
    };
    for (const Case &c : cases) {
        // Taken afresh each time, because the deposit, the withdrawal and the 1234.5 case add up
        // over the loop.
        const double before = progetto.CashBalance();
        const int rows = int(progetto.Contanti().size());
        auto w = window(c.locale);
        script.onModal = fundsAnswer(c.amount, c.cancel);
        w->AAggiungiPrelevaFondiExecute();
        EXPECT_EQ(progetto.Contanti().size(), rows + c.movements) << c.what;
        EXPECT_DOUBLE_EQ(progetto.CashBalance(), before + c.change) << c.what;
        // the labels follow at once
        auto fresh = window(c.locale);
        EXPECT_EQ(w->availableLabel()->text(), fresh->availableLabel()->text()) << c.what;
        EXPECT_EQ(w->totalLabel()->text(), fresh->totalLabel()->text()) << c.what;
    }
    // Checked once, on the first dialog the loop opened.
    EXPECT_EQ(script.modalTitles.first(), Str(197));
}

TEST_F(CashWindow, DepositAndWithdrawalMoveAvailableAndTotalByTheAmount)
{
    open();
    auto w = window();
    script.onModal = fundsAnswer(QStringLiteral("1000"));
    w->AAggiungiPrelevaFondiExecute();
    EXPECT_EQ(w->availableLabel()->text(), QStringLiteral("5,622.80"));
    EXPECT_EQ(w->totalLabel()->text(), QStringLiteral("11,837.80"));
    script.onModal = fundsAnswer(QStringLiteral("-200"));
    w->AAggiungiPrelevaFondiExecute();
    EXPECT_EQ(w->availableLabel()->text(), QStringLiteral("5,422.80"));
    EXPECT_EQ(w->totalLabel()->text(), QStringLiteral("11,637.80"));
    const CashMovement last = progetto.Contanti().last();
    EXPECT_EQ(last.Data, QDate(2026, 6, 1));
    EXPECT_DOUBLE_EQ(last.Modifica, -200);
}

// Built directly, not through the window, so its state can be read after each press of OK.
TEST_F(CashWindow, FundsDialogKeepsAnUnreadableAmountOpenAndMarked)
{
    open();
    TAggiungiFondi dialog(kEnglish);
    EXPECT_EQ(dialog.windowTitle(), Str(197));
    EXPECT_EQ(dialog.EDataAggiunta()->date(), QDate::currentDate());
    EXPECT_EQ(dialog.okButton()->text(), Str(77));
    // Neither locale can read this text, so OK must leave the dialog open with no amount and the
    // field marked red.
    dialog.DBEdit1()->setText(QStringLiteral("1,2,3x"));
    dialog.BitBtn1Click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.amount());
    EXPECT_TRUE(dialog.DBEdit1()->styleSheet().contains(QStringLiteral("red")));
    // editing clears the mark; a number is then taken
    QTest::keyClick(dialog.DBEdit1(), Qt::Key_Backspace);
    EXPECT_TRUE(dialog.DBEdit1()->styleSheet().isEmpty());
    // a thousands separator is never written into the field, so one typed is refused: in
    // Italian "1.250" would otherwise be one thousand two hundred and fifty
    dialog.DBEdit1()->setText(QStringLiteral("-1,250.5"));
    dialog.BitBtn1Click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.DBEdit1()->styleSheet().contains(QStringLiteral("red")));
    // Without grouping the English reading is plain: -1250.5 is accepted and returned as the
    // amount.
    dialog.DBEdit1()->setText(QStringLiteral("-1250.5"));
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.amount(), -1250.5);
}

// APPLE's quote file is removed and a row in an unknown country is added. Both held rows must then
// be priced at zero, and the zeros must be stored back. No file or folder may be created, and the
// registry's UltimoStorico stamp for APPLE must stay as it was.
TEST_F(CashWindow, MissingQuoteFileOrUnknownCountryGivesPriceZeroAndCreatesNothing)
{
    open();
    QFile::remove(root.file(QStringLiteral("Quotazioni/USA/5.tvr")));
    PortafoglioRow stray;
    stray.Nazione = QStringLiteral("Atlantide");
    stray.id_Azione = 7;
    stray.Acquistate = true;
    stray.Quantita = 5;
    stray.ValutaAcquisto = 10;
    stray.ValutaAzione = 12;
    stray.DataAcquisto = QDate(2026, 7, 1);
    progetto.AppendPortafoglio(stray);
    // A stored price of 30 makes the zero checked below prove that the window wrote its own price
    // back.
    sql(QStringLiteral("UPDATE Portafoglio SET ValutaAzione=30 WHERE id_Azione=5"));
    archivio->BindCountry(QStringLiteral("USA"));
    const QDate stamp = archivio->stock(5)->UltimoStorico;
    ASSERT_TRUE(stamp.isValid());
    const QStringList before = files();

    auto w = window();
    // Two rows: APPLE and the stray stock 7.
    ASSERT_EQ(w->heldRows().size(), 2);
    for (const PortafoglioRow &row : w->heldRows())
        EXPECT_EQ(row.ValutaAzione, 0) << row.Nazione.toStdString();
    EXPECT_EQ(w->investedLabel()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(stored(5).ValutaAzione, 0) << "the price shown is stored back";
    EXPECT_EQ(stored(7).ValutaAzione, 0);
    EXPECT_EQ(files(), before) << "no quote file nor folder is made";
    // Binding again makes the archive read the registry anew, so an unchanged stamp shows the
    // window wrote nothing into it.
    archivio->BindCountry(QStringLiteral("USA"));
    EXPECT_EQ(archivio->stock(5)->UltimoStorico, stamp);
}

// The name stored in the portfolio, MELA, is replaced by the registry's name when the registry
// still lists the stock. The window must leave the archive bound to the country it found.
TEST_F(CashWindow, NamesComeFromTheRegistryAndAStockGoneFromItKeepsItsCachedName)
{
    open();
    struct Case
    {
        const char *what;
        bool inRegistry;
        const char *name;
    };
    const Case cases[]
        = { { "in the registry", true, "APPLE" }, { "gone from the registry", false, "MELA" } };
    for (const Case &c : cases) {
        // Set again each time, because the first case stores APPLE back into the row.
        sql(QStringLiteral("UPDATE Portafoglio SET NomeAzione='MELA' WHERE id_Azione=5"));
        if (!c.inRegistry) {
            archivio->BindCountry(QStringLiteral("USA"));
            archivio->DeleteStock(5);
        }
        // Bound elsewhere on purpose, as the main window could leave it, so the check below shows
        // the window restores that binding.
        archivio->BindCountry(QStringLiteral("Italia"));
        auto w = window();
        ASSERT_EQ(w->heldRows().size(), 1);
        EXPECT_EQ(w->heldRows().first().NomeAzione, QString::fromUtf8(c.name)) << c.what;
        EXPECT_EQ(stored(5).NomeAzione, QString::fromUtf8(c.name)) << c.what;
        // The price still comes from the quote file, even when the stock is gone from the
        // registry.
        EXPECT_DOUBLE_EQ(stored(5).ValutaAzione, 31.075) << c.what;
        EXPECT_EQ(archivio->boundCountry(), QStringLiteral("Italia"))
            << c.what << ": the registry stays where the main window had it";
    }
}

TEST_F(CashWindow, GridShowsTheHeldStocksOldestFirstColouredByGain)
{
    open();
    holdMicrosoft();
    auto w = window();
    const HeldStocksModel *model = w->model();
    // Column captions in model order; the loop below checks each one by index.
    const QStringList captions
        = { Str(82), Str(221), Str(191), Str(141), Str(151), Str(16), Str(158) };
    for (int c = 0; c < captions.size(); ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]) << c;

    QTableView *grid = w->grid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Reads the display text of a cell through the view's model.
    const auto cell = [grid](int row, int column) {
        return grid->model()->index(row, column).data().toString();
    };
    // APPLE: 200 x (31.075 - 26.886) = 837.8; MICROSOFT: 10 x (58.896 - 70) = -111.04
    EXPECT_EQ(cell(0, HeldStocksModel::DataAcquisto), QStringLiteral("06/04/2026"));
    EXPECT_EQ(cell(0, HeldStocksModel::NomeAzione), QStringLiteral("APPLE"));
    // prices in their four decimals, money in cents
    EXPECT_EQ(cell(0, HeldStocksModel::ValutaAcquisto), QStringLiteral("26.886"));
    EXPECT_EQ(cell(0, HeldStocksModel::ValutaAzione), QStringLiteral("31.075"));
    EXPECT_EQ(cell(0, HeldStocksModel::GuadagnoPerdita), QStringLiteral("837.80"));
    EXPECT_EQ(cell(1, HeldStocksModel::NomeAzione), QStringLiteral("MICROSOFT"));
    EXPECT_EQ(cell(1, HeldStocksModel::GuadagnoPerdita), QStringLiteral("-111.04"));

    // The whole row takes the colour of its gain: green for APPLE's 837.8, red for MICROSOFT's
    // -111.04.
    const QColor green(0, 128, 0);
    const QColor red(255, 0, 0);
    for (int c = 0; c < HeldStocksModel::ColumnCount; ++c) {
        const QModelIndex gain = grid->model()->index(0, c);
        const QModelIndex loss = grid->model()->index(1, c);
        EXPECT_EQ(gain.data(Qt::ForegroundRole).value<QColor>(), green) << c;
        EXPECT_EQ(loss.data(Qt::ForegroundRole).value<QColor>(), red) << c;
        // Only the name and gain columns are bold.
        const bool bold = c == HeldStocksModel::NomeAzione || c == HeldStocksModel::GuadagnoPerdita;
        EXPECT_EQ(gain.data(Qt::FontRole).value<QFont>().bold(), bold) << c;
    }
    // The footer sums the gains, 837.8 - 111.04 = 726.76, and is green because the sum is
    // positive.
    EXPECT_EQ(w->footer()->text(), QStringLiteral("726.76"));
    EXPECT_TRUE(w->footer()->font().bold());
    EXPECT_EQ(w->footer()->palette().color(QPalette::WindowText), green);
}

TEST_F(CashWindow, SelectedRowIsDrawnInItsGainColour)
{
    open();
    holdMicrosoft();
    auto w = window();
    w->show();
    QTableView *grid = w->grid();
    // Grabs the viewport and reads one pixel near the right edge of the Nazione cell, clear of its
    // text, to see the background drawn for that row.
    const auto background = [grid](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, HeldStocksModel::Nazione));
        return grid->viewport()->grab().toImage().pixelColor(cell.right() - 2, cell.center().y());
    };
    EXPECT_EQ(w->currentRow(), 0) << "the window stands on the oldest purchase";
    // The selected row is filled with its gain colour; the row that is not selected stays white.
    EXPECT_EQ(background(0), QColor(0, 128, 0));
    EXPECT_EQ(background(1), QColor(Qt::white));
    grid->selectRow(1);
    EXPECT_EQ(background(0), QColor(Qt::white));
    EXPECT_EQ(background(1), QColor(255, 0, 0));
}

TEST_F(CashWindow, ClickOnABarSelectsItsRow)
{
    open();
    holdMicrosoft();
    auto w = window();
    w->show();
    GainChart *chart = w->gainChart();
    chart->replot();
    // Indexed by row, so bar 0 is APPLE's gain and bar 1 MICROSOFT's.
    const double gains[] = { 837.8, -111.04 };
    // Bar 1 is clicked first, so that the move away from the starting row 0 is seen, and then the
    // click back to 0.
    for (int bar : { 1, 0 }) {
        QTest::mouseClick(chart, Qt::LeftButton, {}, barPoint(*chart, bar, gains[bar]));
        EXPECT_EQ(w->currentRow(), bar);
    }
    // beside the half-wide bar nothing is hit, and the row stays
    QTest::mouseClick(chart, Qt::LeftButton, {}, barPoint(*chart, 1.35, gains[1]));
    EXPECT_EQ(w->currentRow(), 0);
    QTest::mouseMove(chart, barPoint(*chart, 1, gains[1]));
    EXPECT_EQ(chart->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(chart, barPoint(*chart, 1.35, gains[1]));
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
    // Zooming and dragging are off, so the axes stay where barPoint read them.
    EXPECT_FALSE(chart->interactions().testFlag(QCP::iRangeZoom));
    EXPECT_FALSE(chart->interactions().testFlag(QCP::iRangeDrag));
}

// The pie holds cash first, then each holding: 4622.8, 6215 and 10 x 58.896 = 588.96. Its colours
// are compared across two windows, so a new window must give them the same colours.
TEST_F(CashWindow, PieHoldsCashAndEveryHoldingInTheSameColoursAtEveryOpening)
{
    open();
    holdMicrosoft();
    QList<QColor> first;
    for (int opening = 0; opening < 2; ++opening) {
        auto w = window();
        const QList<PieSlice> &slices = w->pie()->slices();
        ASSERT_EQ(slices.size(), 3);
        EXPECT_EQ(slices[0].label, Str(203));
        EXPECT_DOUBLE_EQ(slices[0].value, 4622.8);
        EXPECT_EQ(slices[0].mark, QStringLiteral("4,622.80"));
        EXPECT_EQ(slices[1].label, QStringLiteral("APPLE"));
        EXPECT_EQ(slices[1].mark, QStringLiteral("6,215.00"));
        EXPECT_EQ(slices[2].mark, QStringLiteral("588.96"));
        // A holding's colour comes from StockColor for its country and stock id.
        EXPECT_EQ(slices[1].color, StockColor(QStringLiteral("USA"), 5));
        QList<QColor> colors;
        for (const PieSlice &s : slices)
            colors << s.color;
        if (opening == 0)
            first = colors;
        else
            EXPECT_EQ(colors, first);
    }
}

// Withdrawing 10000 from 4622.8 leaves -5377.2. The label shows that value, but the pie gets no
// cash slice for it and holds APPLE alone.
TEST_F(CashWindow, OverdrawnCashShowsInTheLabelsAndStaysOutOfThePie)
{
    open();
    progetto.AppendCashMovement(-10000, QDate(2026, 6, 1));
    auto w = window(kItalian);
    const QList<PieSlice> &slices = w->pie()->slices();
    ASSERT_EQ(slices.size(), 1);
    EXPECT_EQ(slices[0].label, QStringLiteral("APPLE"));
    EXPECT_EQ(w->availableLabel()->text(), QStringLiteral("-5.377,20"));
}

// The three sales gain 10 x (2 - 1) = 10, 0 and 2 x (1 - 3) = -4. In the expected text the
// break-even counts with the gains: 2 of 3 is 66.67%, (10 + 0) / 2 is 5.00, and the loss averages
// -4.00.
TEST_F(CashWindow, StatisticsTabIsFilledEachTimeItIsShown)
{
    open();
    const auto close = [this](double buy, double sell, int quantity) {
        sql(QStringLiteral(
                "INSERT INTO Operazioni (DataAcquisto, ValutaAcquisto, Quantita, "
                "DataVendita, ValutaVendita) VALUES ('2026-05-01', ?, ?, '2026-06-01', ?)"),
            { buy, quantity, sell });
    };
    close(1, 2, 10);
    close(5, 5, 3);
    close(3, 1, 2);
    auto w = window();
    const auto shown = [&w] {
        QStringList out;
        for (const QLabel *l : w->statisticsLabels())
            out << l->text();
        return out;
    };
    // Showing the tab is what fills its labels.
    w->tabs()->setCurrentIndex(1);
    EXPECT_EQ(shown().join(QLatin1Char(' ')), QStringLiteral("3 2 1 66.67 33.33 10.00 -4.00 5.00 -4.00"));
    EXPECT_EQ(w->statisticsLabels()[0]->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(w->statisticsLabels()[1]->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(w->statisticsLabels()[2]->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // A fourth sale is added after the tab was filled; leaving the tab and coming back must read
    // the count again, now 4.
    close(1, 1.5, 4);
    w->tabs()->setCurrentIndex(2);
    w->tabs()->setCurrentIndex(1);
    EXPECT_EQ(shown().first(), QStringLiteral("4"));
}

TEST_F(CashWindow, ChartButtonsOpenTheChartsAndThePiePrintsMaximised)
{
    open();
    auto w = window();
    EXPECT_EQ(w->windowTitle(), Str(189));
    EXPECT_EQ(w->tabs()->tabText(2), Str(215));
    EXPECT_TRUE(w->fundsButton()->isEnabled());
    EXPECT_EQ(w->fundsButton()->toolTip(), Str(197));
    EXPECT_EQ(w->historyButton()->toolTip(), Str(199));
    EXPECT_EQ(w->performanceButton()->toolTip(), Str(208));

    // the replay opens on a history rebuilt from the Demo's movements, which had none stored
    ASSERT_TRUE(progetto.Storico().isEmpty());
    int days = 0;
    // Reads the point count from the chart dialog and then closes it.
    script.onModal = [&days](QDialog &d) {
        if (auto *chart = dynamic_cast<TGraficoStorico *>(&d))
            days = chart->pointCount();
        return int(QDialog::Rejected);
    };
    w->historyButton()->click();
    EXPECT_GT(days, 0);
    EXPECT_EQ(progetto.Storico().size(), days);

    QStringList stocks;
    // The performance chart lists each held stock; in the Demo that is APPLE alone.
    script.onModal = [&stocks](QDialog &d) {
        if (auto *chart = dynamic_cast<TGraficoAndamentoAzioni *>(&d)) {
            for (const auto &s : chart->stocks())
                stocks << s.name;
        }
        return int(QDialog::Rejected);
    };
    w->performanceButton()->click();
    EXPECT_EQ(stocks, QStringList{QStringLiteral("APPLE")});

    bool maximised = false;
    // Records whether the dialog opened maximised and closes it.
    script.onModal = [&maximised](QDialog &d) {
        maximised = d.windowState().testFlag(Qt::WindowMaximized);
        return int(QDialog::Rejected);
    };
    w->show();
    w->SpeedButton5Click();
    EXPECT_TRUE(maximised);
}
