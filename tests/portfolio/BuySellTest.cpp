#include "BuySell.h"
#include "../registry/FakeMainWindow.h"
#include "ChartScaling.h"
#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "DialogScript.h"
#include "FAcquisti.h"
#include "FVendite.h"
#include "OperationsReport.h"
#include "SplitUnits.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "TestRoot.h"
#include "TradeCommands.h"
#include "ULinguaggi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QLocale kC = QLocale::c();
const QLocale kItalian = QLocale(QLocale::Italian, QLocale::Italy);

bool isRed(const QWidget *w)
{
    return w->styleSheet().startsWith(QStringLiteral("color: red;"));
}

QString colourOf(const QWidget *w)
{
    return w->styleSheet().section(QLatin1Char(';'), 0, 0);
}

// A portfolio following one stock (Italia 13) with the stock's quote file beside it.
struct Book
{
    TestRoot root;
    TProgetto progetto;
    TQuotazioni quotes;
    int holdingId = 0;

    Book()
    {
        root.addPortfolioFile(QStringLiteral("1.por"));
        progetto.OpenPortfolio(QStringLiteral("1.por"));
        ImpostazioniRow settings = progetto.EnsureSettingsRow();
        settings.MaxPerd = 10;
        settings.MaxGua = 10;
        settings.TrailingStop = 50;
        progetto.SaveSettings(settings);
        PortafoglioRow row;
        row.Nazione = QStringLiteral("Italia");
        row.id_Azione = 13;
        row.Massimo = 7;
        row.Minimo = 1;
        holdingId = progetto.AppendPortafoglio(row);
        const QString path = root.file(QStringLiteral("Quotazioni/Italia/13.tvr"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        quotes.OpenQuoteFile(path);
    }

    PortafoglioRow holding() const { return *progetto.PortafoglioById(holdingId); }

    void addQuote(const QDate &day, double close, double split = 0)
    {
        RunSql(quotes.database(),
            QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Apertura, Massimo, Minimo, "
                           "Chiusura, Data, "
                           "Volume, Split) VALUES (13, 'Italia', ?, ?, ?, ?, ?, 1000, ?)"),
            { close, close, close, close, SqlDate(day), split });
    }

    int buy(int quantita, double valuta, const QDate &day = QDate(2024, 3, 1))
    {
        OperazioneRow op;
        op.DataAcquisto = day;
        op.ValutaAcquisto = valuta;
        op.Quantita = quantita;
        op.NomeAzione = QStringLiteral("ENEL");
        op.NomeNAzione = QStringLiteral("ITALIA");
        op.NomeIndice = QStringLiteral("FTSE MIB");
        op.Id_Azione = 13;
        return progetto.CommitPurchase(holdingId, op, 10, 10, 50).value_or(0);
    }

    // a write of the three that the storage refuses
    void failOn(const char *table)
    {
        RunSql(progetto.database(),
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END")
                .arg(QString::fromLatin1(table)));
    }

    int count(const char *table) const
    {
        QSqlQuery q = RunSql(progetto.database(),
            QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)));
        q.next();
        return q.value(0).toInt();
    }
};

PurchaseTexts texts(
    const char *q, const char *p, const char *loss, const char *gain, const char *stop)
{
    return { QString::fromUtf8(q), QString::fromUtf8(p), QString::fromUtf8(loss),
        QString::fromUtf8(gain), QString::fromUtf8(stop) };
}

} // namespace

