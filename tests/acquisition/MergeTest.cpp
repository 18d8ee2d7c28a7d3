/*
 * Tests how downloaded data is merged into a stock's quote file. MergeHistory handles daily
 * history lines, MergeQuotes handles current-quote lines, and EvaluateAlerts decides the threshold
 * alerts a quote raises. The Merge fixture loads English, clears the shared download error log,
 * opens the quote file of stock 14 of Italia, reads that stock's registry row and prepares a
 * holding for it. addRow writes rows straight into Valute with SQL, bypassing the merge. Tests
 * read back the Valute rows, the stock's Variazione and the text MergeQuotes adds to
 * DownloadErrorLog.
 */
#include "DMArchivio.h"
#include "DownloadErrorLog.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "TestRoot.h"
#include "ULinguaggi.h"
#include "UMerge.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// ENI (Italia 14) under FTSE MIB, its quote file open
class Merge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadLanguage(QStringLiteral("English"));
        // The log outlives each test, and the alert tests compare its whole text, so it must start
        // empty.
        DownloadErrorLog().clear();
        QDir().mkpath(QuoteFolder(QStringLiteral("Italia")));
        quotes.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), 14));
        // The result is dereferenced without a check, so the test data must hold stock 14 of
        // Italia.
        eni = *registry.StockWithIndex(QStringLiteral("Italia"), 14);
        holding.id_Azione = 14;
        holding.Nazione = QStringLiteral("Italia");
    }

    // The row is inserted with id_azione 0 and Nazione 'old', so a test can see whether a merge
    // rewrites the stock and country. Low and open are 1 and volume is 7, values that no merged
    // line supplies. Imposto marks the row as fixed by hand; split is its stored adjustment, such
    // as -50.
    void addRow(const char *day, double close, double high, bool imposto = false, double split = 0)
    {
        RunSql(quotes.database(),
            QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Data, Chiusura, Massimo, "
                           "Minimo, Apertura, "
                           "Volume, Split, Imposto) VALUES (0, 'old', ?, ?, ?, 1, 1, 7, ?, ?)"),
            { QString::fromLatin1(day), close, high, split, int(imposto) });
    }

    // Builds a one-line current-quote response: fields split by semicolons, decimal commas, and a
    // dd/mm/yyyy day. The price fills both the last and the high field, and open is 1,5, low 1,25,
    // volume 1000.
    QStringList quoteLine(const char *day, const char *price) const
    {
        return { QStringLiteral("ENI.MI;%1;17:35;%2;+0,1;1,5;%1;1,25;1000")
                     .arg(QLatin1String(price), QLatin1String(day)) };
    }

    // Binds the registry to Italia and reads stock 14's Variazione; an empty optional means no
    // merge set one.
    std::optional<double> variazione() const
    {
        registry.BindCountry(QStringLiteral("Italia"));
        return registry.stock(14)->Variazione;
    }

    // The title line that begins each block of alerts in the log, with a CR before and after it.
    QString header() const { return QStringLiteral("\rENI - Italia - FTSE MIB\r"); }

    TestRoot root;
    // Mutable because the const variazione() must bind the registry.
    mutable TArchivio registry;
    TQuotazioni quotes;
    StockWithIndexRow eni;
    PortafoglioRow holding;
};

} // namespace

