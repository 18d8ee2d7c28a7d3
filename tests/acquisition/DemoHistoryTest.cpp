/*
 * Checks the Demo as a fresh root receives it. Every followed stock's quote file must hold the
 * simulator's prices day by day, and the registry's UltimoStorico and Variazione must agree with
 * the last rows. The single holding must be bought at a stored close and paid from cash. SetUp
 * lays out the demo and its history, opens portfolio 1.por, loads the English strings and only
 * then makes the registry object; followed(), quotesOf() and expectSeries() all read through these
 * members. Two tests then run a simulated history download after the last shipped day and check
 * which years it asks for and that the series goes on without a gap.
 */
#include "AcquisitionTestSupport.h"
#include "ProgramData.h"
#include "ULinguaggi.h"
#include "UMerge.h"
#include "UScaricaDati.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Both bounds come from build-time macros in ISO form; a malformed value gives an invalid QDate,
// and every comparison against it then fails.
const QDate kFirstDay = QDate::fromString(QStringLiteral(TAVREL_DEMO_FIRST_DAY), Qt::ISODate);
const QDate kLastDay = QDate::fromString(QStringLiteral(TAVREL_DEMO_LAST_DAY), Qt::ISODate);

// The Demo as a new root gets it: its portfolio, its registry and its quote files.
class DemoHistory : public ::testing::Test
{
protected:
    // Order matters: the demo history is installed over the demo, and the registry object is made
    // last so it opens the files already in place.
    void SetUp() override
    {
        root.installDemo();
        root.installDemoHistory();
        progetto.OpenPortfolio(QStringLiteral("1.por"));
        LoadLanguage(QStringLiteral("English"));
        archivio = std::make_unique<TArchivio>();
    }

    // the registry an install lays out beside a user's own quote file of a Demo stock
    void useRegistryWithoutTheDemosDays()
    {
        // The registry object is destroyed before its file is replaced, and a new one is made at
        // the end so it reads the staged copy, not the demo's.
        archivio.reset();
        const QString registry = root.file(QStringLiteral("Archivio/Archivio.tvr"));
        QFile::remove(registry);
        ASSERT_TRUE(
            QFile::copy(TestRoot::stageFile(QStringLiteral("Archivio/Archivio.tvr")), registry));
        // QFile::copy keeps the source's permissions, so owner write is added back; the download
        // that follows must be able to stamp stocks in this copy.
        QFile::setPermissions(registry, QFile::permissions(registry) | QFile::WriteOwner);
        archivio = std::make_unique<TArchivio>();
    }

    // A download after the last shipped day: it asks for no year before oldestYearAsked (or,
    // when that is 0, goes back beyond the shipped days) and leaves every file holding the
    // simulator's days without a gap, the shipped ones unchanged.
    void expectDownloadContinuesTheSeries(int oldestYearAsked)
    {
        // A fixed day after the shipped ones, so the simulator's answers and the expected
        // UltimoStorico repeat on every run.
        const quotegen::Date today { std::chrono::year(2027), std::chrono::January,
            std::chrono::day(15) };
        QuotedOptions options;
        options.today = today;
        Simulator sim(root, options);
        RecordingMainWindow window;
        ProgressWindows windows;
        AScaricaDatiExecute(
            SimulatedContext(sim, progetto, *archivio, quotazioni, window, windows.factory()));

        // The oldest year is the four characters after "&c=" in each history request:
        // "...&c=2026&d=05..." gives 2026. It starts at 9999, so a run that asks nothing fails
        // both expectations below.
        int oldest = 9999;
        for (const QString &r : sim.requests())
            oldest = std::min(oldest, r.section(QStringLiteral("&c="), 1).left(4).toInt());
        // Zero selects the case where the whole history must be fetched again, and only a bound
        // below the first shipped year can be checked.
        if (oldestYearAsked)
            EXPECT_EQ(oldest, oldestYearAsked);
        else
            EXPECT_LT(oldest, kFirstDay.year()) << "the whole history is fetched";

        // For each stock, the days from the first shipped day up to today must be continuous; the
        // first row shows whether earlier history was fetched as well.
        for (const StockWithIndexRow &s : followed()) {
            const QList<QuoteRow> rows
                = expectSeries(s, sim.responder(), kFirstDay, ToQDate(today));
            if (oldestYearAsked)
                EXPECT_EQ(rows.first().Data, kFirstDay) << "rows from before the shipped ones";
            else
                EXPECT_LT(rows.first().Data, kFirstDay) << "the history before the shipped days";
            EXPECT_EQ(s.stock.UltimoStorico, ToQDate(today));
        }
    }