TEST(RecalcPurchase, ShowsTheThreeValuesOrErrorAndMarksEachBadField)
{
    LoadLanguage({});
    const ShownValue error { Str(209), TextColour::Red };
    const auto black = [](const char *text) {
        return ShownValue { QString::fromUtf8(text), TextColour::Black };
    };
    struct Case
    {
        PurchaseTexts in;
        QLocale locale;
        ShownValue investimento, perdita, guadagno;
        QSet<int> bad;
    };
    const Case cases[] = {
        { texts("100", "2.5", "10", "10", "50"), kC, black("250.00"), black("225.00"),
            black("275.00"), {} },
        // the gain alone needs EMaxGua
        { texts("100", "2.5", "10", "", "50"), kC, black("250.00"), black("225.00"), error,
            { PMaxGua } },
        { texts("100", "2.5", "x", "10", ""), kC, black("250.00"), error, black("275.00"),
            { PMaxPerd, PStop } },
        // a quantity is a whole number
        { texts("1.5", "2.5", "10", "10", "50"), kC, error, error, error, { PQuantita } },
        { texts("100", "", "10", "10", "50"), kC, error, error, error, { PValuta } },
        // amounts in cents: 3 x 0.1 is 0.30, not 0.30000000000000004
        { texts("3", "0.1", "0", "0", "0"), kC, black("0.30"), black("0.30"), black("0.30"), {} },
        { texts("4", "2,5", "10", "12,5", "50"), kItalian, black("10,00"), black("9,00"),
            black("11,25"), {} },
        { texts("1000", "2500", "0", "0", "0"), kC, black("2,500,000.00"), black("2,500,000.00"),
            black("2,500,000.00"), {} },
        // the point is no decimal separator here, nor a thousands separator to be typed
        { texts("4", "2.5.1", "10", "10", "50"), kItalian, error, error, error, { PValuta } },
        { texts("4", "73.056", "10", "10", "50"), kItalian, error, error, error, { PValuta } },
        { texts("1.000", "2,5", "10", "10", "50"), kItalian, error, error, error, { PQuantita } },
        { texts("4", "1,000.5", "10", "10", "50"), kC, error, error, error, { PValuta } },
        // a position of some shares at a price
        { texts("0", "2.5", "10", "10", "50"), kC, error, error, error, { PQuantita } },
        { texts("-5", "2.5", "10", "10", "50"), kC, error, error, error, { PQuantita } },
        { texts("5", "0", "10", "10", "50"), kC, error, error, error, { PValuta } },
        { texts("5", "-2", "10", "10", "50"), kC, error, error, error, { PValuta } },
        // amounts that are not finite
        { texts("2000000000", "1e300", "10", "10", "50"), kC, error, error, error, { PValuta } },
        { texts("5", "1e308", "10", "10", "50"), kC, error, error, error, { PValuta } },
        { texts("5", "2", "inf", "nan", "1e999"), kC, black("10.00"), error, error,
            { PMaxPerd, PMaxGua, PStop } },
    };
    for (const Case &c : cases) {
        const PurchaseRecalc r = RecalcPurchase(c.in, c.locale);
        const QString at = c.in.front() + QLatin1Char(' ') + c.in[PValuta];
        EXPECT_EQ(r.investimento, c.investimento)
            << at.toStdString() << " " << r.investimento.text.toStdString();
        EXPECT_EQ(r.perdita, c.perdita) << at.toStdString() << " " << r.perdita.text.toStdString();
        EXPECT_EQ(r.guadagno, c.guadagno)
            << at.toStdString() << " " << r.guadagno.text.toStdString();
        for (int f = 0; f < PurchaseFieldCount; ++f)
            EXPECT_EQ(r.bad[f], c.bad.contains(f)) << at.toStdString() << " field " << f;
    }
}

TEST(CheckPurchase, StopsAtTheFirstBadFieldInQuantityPriceLossGainStopOrder)
{
    struct Case
    {
        PurchaseTexts in;
        std::optional<PurchaseField> bad;
    };
    const Case cases[] = {
        { texts("", "", "", "", ""), PQuantita },
        { texts("7", "", "", "", ""), PValuta },
        { texts("7", "2", "", "", ""), PMaxPerd },
        { texts("7", "2", "1", "", ""), PMaxGua },
        { texts("7", "2", "1", "1", "?"), PStop },
        { texts("7", "2", "1", "", "?"), PMaxGua },
        { texts("7", "2", "1", "1", "1"), std::nullopt },
        { texts("0", "2", "1", "1", "1"), PQuantita },
        { texts("-7", "2", "1", "1", "1"), PQuantita },
        { texts("7", "0", "1", "1", "1"), PValuta },
        { texts("2000000000", "1e300", "1", "1", "1"), PValuta },
        { texts("7", "2", "1", "1e308", "1"), std::nullopt },
        { texts("7", "1e307", "1", "1e308", "1"), PMaxGua },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckPurchase(c.in, false, kC).badField, c.bad) << c.in[PValuta].toStdString();

    const auto plain = CheckPurchase(texts("100", "2.5", "10", "20", "50"), false, kC).values;
    const auto disposal = CheckPurchase(texts("100", "2.5", "10", "20", "50"), true, kC).values;
    ASSERT_TRUE(plain && disposal);
    EXPECT_EQ(plain->quantita, 100);
    EXPECT_EQ(disposal->quantita, -100) << "the disposal box records the quantity negative";
    EXPECT_EQ(disposal->valuta, 2.5);
    EXPECT_EQ(disposal->maxPerd, 10);
    EXPECT_EQ(disposal->maxGua, 20);
    EXPECT_EQ(disposal->stop, 50);
    // a minus typed with the box ticked is refused, not turned into a purchase
    EXPECT_EQ(CheckPurchase(texts("-100", "2.5", "10", "20", "50"), true, kC).badField, PQuantita);
}