// History lines hold date, open, high, low, close, volume and adjusted close, split by commas. The
// four-field-short line, the N/A line, the non-ISO date, the header line and the empty line are
// skipped: five in all.
TEST_F(Merge, HistoryKeepsOneRowPerDayAndSkipsLinesReadInPart)
{
    const HistoryMerge merge = MergeHistory(quotes, 14, QStringLiteral("Italia"),
        { QStringLiteral("2005-06-30,12.50,12.80,12.40,12.75,1500000,12.75"),
            QStringLiteral("2005-06-29,11.50,11.80,11.40,11.75,900,11.75"),
            // the same day again: the later line wins
            QStringLiteral("2005-06-29,11.00,11.90,10.90,11.10,1000,11.10"),
            QStringLiteral("2005-06-28,1,2,0.5,1.5,100"),
            QStringLiteral("2005-06-27,1,2,N/A,1.5,100,1.5"),
            QStringLiteral("27-Jun-05,1,2,0.5,1.5,100,1.5"),
            QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close"), QString() });
    // stored counts three written lines, the repeated 29 June included, while only two rows remain
    // in the file.
    EXPECT_EQ(merge.stored, 3);
    EXPECT_EQ(merge.skipped, 5);
    const auto rows = quotes.Valute();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Data, QDate(2005, 6, 29));
    // These are the values of the second 29 June line, showing that it replaced the first.
    EXPECT_EQ(rows[0].Apertura, 11.0);
    EXPECT_EQ(rows[0].Massimo, 11.9);
    EXPECT_EQ(rows[0].Minimo, 10.9);
    EXPECT_EQ(rows[0].Chiusura, 11.1);
    EXPECT_EQ(rows[0].Volume, 1000);
    EXPECT_EQ(rows[1].Data, QDate(2005, 6, 30));
    EXPECT_EQ(rows[1].Chiusura, 12.75);
    // History rows get the real stock and country, but no time, no split adjustment and no
    // hand-fixed mark.
    for (const QuoteRow &r : rows) {
        EXPECT_EQ(r.id_azione, 14);
        EXPECT_EQ(r.Nazione, QStringLiteral("Italia"));
        EXPECT_FALSE(r.Ora.isValid());
        EXPECT_EQ(r.Split, 0);
        EXPECT_FALSE(r.Imposto);
    }
}

// The rows go to the engine as the driver would write them: a day as ISO text whatever its
// shape in the line, the stock as a whole number, prices and volume as reals, on every row.
TEST_F(Merge, HistoryStoresDaysAsIsoTextAndEveryRowAsTheStocks)
{
    MergeHistory(quotes, 14, QStringLiteral("Italia"),
        { QStringLiteral("2005-7-1,1,2,0.5,1.5,100,1.5"),
            QStringLiteral("2005-06-30,12.50,12.80,12.40,12.75,1500000,12.75"),
            QStringLiteral("1999-12-31,1,2,0.5,1.5,0,1.5") });
    // SQLite's typeof shows the stored types. Data must be ISO text even for the line dated
    // 2005-7-1, id_azione an integer, high and volume reals, and Ora null.
    QSqlQuery q = RunSql(quotes.database(),
        QStringLiteral("SELECT Data || ' ' || typeof(id_azione) || ' ' || id_azione || ' ' || "
                       "Nazione || ' ' || typeof(Massimo) || ' ' || typeof(Volume) || ' ' || "
                       "typeof(Ora) || ' ' || Imposto FROM Valute ORDER BY Data"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(),
        "1999-12-31 integer 14 Italia real real null 0\n"
        "2005-06-30 integer 14 Italia real real null 0\n"
        "2005-07-01 integer 14 Italia real real null 0");
}

// The hand-fixed 30 June row keeps its close, high and volume, yet its id_azione and Nazione
// change from 0 and 'old' to the stock's. The plain 29 June row takes the new close but keeps its
// Split of -50.
TEST_F(Merge, HistoryLeavesHandFixedPricesAloneButNotTheStockAndCountry)
{
    addRow("2005-06-30", 99, 100, true, -50);
    addRow("2005-06-29", 99, 100, false, -50);
    MergeHistory(quotes, 14, QStringLiteral("Italia"),
        { QStringLiteral("2005-06-30,12.50,12.80,12.40,12.75,1500000,12.75"),
            QStringLiteral("2005-06-29,11.50,11.80,11.40,11.75,900,11.75") });
    const auto fixed = quotes.QuoteOn(QDate(2005, 6, 30));
    EXPECT_EQ(fixed->Chiusura, 99);
    EXPECT_EQ(fixed->Massimo, 100);
    EXPECT_EQ(fixed->Volume, 7);
    EXPECT_EQ(fixed->id_azione, 14);
    EXPECT_EQ(fixed->Nazione, QStringLiteral("Italia"));
    EXPECT_TRUE(fixed->Imposto);
    const auto plain = quotes.QuoteOn(QDate(2005, 6, 29));
    EXPECT_EQ(plain->Chiusura, 11.75);
    // the adjustment stays until the splits are applied again
    EXPECT_EQ(plain->Split, -50);
}

// StoreError reaches the caller, and the 29 June row with close 99 stays as it was: nothing of the
// merge is kept.
TEST_F(Merge, AFailedMergeStoresNothing)
{
    addRow("2005-06-29", 99, 100);
    // Nazione holds at most 20 characters: the merge fails on its first row
    EXPECT_THROW(MergeHistory(quotes, 14, QStringLiteral("A country name too long to store"),
                     { QStringLiteral("2005-06-29,11.50,11.80,11.40,11.75,900,11.75"),
                         QStringLiteral("2005-06-30,12.50,12.80,12.40,12.75,1500000,12.75") }),
        StoreError);
    const auto rows = quotes.Valute();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Chiusura, 99);
}

// A split halved the price on 2 June 2025; history merged later must not show a false jump.
TEST_F(Merge, RowsStoredBeforeTheNewestSplitTakeTheSplitAdjustment)
{
    // The line's high is 30, and the close fills both the close and the adjusted-close fields.
    const auto historyLine = [](const char *day, const char *close) {
        return QStringLiteral("%1,1,30,0.5,%2,100,%2")
            .arg(QLatin1String(day), QLatin1String(close));
    };
    const struct
    {
        const char *what;
        bool quote; // the lines go through the current-quote merge
        QStringList lines;
        QList<std::pair<const char *, double>> expected; // Split by day, every row
    } cases[] = {
        { "older history", false,
            { historyLine("2025-06-02", "10"), historyLine("2025-05-30", "20"),
                historyLine("2023-12-01", "18") },
            { { "2023-12-01", -50 }, { "2025-05-29", -50 }, { "2025-05-30", -50 },
                { "2025-06-02", 0 }, { "2025-06-03", 0 } } },
        { "history from the split day on", false, { historyLine("2025-06-02", "10") },
            { { "2025-05-29", -50 }, { "2025-06-02", 0 }, { "2025-06-03", 0 } } },
        { "a late quote of a day before the split", true, quoteLine("30/05/2025", "20"),
            { { "2025-05-29", -50 }, { "2025-05-30", -50 }, { "2025-06-03", 0 } } },
    };
    // Each round starts from a -50 split on 2 June 2025, an unadjusted 3 June row, and a 29 May
    // row already adjusted. Every day before 2 June must end at Split -50 and every later day at
    // 0, whichever merge brings the lines.
    for (const auto &c : cases) {
        RunSql(quotes.database(), QStringLiteral("DELETE FROM Valute"));
        RunSql(quotes.database(), QStringLiteral("DELETE FROM Split"));
        quotes.SaveSplit({ 0, QDate(2025, 6, 2), -50 });
        addRow("2025-06-03", 10.5, 11);
        addRow("2025-05-29", 21, 22, false, -50);
        if (c.quote)
            MergeQuotes(quotes, registry, eni, holding, c.lines);
        else
            MergeHistory(quotes, 14, QStringLiteral("Italia"), c.lines);
        const QList<QuoteRow> rows = quotes.Valute();
        ASSERT_EQ(rows.size(), c.expected.size()) << c.what;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Data.toString(Qt::ISODate), QLatin1String(c.expected[i].first))
                << c.what;
            EXPECT_EQ(rows[i].Split, c.expected[i].second) << c.what << " " << c.expected[i].first;
        }
    }
    // the newest day is compared with the late quote's day on the same basis
    EXPECT_EQ(variazione(), Variation(10.5, 10));
}