    // A portfolio row whose stock is not in the registry records a failure and is left out, so
    // callers see only the stocks that were found.
    std::vector<StockWithIndexRow> followed() const
    {
        std::vector<StockWithIndexRow> out;
        for (const PortafoglioRow &row : progetto.Portafoglio()) {
            const auto stock = archivio->StockWithIndex(row.Nazione, row.id_Azione);
            EXPECT_TRUE(stock) << row.Nazione.toStdString() << " " << row.id_Azione;
            if (stock)
                out.push_back(*stock);
        }
        return out;
    }

    // The shared quotazioni is reopened on each stock's file in turn; a missing file records a
    // failure and gives an empty list.
    QList<QuoteRow> quotesOf(const StockWithIndexRow &s)
    {
        const QString path = QuoteFilePath(s.country, s.stock.id);
        if (!QFile::exists(path)) {
            ADD_FAILURE() << "no quote file " << path.toStdString();
            return {};
        }
        quotazioni.OpenQuoteFile(path);
        return quotazioni.Valute();
    }

    // Every row of the file is the simulator's row of its day as a history download stores
    // it, and the days from..to are all there; earlier rows are left to the caller.
    QList<QuoteRow> expectSeries(
        const StockWithIndexRow &s, const QuoteResponder &simulator, QDate from, QDate to)
    {
        // The simulator keys its series by the stock's download name, not by its display name.
        const std::string symbol = s.stock.NomeDown.toStdString();
        const quotegen::PriceSeries series = simulator.series(symbol);
        const QList<QuoteRow> rows = quotesOf(s);
        QList<QDate> days;
        for (const QuoteRow &row : rows) {
            SCOPED_TRACE(symbol + " " + row.Data.toString(Qt::ISODate).toStdString());
            // A stored row on a day the simulator did not generate is reported and skipped, so its
            // fields are not compared.
            const auto day = series.day(ToYmd(row.Data));
            if (!day) {
                ADD_FAILURE() << "a day the simulator has no prices for";
                continue;
            }
            EXPECT_EQ(row.Apertura, day->open);
            EXPECT_EQ(row.Massimo, day->high);
            EXPECT_EQ(row.Minimo, day->low);
            EXPECT_EQ(row.Chiusura, day->close);
            EXPECT_EQ(row.Volume, double(day->volume));
            EXPECT_EQ(row.id_azione, s.stock.id);
            EXPECT_EQ(row.Nazione, s.country);
            // A history download stores no time of day, no split and no hand-fixed flag, unlike a
            // current-quote row.
            EXPECT_FALSE(row.Ora.isValid());
            EXPECT_EQ(row.Split, 0);
            EXPECT_FALSE(row.Imposto);
            // Rows before from are still checked field by field but are not counted, so the caller
            // decides what the earlier days must be.
            if (row.Data >= from)
                days << row.Data;
        }
        QList<QDate> expected;
        // series.days lists the newest day first, so prepending gives the ascending order the
        // file's rows come in.
        for (const quotegen::Day &d : series.days(ToYmd(from), ToYmd(to)))
            expected.prepend(ToQDate(d.date));
        // Comparing whole lists catches missing, extra and misordered days alike; the message
        // shows only the two counts.
        EXPECT_TRUE(days == expected)
            << symbol << ": " << days.size() << " days from "
            << from.toString(Qt::ISODate).toStdString() << ", " << expected.size() << " expected";
        return rows;
    }

    TestRoot root;
    TProgetto progetto;
    // One quote store serves every quotesOf call, each reopening it on another stock's file.
    TQuotazioni quotazioni;
    std::unique_ptr<TArchivio> archivio; // opened on the registry laid out
};

} // namespace