TEST(RecalcSaleGain, GainIsGreenAboveZeroRedBelowBlackAtZero)
{
    LoadLanguage({});
    struct Case
    {
        const char *quantita, *valuta, *acquisto;
        QLocale locale;
        const char *text;
        TextColour colour;
        bool valutaBad;
        double units = 1;
    };
    const Case cases[] = {
        { "100", "3", "2.5", kC, "50.00", TextColour::Green, false },
        { "100", "2.5", "2.5", kC, "0.00", TextColour::Black, false },
        { "100", "2", "2.5", kC, "-50.00", TextColour::Red, false },
        // closing a disposal below its price gains
        { "-100", "2", "2.5", kC, "50.00", TextColour::Green, false },
        { "3", "0.1", "0.05", kC, "0.15", TextColour::Green, false },
        { "100", "3,25", "2,5", kItalian, "75,00", TextColour::Green, false },
        { "3", "0,1", "0,05", kItalian, "0,15", TextColour::Green, false },
        { "10", "774.91", "852.4", kC, "-774.90", TextColour::Red, false },
        { "100000", "3", "2.5", kC, "50,000.00", TextColour::Green, false },
        { "100", "", "2.5", kC, nullptr, TextColour::Red, true },
        { "100", "tre", "2.5", kC, nullptr, TextColour::Red, true },
        // nothing is sold for nothing
        { "100", "0", "2.5", kC, nullptr, TextColour::Red, true },
        { "100", "-1", "2.5", kC, nullptr, TextColour::Red, true },
        { "100", "1.000", "2,5", kItalian, nullptr, TextColour::Red, true },
        { "2000000000", "1e300", "2.5", kC, nullptr, TextColour::Red, true },
        // after a 2:1 split the shares held are twice as many: 55 is 110 of the purchase's
        { "10", "55", "100", kC, "100.00", TextColour::Green, false, 2 },
        { "10", "45", "100", kC, "-100.00", TextColour::Red, false, 2 },
    };
    for (const Case &c : cases) {
        const SaleRecalc r = RecalcSaleGain(QString::fromUtf8(c.quantita),
            QString::fromUtf8(c.valuta), QString::fromUtf8(c.acquisto), c.units, c.locale);
        const QString expected = c.text ? QString::fromUtf8(c.text) : Str(209);
        EXPECT_EQ(r.guadagno.text, expected) << c.valuta;
        EXPECT_EQ(r.guadagno.colour, c.colour) << c.valuta;
        EXPECT_EQ(r.valutaBad, c.valutaBad) << c.valuta;
        EXPECT_EQ(r.gain.has_value(), c.text != nullptr) << c.valuta;
    }
}