// The adjustment is part of the merge: when it cannot be written, no merged row stays either.
TEST_F(Merge, AMergeWhoseSplitAdjustmentFailsStoresNothing)
{
    quotes.SaveSplit({ 0, QDate(2025, 6, 2), -50 });
    addRow("2025-06-03", 10.5, 11);
    // The trigger aborts any update setting Split to -50, so adjusting the older merged rows
    // fails. Both merges must then throw StoreError.
    RunSql(quotes.database(),
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Split ON Valute "
                       "WHEN NEW.Split = -50 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(MergeHistory(quotes, 14, QStringLiteral("Italia"),
                     { QStringLiteral("2025-06-03,1,30,0.5,12,100,12"),
                         QStringLiteral("2023-12-01,1,30,0.5,18,100,18") }),
        StoreError);
    EXPECT_THROW(
        MergeQuotes(quotes, registry, eni, holding, quoteLine("30/05/2025", "20")), StoreError);
    const auto rows = quotes.Valute();
    ASSERT_EQ(rows.size(), 1);
    // The close is 10.5, not the 12 of the 3 June line: that update was undone together with the
    // rest of the merge.
    EXPECT_EQ(rows[0].Chiusura, 10.5);
}

// A current quote replaces the day's row even when it is marked Imposto, which stays set, and it
// stores the time. The variation compares with the previous day: 10.5 against 10 gives +5 %.
TEST_F(Merge, QuoteOverwritesTheDaysRowEvenWhenFixedByHandAndSetsTheVariation)
{
    addRow("2005-06-29", 10.0, 11);
    addRow("2005-06-30", 99, 100, true);
    MergeQuotes(quotes, registry, eni, holding, quoteLine("30/06/2005", "10,5"));
    const auto row = quotes.QuoteOn(QDate(2005, 6, 30));
    EXPECT_EQ(row->Chiusura, 10.5);
    EXPECT_EQ(row->Massimo, 10.5);
    EXPECT_EQ(row->Minimo, 1.25);
    EXPECT_EQ(row->Apertura, 1.5);
    EXPECT_EQ(row->Volume, 1000);
    EXPECT_EQ(row->Ora, QTime(17, 35));
    EXPECT_TRUE(row->Imposto);
    EXPECT_EQ(quotes.Valute().size(), 2);
    EXPECT_EQ(variazione(), 5.0);

    // a later day appends a row and compares with the previous latest
    MergeQuotes(quotes, registry, eni, holding, quoteLine("01/07/2005", "9,45"));
    EXPECT_EQ(quotes.Valute().size(), 3);
    EXPECT_EQ(variazione(), -10.0);
    EXPECT_TRUE(DownloadErrorLog().isEmpty());
}