TEST_F(DemoHistory, EveryStockHoldsTheSimulatorsDaysAndTheRegistryRemembersThem)
{
    // A responder with default options generates the series the shipped quote files are checked
    // against.
    const QuoteResponder simulator({});
    const auto stocks = followed();
    // Ten followed stocks and ten shipped quote files, so no file belongs to a stock outside the
    // portfolio.
    ASSERT_EQ(stocks.size(), 10u);
    EXPECT_EQ(TestRoot::demoQuoteFiles().size(), 10) << "a quote file for no Demo stock";
    for (const StockWithIndexRow &s : stocks) {
        const QList<QuoteRow> rows = expectSeries(s, simulator, kFirstDay, kLastDay);
        // At least two rows are needed, because Variazione is compared with the change between the
        // last two closes.
        ASSERT_GE(rows.size(), 2);
        EXPECT_GE(rows.first().Data, kFirstDay);
        // as the last quote download of the last day would have left the stock
        EXPECT_EQ(s.stock.UltimoStorico, kLastDay) << s.stock.NomeAzione.toStdString();
        EXPECT_EQ(
            s.stock.Variazione, Variation(rows.last().Chiusura, rows.at(rows.size() - 2).Chiusura))
            << s.stock.NomeAzione.toStdString();
    }
}

// Each bought portfolio row must match its quote, its operation and its cash movement; exactly one
// such row is expected.
TEST_F(DemoHistory, HoldingWasBoughtAtTheShippedCloseAndPaidFromTheCash)
{
    int held = 0;
    for (const PortafoglioRow &row : progetto.Portafoglio()) {
        if (!row.Acquistate)
            continue;
        ++held;
        const auto stock = archivio->StockWithIndex(row.Nazione, row.id_Azione);
        ASSERT_TRUE(stock);
        const QList<QuoteRow> rows = quotesOf(*stock);
        const auto bought = std::find_if(rows.begin(), rows.end(),
            [&](const QuoteRow &q) { return q.Data == row.DataAcquisto; });
        ASSERT_NE(bought, rows.end()) << "no quote on the day of the purchase";
        // The purchase price is the stored close of the purchase day, compared exactly.
        EXPECT_EQ(row.ValutaAcquisto, bought->Chiusura);

        const QList<OperazioneRow> operations = progetto.Operazioni();
        // The operation is found by the portfolio row's id_Trans; it must still be open, with no
        // sale date.
        const auto op = std::find_if(operations.begin(), operations.end(),
            [&](const OperazioneRow &o) { return o.id == row.id_Trans; });
        ASSERT_NE(op, operations.end());
        EXPECT_EQ(op->DataAcquisto, row.DataAcquisto);
        EXPECT_EQ(op->ValutaAcquisto, row.ValutaAcquisto);
        EXPECT_EQ(op->Quantita, row.Quantita);
        EXPECT_EQ(op->Id_Azione, row.id_Azione);
        EXPECT_EQ(op->NomeAzione, stock->stock.NomeAzione);
        EXPECT_EQ(op->NomeIndice, stock->index.NomePadre);
        EXPECT_FALSE(op->DataVendita.isValid());

        const QList<CashMovement> cash = progetto.Contanti();
        const auto paid = std::find_if(cash.begin(), cash.end(),
            [&](const CashMovement &c) { return c.Data == row.DataAcquisto; });
        ASSERT_NE(paid, cash.end());
        // The cash movement on the purchase day takes away quantity times price; for example, 10
        // shares at 2.5 give -25.
        EXPECT_DOUBLE_EQ(paid->Modifica, -row.Quantita * row.ValutaAcquisto);
        EXPECT_GE(cash.last().Quantita, 0) << "the purchase was paid from a deposit";
        // a holding that would raise an alert at once makes a poor first download
        const double last = rows.last().Chiusura;
        // The callback gives EvaluateAlerts the highest Massimo from the purchase day on; an empty
        // result means the holding raises no alert at its last close.
        EXPECT_TRUE(EvaluateAlerts(row, last, [&] {
            double highest = 0;
            for (const QuoteRow &q : rows)
                highest = q.Data >= row.DataAcquisto ? std::max(highest, q.Massimo) : highest;
            return highest;
        }).isEmpty());
    }
    EXPECT_EQ(held, 1);
}

TEST_F(DemoHistory, NextDownloadAsksOnlyForTheYearsFromTheLastShippedDayOn)
{
    // The last shipped day is in the registry, so the download starts from that day's year and
    // keeps the shipped rows as they are.
    expectDownloadContinuesTheSeries(kLastDay.year());
}

TEST_F(DemoHistory, BesideAUsersQuoteFileTheRegistryMakesTheNextDownloadFetchEverything)
{
    // With this registry the Demo's stocks carry none of the shipped days, so the existing quote
    // files do not stop a full history fetch.
    useRegistryWithoutTheDemosDays();
    expectDownloadContinuesTheSeries(0);
}