TEST(StepSaleDay, MovesToTheNextDayWithAQuoteAndAlwaysEnds)
{
    const QDate today(2024, 6, 10);
    const QSet<QDate> quoted = { QDate(2024, 6, 3), QDate(2024, 6, 5), QDate(2024, 6, 6) };
    const auto hasQuote = [&](const QDate &d) { return quoted.contains(d); };
    struct Case
    {
        QDate from;
        StepDirection direction;
        std::optional<QDate> earliest;
        QDate expected;
    };
    const QDate first(2024, 6, 3);
    const Case cases[] = {
        { QDate(2024, 6, 6), StepDirection::Earlier, first, QDate(2024, 6, 5) },
        // the gap of a day without quotes is skipped
        { QDate(2024, 6, 5), StepDirection::Earlier, first, QDate(2024, 6, 3) },
        { QDate(2024, 6, 3), StepDirection::Later, first, QDate(2024, 6, 5) },
        // no quote after the 6th: later stops at today
        { QDate(2024, 6, 6), StepDirection::Later, first, today },
        { today, StepDirection::Later, first, today.addDays(1) },
        // nothing stored earlier: stops at the earliest stored day, or one day back
        { QDate(2024, 6, 3), StepDirection::Earlier, first, QDate(2024, 6, 2) },
        { QDate(2024, 6, 1), StepDirection::Earlier, first, QDate(2024, 5, 31) },
        { QDate(2024, 6, 9), StepDirection::Earlier, std::nullopt, QDate(2024, 6, 8) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(StepSaleDay(c.from, c.direction, today, c.earliest, hasQuote), c.expected)
            << c.from.toString(Qt::ISODate).toStdString();
}

TEST(PriceFill, PurchaseTakesTheDaysCloseOrTheLatestSaleTheCloseOnOrBeforeTheDay)
{
    Book b;
    EXPECT_EQ(PurchasePriceText(b.quotes, QDate(2024, 3, 4), kC), QString()) << "no quotes at all";
    // a split leaves the proposed price as stored
    b.addQuote(QDate(2024, 3, 4), 2.5, 100);
    b.addQuote(QDate(2024, 3, 6), 3.25);
    b.addQuote(QDate(2024, 3, 5), 2.75);
    struct Case
    {
        QDate day;
        QLocale locale;
        const char *purchase, *sale;
    };
    const Case cases[] = {
        { QDate(2024, 3, 4), kC, "2.5", "2.5" },
        { QDate(2024, 3, 5), kItalian, "2,75", "2,75" },
        // a weekend, or a day before its download: the last close before it
        { QDate(2024, 3, 7), kC, "3.25", "3.25" },
        { QDate(2024, 3, 1), kC, "3.25", "" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PurchasePriceText(b.quotes, c.day, c.locale), QString::fromUtf8(c.purchase))
            << c.day.day();
        EXPECT_EQ(SalePriceText(b.quotes, c.day, c.locale), QString::fromUtf8(c.sale))
            << c.day.day();
    }
}

TEST(CommitPurchase, RecordsTheOperationTheHoldingAndTheCost)
{
    Book b;
    b.progetto.AppendCashMovement(1000, QDate(2024, 1, 2));
    const int id = b.buy(100, 2.5);
    ASSERT_GT(id, 0);
    EXPECT_EQ(b.progetto.CashBalance(), 750);
    const auto op = b.progetto.OperazioneById(id);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->InvAcquisto(), 250);
    EXPECT_FALSE(op->DataVendita.isValid()) << "the operation is open";
    EXPECT_EQ(op->NomeNAzione, QStringLiteral("ITALIA"));
    const PortafoglioRow h = b.holding();
    EXPECT_TRUE(h.Acquistate);
    EXPECT_EQ(h.Quantita, 100);
    EXPECT_EQ(h.ValutaAcquisto, 2.5);
    EXPECT_EQ(h.DataAcquisto, QDate(2024, 3, 1));
    EXPECT_EQ(h.id_Trans, id);
    EXPECT_EQ(h.MaxPerd, 10);
    EXPECT_EQ(h.Stop, 50);
    EXPECT_EQ(h.Massimo, 7) << "the price alerts stay";
    EXPECT_EQ(b.progetto.Contanti().last().Data, QDate(2024, 3, 1));

    EXPECT_FALSE(b.progetto.CommitPurchase(b.holdingId, *op, 1, 1, 1))
        << "a held stock is not bought again";
    EXPECT_EQ(b.count("Operazioni"), 1);
}

TEST(CommitTrade, CashAndGainOfAPurchaseAndItsSale)
{
    struct Case
    {
        const char *what;
        int quantita;
        double bought, sold, cashBefore;
        double afterPurchase, afterSale, guadagno;
    };
    const Case cases[] = {
        { "a purchase and its sale", 100, 2.5, 3, 0, -250, 50, 50 },
        { "a disposal and its close", -100, 2.5, 2, 0, 250, 50, 50 },
        { "at break-even", 100, 2.5, 2.5, 0, -250, 0, 0 },
        { "larger than the cash", 1000, 1, 1, 300, -700, 300, 0 },
    };
    for (const Case &c : cases) {
        Book b;
        if (c.cashBefore != 0)
            b.progetto.AppendCashMovement(c.cashBefore, QDate(2024, 1, 2));
        const int id = b.buy(c.quantita, c.bought);
        EXPECT_EQ(b.progetto.CashBalance(), c.afterPurchase) << c.what;
        ASSERT_TRUE(b.progetto.CommitSale(b.holdingId, QDate(2024, 4, 2), c.sold)) << c.what;
        EXPECT_EQ(b.progetto.CashBalance(), c.afterSale) << c.what;
        const auto op = b.progetto.OperazioneById(id);
        EXPECT_EQ(op->Guadagno(), c.guadagno) << c.what;
        EXPECT_EQ(op->DataVendita, QDate(2024, 4, 2)) << c.what;
        const PortafoglioRow h = b.holding();
        EXPECT_FALSE(h.Acquistate) << c.what;
        EXPECT_EQ(h.Quantita, 0) << c.what;
        EXPECT_EQ(h.ValutaAcquisto + h.MaxPerd + h.MaxGua + h.Stop, 0) << c.what;
        // still followed, its purchase remembered
        EXPECT_EQ(h.id_Trans, id) << c.what;
        EXPECT_EQ(h.DataAcquisto, QDate(2024, 3, 1)) << c.what;
        EXPECT_EQ(h.Massimo, 7) << c.what;
    }
}

TEST(CommitSale, WritesNothingWithoutItsOpenOperation)
{
    Book b;
    const int id = b.buy(100, 2.5);
    RunSql(b.progetto.database(), QStringLiteral("DELETE FROM Operazioni WHERE id=?"), { id });
    EXPECT_FALSE(b.progetto.CommitSale(b.holdingId, QDate(2024, 4, 2), 3));
    EXPECT_TRUE(b.holding().Acquistate);
    EXPECT_EQ(b.progetto.CashBalance(), -250);

    Book followed;
    EXPECT_FALSE(followed.progetto.CommitSale(followed.holdingId, QDate(2024, 4, 2), 3))
        << "nothing is held";
    EXPECT_EQ(followed.count("Contanti"), 0);
}

TEST(CommitTrade, AStorageErrorLeavesNothingOfTheThreeWrites)
{
    for (const char *table : { "Contanti", "Operazioni" }) {
        Book b;
        b.progetto.AppendCashMovement(1000, QDate(2024, 1, 2));
        b.failOn(table);
        EXPECT_THROW(b.buy(100, 2.5), StoreError) << table;
        EXPECT_EQ(b.count("Operazioni"), 0) << table;
        EXPECT_EQ(b.count("Contanti"), 1) << table;
        EXPECT_FALSE(b.holding().Acquistate) << table;
        EXPECT_EQ(b.progetto.CashBalance(), 1000) << table;
    }

    Book b;
    const int id = b.buy(100, 2.5);
    b.failOn("Contanti");
    EXPECT_THROW(b.progetto.CommitSale(b.holdingId, QDate(2024, 4, 2), 3), StoreError);
    EXPECT_FALSE(b.progetto.OperazioneById(id)->DataVendita.isValid())
        << "the operation stays open";
    EXPECT_TRUE(b.holding().Acquistate);
    EXPECT_EQ(b.holding().Quantita, 100);
    // the transaction is over: the portfolio takes the next write
    RunSql(b.progetto.database(), QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_TRUE(b.progetto.CommitSale(b.holdingId, QDate(2024, 4, 2), 3));
}

TEST(TAcquisti, OpensWithTheSettingsAndTheDaysPriceAndFollowsEveryChange)
{
    Book b;
    b.addQuote(QDate::currentDate().addDays(-3), 2.5);
    TAcquisti dialog(*b.progetto.Impostazioni(), b.quotes);
    EXPECT_EQ(dialog.windowTitle(), Str(91));
    EXPECT_EQ(dialog.label(PQuantita)->text(), Str(80) + QStringLiteral(" :"));
    EXPECT_EQ(dialog.CBAcquisto()->text(), Str(81));
    EXPECT_FALSE(dialog.CBAcquisto()->isChecked());
    EXPECT_EQ(dialog.EDataAcquisto()->date(), QDate::currentDate());
    EXPECT_EQ(dialog.EQuantita()->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.EValuta()->text(), UserNumberText(2.5))
        << "today has no quote: the latest close";
    EXPECT_EQ(dialog.EMaxPerd()->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.EMaxGua()->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.EStop()->text(), QStringLiteral("50"));
    for (QWidget *w : dialog.findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QCheckBox *>(w)
            || qobject_cast<QDateEdit *>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }

    dialog.EQuantita()->setText(QStringLiteral("100"));
    EXPECT_EQ(dialog.LInvestimento()->text(), MoneyText(250));
    EXPECT_EQ(dialog.LGuadagno()->text(), MoneyText(275));
    EXPECT_EQ(dialog.LPerdita()->text(), MoneyText(225));
    EXPECT_EQ(colourOf(dialog.LGuadagno()), QStringLiteral("color: black"));

    dialog.EMaxGua()->clear();
    EXPECT_EQ(dialog.LGuadagno()->text(), Str(209));
    EXPECT_TRUE(isRed(dialog.LGuadagno()));
    EXPECT_TRUE(isRed(dialog.EMaxGua()));
    EXPECT_TRUE(isRed(dialog.label(PMaxGua)));
    EXPECT_FALSE(isRed(dialog.EMaxPerd()));
    EXPECT_EQ(dialog.LPerdita()->text(), MoneyText(225));

    // a day with its own quote gets that close
    b.addQuote(QDate::currentDate().addDays(-5), 1.75);
    dialog.EDataAcquisto()->setDate(QDate::currentDate().addDays(-5));
    EXPECT_EQ(dialog.EValuta()->text(), UserNumberText(1.75));
    EXPECT_EQ(dialog.LInvestimento()->text(), MoneyText(175));
}

TEST(TAcquisti, OkKeepsTheDialogOpenOnTheFirstBadFieldInOrder)
{
    Book b;
    TAcquisti dialog(*b.progetto.Impostazioni(), b.quotes);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(QApplication::focusWidget(), dialog.EQuantita()) << "typing starts with the quantity";
    EXPECT_TRUE(dialog.EValuta()->text().isEmpty()) << "no quotes: no price";
    dialog.EMaxGua()->clear();
    dialog.EQuantita()->setText(QStringLiteral("100"));
    struct Step
    {
        PurchaseField fix;
        const char *text;
        std::optional<PurchaseField> next;
    };
    const Step steps[] = { { PValuta, "2.5", PMaxGua }, { PMaxGua, "10", std::nullopt } };
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.focusWidget(), dialog.EValuta());
    EXPECT_TRUE(isRed(dialog.EValuta()) && isRed(dialog.label(PValuta)));
    for (const Step &s : steps) {
        dialog.edit(s.fix)->setText(UserNumberText(QString::fromUtf8(s.text).toDouble()));
        dialog.BitBtn1Click();
        if (s.next) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.focusWidget(), dialog.edit(*s.next));
            EXPECT_TRUE(isRed(dialog.edit(*s.next)) && isRed(dialog.label(*s.next)));
        }
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.values());
    EXPECT_EQ(dialog.values()->quantita, 100);
    EXPECT_EQ(dialog.values()->valuta, 2.5);
}