// Variation(new, old) is (new - old) / old in percent, rounded to two decimals, so 10 against 3
// gives 233.33. It is 0 when old is 0.
TEST_F(Merge, VariationComparesSplitAdjustedClosesAndNeverDividesByZero)
{
    // alone: no change
    MergeQuotes(quotes, registry, eni, holding, quoteLine("30/06/2005", "10"));
    // With no earlier row to compare with, the variation is 0.
    EXPECT_EQ(variazione(), 0.0);
    // the day before closed at 20 before a split that halves the price
    addRow("2005-06-29", 20, 21, false, -50);
    MergeQuotes(quotes, registry, eni, holding, quoteLine("30/06/2005", "10,5"));
    EXPECT_EQ(variazione(), 5.0);
    // A previous close of 0 must yield 0 instead of dividing by zero.
    RunSql(quotes.database(),
        QStringLiteral("UPDATE Valute SET Chiusura = 0 WHERE Data = '2005-06-29'"));
    MergeQuotes(quotes, registry, eni, holding, quoteLine("30/06/2005", "10,5"));
    EXPECT_EQ(variazione(), 0.0);

    EXPECT_EQ(Variation(10.0, 3.0), 233.33);
    EXPECT_EQ(Variation(1.0, 0.0), 0.0);
}

// These lines either lack a date, are cut short, give N/A for the values, or are empty. None may
// store a row, set a variation or log an alert, even though the holding is set up so that any
// evaluated quote would raise a loss alert.
TEST_F(Merge, AQuoteLineWithoutADateOrReadInPartChangesNothing)
{
    for (const char *line :
        { "ENI.MI;10,5;17:35;N/A;+0,1;1,5;10,5;1,25;1000", "ENI.MI;10,5;17:35;30/06/2005;+0,1;1,5",
            "ENI.MI;0,00;N/A;N/A;N/A;N/A;N/A;N/A;0", "" }) {
        holding.Acquistate = true;
        holding.ValutaAcquisto = 100;
        holding.MaxPerd = 1;
        MergeQuotes(quotes, registry, eni, holding, { QString::fromLatin1(line) });
        EXPECT_TRUE(quotes.Valute().isEmpty()) << line;
        EXPECT_FALSE(variazione()) << line;
        EXPECT_TRUE(DownloadErrorLog().isEmpty()) << line;
    }
}

// The index line carries an extra percent-change field before the time, yet its values land in the
// same columns. A missing volume is stored as 0 and a missing time as an invalid QTime, replacing
// what the earlier quote stored.
TEST_F(Merge, AQuoteWithoutAVolumeOrATimeIsStoredWithoutThem)
{
    const struct
    {
        const char *line;
        QTime time;
        double volume;
    } cases[] = {
        // the service seldom knows an index's volume
        { "^FTSEMIB;30547,1;+0,31%;17:35;30/06/2005;+93;30486;30761,5;30397;N/A", QTime(17, 35),
            0 },
        { "ENI.MI;30547,1;N/A;30/06/2005;+93;30486;30761,5;30397;1000", QTime(), 1000 },
    };
    for (const auto &c : cases) {
        // an earlier quote of the day leaves its time and volume behind
        MergeQuotes(quotes, registry, eni, holding, quoteLine("30/06/2005", "10"));
        MergeQuotes(quotes, registry, eni, holding, { QString::fromLatin1(c.line) });
        const auto rows = quotes.Valute();
        ASSERT_EQ(rows.size(), 1) << c.line;
        EXPECT_EQ(rows[0].Data, QDate(2005, 6, 30)) << c.line;
        EXPECT_EQ(rows[0].Chiusura, 30547.1) << c.line;
        EXPECT_EQ(rows[0].Apertura, 30486) << c.line;
        EXPECT_EQ(rows[0].Massimo, 30761.5) << c.line;
        EXPECT_EQ(rows[0].Minimo, 30397) << c.line;
        EXPECT_EQ(rows[0].Ora, c.time) << c.line;
        EXPECT_EQ(rows[0].Volume, c.volume) << c.line;
    }
}