TEST(TVendite, ShowsTheHoldingAndTheGainOfTheDaysPrice)
{
    Book b;
    b.buy(100, 2.5);
    const QDate today = QDate::currentDate();
    b.addQuote(today.addDays(-10), 3);
    b.addQuote(today.addDays(-7), 2);
    TVendite dialog(b.holding(), b.quotes);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), Str(139));
    EXPECT_EQ(dialog.LAcquisto()->text(), UserNumberText(2.5));
    EXPECT_EQ(dialog.LQuantita()->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog.LValuta()->text(), Str(143) + QStringLiteral(" :"));
    EXPECT_EQ(dialog.EDataAcquisto()->date(), today);
    EXPECT_EQ(dialog.EValuta()->text(), UserNumberText(2))
        << "today has no quote yet: the last close before it";
    EXPECT_EQ(dialog.LGuadagno()->text(), MoneyText(-50));
    EXPECT_TRUE(isRed(dialog.LGuadagno()));

    struct Step
    {
        StepDirection direction;
        QDate day;
        const char *price;
        const char *colour;
    };
    const Step steps[] = {
        { StepDirection::Earlier, today.addDays(-7), "2", "color: red" },
        { StepDirection::Earlier, today.addDays(-10), "3", "color: green" },
        // nothing earlier: one step past the first stored day, no price there
        { StepDirection::Earlier, today.addDays(-11), "", "color: red" },
        { StepDirection::Later, today.addDays(-10), "3", "color: green" },
        { StepDirection::Later, today.addDays(-7), "2", "color: red" },
        { StepDirection::Later, today, "2", "color: red" },
    };
    for (const Step &s : steps) {
        dialog.UpDown1(s.direction)->click();
        EXPECT_EQ(dialog.EDataAcquisto()->date(), s.day);
        EXPECT_EQ(dialog.EValuta()->text(), QString::fromLatin1(s.price));
        EXPECT_EQ(colourOf(dialog.LGuadagno()), QString::fromLatin1(s.colour));
    }

    dialog.EValuta()->setText(UserNumberText(2.5));
    EXPECT_EQ(dialog.LGuadagno()->text(), MoneyText(0));
    EXPECT_EQ(colourOf(dialog.LGuadagno()), QStringLiteral("color: black"));

    // an unreadable price, and a price of 0 (what an empty day used to propose), are refused
    for (const char *refused : { "tre", "0" }) {
        dialog.EValuta()->setText(QString::fromLatin1(refused));
        EXPECT_TRUE(isRed(dialog.EValuta()) && isRed(dialog.LValuta())) << refused;
        dialog.BitBtn1Click();
        EXPECT_TRUE(dialog.isVisible()) << refused;
        EXPECT_EQ(dialog.focusWidget(), dialog.EValuta()) << refused;
        EXPECT_EQ(dialog.LGuadagno()->text(), Str(209)) << refused;
    }

    dialog.EValuta()->setText(UserNumberText(3));
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.price(), 3);
    EXPECT_EQ(dialog.units(), 1);
    EXPECT_EQ(dialog.LGuadagno()->text(), MoneyText(50));
    EXPECT_EQ(colourOf(dialog.LGuadagno()), QStringLiteral("color: green"));
}