// EvaluateAlerts takes a holding, a close and a callback giving the highest high, and returns
// alert numbers in a fixed order. The callback is asked exactly once for a held row with a
// purchase price and a positive stop, and never otherwise.
TEST(EvaluateAlerts, ThresholdsOfHeldAndFollowedRows)
{
    const auto row = [](bool held, double v, double maxPerd, double maxGua, double stop,
                         double massimo, double minimo) {
        PortafoglioRow r;
        r.Acquistate = held;
        r.ValutaAcquisto = v;
        r.MaxPerd = maxPerd;
        r.MaxGua = maxGua;
        r.Stop = stop;
        r.Massimo = massimo;
        r.Minimo = minimo;
        return r;
    };
    // Loss and gain must pass their limits strictly: with a purchase at 100 and limits of 10 % and
    // 20 %, closes of 90 and 120 raise nothing, while 89.9 and 120.01 do. The stop uses the
    // highest high: 10 % below 150 is 135, so 136 passes and 134 alerts. The upper and lower
    // levels alert when reached, including 50 and 40 exactly.
    const struct
    {
        const char *what;
        PortafoglioRow holding;
        double close;
        double highest;
        QList<int> alerts;
    } cases[] = {
        { "loss beyond the limit", row(true, 100, 10, 0, 0, 0, 0), 89.9, 0, { 51 } },
        { "loss at the limit", row(true, 100, 10, 0, 0, 0, 0), 90, 0, {} },
        { "gain at the limit", row(true, 100, 0, 20, 0, 0, 0), 120, 0, {} },
        { "gain beyond the limit", row(true, 100, 0, 20, 0, 0, 0), 120.01, 0, { 52 } },
        { "stop not reached", row(true, 100, 0, 0, 10, 0, 0), 136, 150, {} },
        { "stop reached", row(true, 100, 0, 0, 10, 0, 0), 134, 150, { 53 } },
        { "no high since the purchase", row(true, 100, 0, 0, 10, 0, 0), 1, 0, {} },
        { "not held", row(false, 100, 10, 20, 10, 50, 40), 1, 150, { 55 } },
        { "not held, upper level", row(false, 100, 10, 20, 10, 50, 40), 50, 150, { 54 } },
        { "no purchase price", row(true, 0, 10, 20, 10, 0, 0), 1, 150, {} },
        { "levels of 0", row(true, 100, 0, 0, 0, 0, 0), 0, 0, {} },
        { "lower level reached", row(true, 100, 0, 0, 0, 0, 40), 40, 0, { 55 } },
        { "every held alert in order", row(true, 100, 10, 20, 5, 50, 85), 80, 150,
            { 51, 53, 54, 55 } },
        { "gain and upper level", row(true, 100, 10, 20, 5, 130, 0), 130, 130, { 52, 54 } },
    };
    // In the "every held alert" case, 80 is 20 % below 100, under 142.5 (5 % below 150), at or
    // above 50 and at or below 85, so four alerts come in the order 51, 53, 54, 55. A highest high
    // of 0 raises no stop.
    for (const auto &c : cases) {
        int asked = 0;
        const QList<int> got = EvaluateAlerts(c.holding, c.close, [&] {
            ++asked;
            return c.highest;
        });
        EXPECT_EQ(got, c.alerts) << c.what;
        EXPECT_EQ(asked,
            c.holding.Acquistate && c.holding.ValutaAcquisto != 0 && c.holding.Stop > 0 ? 1 : 0)
            << c.what;
    }
}