TEST(TVendite, ASaleDayBeforeThePurchaseIsRefused)
{
    Book b;
    b.buy(100, 2.5, QDate(2024, 3, 1));
    b.addQuote(QDate(2024, 2, 1), 3);
    TVendite dialog(b.holding(), b.quotes);
    dialog.show();
    dialog.EDataAcquisto()->setDate(QDate(2024, 2, 28));
    EXPECT_EQ(dialog.EValuta()->text(), UserNumberText(3));
    dialog.BitBtn1Click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.EDataAcquisto());
    EXPECT_TRUE(isRed(dialog.EDataAcquisto()) && isRed(dialog.LDataAcquisto()));
    EXPECT_FALSE(b.progetto.CommitSale(b.holdingId, QDate(2024, 2, 28), 3))
        << "nor does the portfolio take it";
    dialog.EDataAcquisto()->setDate(QDate(2024, 3, 1));
    EXPECT_FALSE(isRed(dialog.EDataAcquisto()));
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CommitTrade, ASplitBetweenPurchaseAndSaleKeepsTheWorthOfTheShares)
{
    // 10 shares at 100 on 1 March; the stock splits 2:1 (or 1:2) on 1 April
    struct Case
    {
        const char *what;
        double split; // of the rows before the split day
        double sold; // the price typed after the split
        double units, cashAfterSale, gain;
    };
    const Case cases[] = {
        { "2:1, sold at a gain", -50, 55, 2, 1100, 100 },
        { "2:1, sold at a loss", -50, 45, 2, 900, -100 },
        { "1:2 (reverse)", 100, 210, 0.5, 1050, 50 },
        { "no split", 0, 110, 1, 1100, 100 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Book b;
        b.progetto.AppendCashMovement(1000, QDate(2024, 1, 2));
        b.addQuote(QDate(2024, 3, 1), 100, c.split);
        b.addQuote(QDate(2024, 4, 2), c.sold);
        const int id = b.buy(10, 100, QDate(2024, 3, 1));
        TVendite dialog(b.holding(), b.quotes);
        dialog.EDataAcquisto()->setDate(QDate(2024, 4, 2));
        EXPECT_EQ(dialog.EValuta()->text(), UserNumberText(c.sold));
        EXPECT_EQ(dialog.LGuadagno()->text(), MoneyText(c.gain));
        dialog.BitBtn1Click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(dialog.units(), c.units);
        ASSERT_TRUE(b.progetto.CommitSale(b.holdingId, dialog.day(), dialog.price(), dialog.units()));
        EXPECT_DOUBLE_EQ(b.progetto.CashBalance(), c.cashAfterSale);
        // the sale is stored as typed; read in the purchase's units it gives the same gain
        EXPECT_EQ(b.progetto.OperazioneById(id)->ValutaVendita, c.sold);
        const auto read = SalesInPurchaseUnits(b.progetto.Operazioni());
        ASSERT_EQ(read.size(), 1);
        EXPECT_DOUBLE_EQ(read[0].Guadagno(), c.gain);
        const OperationsReport report = ReadOperationsReport(b.progetto, kC);
        ASSERT_EQ(report.bands.size(), 1);
        EXPECT_EQ(report.bands[0].Guadagno, MoneyText(c.gain, kC));
        EXPECT_EQ(report.title.totalPositive, MoneyText(std::max(c.gain, 0.0), kC));
    }
}

TEST(CommitTrade, RefusesWhatNoPositionCanBeWithNothingWritten)
{
    Book b;
    b.progetto.AppendCashMovement(1000, QDate(2024, 1, 2));
    const struct
    {
        int quantita;
        double valuta;
    } refused[] = { { 0, 2.5 }, { 5, 0 }, { 5, -1 }, { 2000000000, 1e300 },
        { 5, std::numeric_limits<double>::quiet_NaN() } };
    for (const auto &r : refused)
        EXPECT_EQ(b.buy(r.quantita, r.valuta), 0) << r.quantita << " " << r.valuta;
    EXPECT_EQ(b.count("Operazioni"), 0);
    EXPECT_FALSE(b.holding().Acquistate);
    EXPECT_EQ(b.progetto.CashBalance(), 1000);

    b.buy(10, 2.5);
    for (const double price : { 0.0, -3.0, std::numeric_limits<double>::infinity() })
        EXPECT_FALSE(b.progetto.CommitSale(b.holdingId, QDate(2024, 4, 2), price)) << price;
    EXPECT_TRUE(b.holding().Acquistate);
    EXPECT_EQ(b.progetto.CashBalance(), 975);
}

TEST(TradeCommands, BuyAndSellWithTheTimerSuspendedWhileTheDialogIsOpen)
{
    Book b;
    TArchivio archivio;
    archivio.BindCountry(QStringLiteral("Italia"));
    const auto stock = archivio.stock(13);
    ASSERT_TRUE(stock);
    FakeMainWindow main;
    DialogScript script;
    bool timerInside = true;
    script.onModal = [&](QDialog &d) {
        timerInside = main.timer;
        auto &dialog = dynamic_cast<TAcquisti &>(d);
        dialog.EQuantita()->setText(QStringLiteral("100"));
        dialog.EValuta()->setText(UserNumberText(2.5));
        dialog.BitBtn1Click();
        return dialog.result();
    };
    EXPECT_TRUE(AAcquistareExecute(
        nullptr, main, b.progetto, archivio, b.quotes, b.holding(), QStringLiteral("ITALIA")));
    EXPECT_FALSE(timerInside);
    EXPECT_TRUE(main.timer) << "the timer gets its state back";
    const auto ops = b.progetto.Operazioni();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].NomeAzione, stock->NomeAzione);
    EXPECT_EQ(ops[0].NomeIndice, archivio.index(stock->id_padre)->NomePadre);
    EXPECT_EQ(ops[0].NomeNAzione, QStringLiteral("ITALIA"));
    EXPECT_EQ(ops[0].Id_Azione, 13);
    EXPECT_EQ(ops[0].DataAcquisto, QDate::currentDate());
    EXPECT_EQ(b.progetto.CashBalance(), -250);

    // a refused write is told and leaves the holding as it was
    b.failOn("Contanti");
    timerInside = true;
    script.onModal = [&](QDialog &d) {
        timerInside = main.timer;
        auto &dialog = dynamic_cast<TVendite &>(d);
        dialog.EValuta()->setText(UserNumberText(3));
        dialog.BitBtn1Click();
        return dialog.result();
    };
    EXPECT_FALSE(AVendereExecute(nullptr, main, b.progetto, b.quotes, b.holding()));
    EXPECT_FALSE(timerInside);
    EXPECT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(b.holding().Acquistate);
    EXPECT_FALSE(b.progetto.Operazioni()[0].DataVendita.isValid());

    // Cancel stores nothing
    script.onModal = [](QDialog &) { return int(QDialog::Rejected); };
    EXPECT_FALSE(AVendereExecute(nullptr, main, b.progetto, b.quotes, b.holding()));
    EXPECT_TRUE(b.holding().Acquistate);
    EXPECT_EQ(script.messages.size(), 1);
}