// Each alert goes to the log as a CR-terminated line after the stock's title. The highest high
// used by the stop counts only rows from the purchase day on.
TEST_F(Merge, AlertsFormOneBlockPerStockWithTheHighestHighSinceThePurchase)
{
    // a higher high before the purchase does not count
    addRow("2005-01-03", 1000, 1000);
    addRow("2005-03-01", 140, 150);
    holding.Acquistate = true;
    holding.DataAcquisto = QDate(2005, 2, 1);
    holding.ValutaAcquisto = 100;
    holding.MaxPerd = 10;
    holding.Stop = 40;
    holding.Minimo = 85;
    MergeQuotes(quotes, registry, eni, holding, quoteLine("30/06/2005", "80"));
    // (150 - 80) / 150 = 46.7 % given back; against 1000 it would be 92 %
    EXPECT_EQ(DownloadErrorLog(),
        header() + Str(51) + QLatin1Char('\r') + Str(53) + QLatin1Char('\r') + Str(55)
            + QLatin1Char('\r'));
    // With Stop at 50, the 46.7 % given back no longer reaches it, so only the loss and
    // lower-level alerts stay.
    holding.Stop = 50;
    DownloadErrorLog().clear();
    MergeQuotes(quotes, registry, eni, holding, quoteLine("30/06/2005", "80"));
    EXPECT_EQ(
        DownloadErrorLog(), header() + Str(51) + QLatin1Char('\r') + Str(55) + QLatin1Char('\r'));

    // two lines in one response: a held row repeats its title, a followed one does not
    const QStringList twoDays = quoteLine("01/07/2005", "80") + quoteLine("04/07/2005", "80");
    DownloadErrorLog().clear();
    // Clearing MaxPerd and Stop leaves only the lower-level alert, since 80 is under Minimo 85.
    holding.MaxPerd = 0;
    holding.Stop = 0;
    MergeQuotes(quotes, registry, eni, holding, twoDays);
    const QString lower = Str(55) + QLatin1Char('\r');
    EXPECT_EQ(DownloadErrorLog(), header() + lower + header() + lower);
    DownloadErrorLog().clear();
    holding.Acquistate = false;
    MergeQuotes(quotes, registry, eni, holding, twoDays);
    EXPECT_EQ(DownloadErrorLog(), header() + lower + lower);
}

// Prices before the split are halved by their -50 adjustment before comparing, so the purchase at
// 100 counts as 50 and the high of 112 as 56.
TEST_F(Merge, ASplitUnderAHeldPositionRaisesNoLossGainOrStop)
{
    // 10 shares bought at 100 on 1 February; a 2:1 split on 1 March halves the earlier prices
    addRow("2005-02-01", 100, 104, false, -50);
    addRow("2005-02-15", 110, 112, false, -50);
    addRow("2005-03-01", 55, 56);
    holding.Acquistate = true;
    holding.Quantita = 10;
    holding.DataAcquisto = QDate(2005, 2, 1);
    holding.ValutaAcquisto = 100;
    struct Case
    {
        const char *what;
        double maxPerd, maxGua, stop;
        const char *price;
        QList<int> alerts;
    };
    const Case cases[] = {
        // 52 after the split is 104 before it: a gain of 4 %, given back 7.1 % from 112
        { "no loss", 10, 0, 0, "52", {} },
        { "a real loss", 10, 0, 0, "44,5", { 51 } },
        { "no gain", 0, 5, 0, "52", {} },
        { "a real gain", 0, 3, 0, "52", { 52 } },
        { "stop from the adjusted high", 0, 0, 8, "52", {} },
        { "stop reached", 0, 0, 7, "52", { 53 } },
    };
    // 44.5 is 11 % below the adjusted 50, past the 10 % limit. The 4 % gain at 52 passes a limit
    // of 3 but not 5. The 7.1 % given back passes a stop of 7 but not 8. Without the adjustment,
    // 52 would read as a 48 % loss.
    for (const Case &c : cases) {
        holding.MaxPerd = c.maxPerd;
        holding.MaxGua = c.maxGua;
        holding.Stop = c.stop;
        DownloadErrorLog().clear();
        MergeQuotes(quotes, registry, eni, holding, quoteLine("02/03/2005", c.price));
        // With no alert the log stays empty; otherwise it holds the title followed by each alert
        // line.
        QString expected;
        if (!c.alerts.isEmpty()) {
            expected = header();
            for (const int a : c.alerts)
                expected += Str(a) + QLatin1Char('\r');
        }
        EXPECT_EQ(DownloadErrorLog(), expected) << c.what;
    }
}
