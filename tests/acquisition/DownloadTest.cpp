/*
 * Runs the history download (AScaricaDatiExecute) and the current-quote download
 * (AScaricaRealExecute) against a local Simulator. It checks the exact requests sent, the rows
 * stored in each quote file, the registry's UltimoStorico and Variazione, the progress records,
 * the main window's events, DownloadErrorLog and FeedHealth. The Downloads fixture opens a test
 * portfolio, clears the report, binds the registry to Italia and saves the global DownloadLimits.
 * It zeroes their delays for the test and restores them in TearDown. Tests add stocks with
 * follow(), build a context on the simulator, run downloads and read results back through stock()
 * and quotesOf(). Table-driven tests reset the stamp, the quote file and the report for each case,
 * so every case starts alike.
 */
#include "AcquisitionTestSupport.h"
#include "DownloadErrorLog.h"
#include "FeedHealth.h"
#include "FileHold.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "UDownload.h"
#include "ULinguaggi.h"
#include "UMerge.h"
#include "UScaricaDati.h"
#include "UScaricaReal.h"

#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using quotegen::Date;

// Registry ids of three Italian stocks; the tests pair them with ENEL.MI, ENI.MI and RACE.MI.
constexpr int kEnel = 13, kEni = 14, kFerrari = 15;

Date ymd(int y, unsigned m, unsigned d)
{
    return Date { std::chrono::year(y), std::chrono::month(m), std::chrono::day(d) };
}

// Builds one half-year history request: a/b/c are the start month counted from 00, day 01 and
// year; d/e/f are the end month, day and the same year. ("ENI.MI", 2023, false) gives
// "...s=ENI.MI&a=06&b=01&c=2023&d=11&e=31&f=2023&g=d&ignore=.csv".
QString historyRequest(const char *symbol, int year, bool firstHalf)
{
    return QStringLiteral("/table.csv?s=%1&a=%2&b=01&c=%3&d=%4&e=%5&f=%3&g=d&ignore=.csv")
        .arg(QLatin1String(symbol), firstHalf ? QStringLiteral("00") : QStringLiteral("06"),
            QString::number(year), firstHalf ? QStringLiteral("05") : QStringLiteral("11"),
            firstHalf ? QStringLiteral("30") : QStringLiteral("31"));
}

// Builds the current-quote request for one symbol; the field list after f= is sent exactly as
// written.
QString quoteRequest(const char *symbol)
{
    return QStringLiteral("/d/quotes.csv?s=%1&f=sl1d1t1c1ohgv&e=.csv").arg(QLatin1String(symbol));
}

// Italia's ENI from 2021-03-01, ENEL from today only, FERRARI from August 2023
QuotedOptions italianFirstDays()
{
    QuotedOptions o;
    o.firstDays["ENI.MI"] = ymd(2021, 3, 1);
    // ENEL's first day is today, so its history holds a single row at most.
    o.firstDays["ENEL.MI"] = Simulator::kToday;
    o.firstDays["RACE.MI"] = ymd(2023, 8, 1);
    return o;
}

class Downloads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenTestPortfolio(root, progetto);
        DownloadErrorLog().clear();
        archivio.BindCountry(QStringLiteral("Italia"));
        // The whole limits struct is copied before it is changed, so TearDown can put back every
        // field, not only the two changed here.
        m_saved = CurrentDownloadLimits();
        // the simulator needs no politeness
        CurrentDownloadLimits().chartIntervalMs = 0;
        // Retries still happen, but after 10 ms, which keeps tests that meet busy answers quick.
        CurrentDownloadLimits().chartRetryMs = 10;
    }
    void TearDown() override { CurrentDownloadLimits() = m_saved; }

    // Each call builds a fresh context; tests that change the source copy it into a local ctx and
    // reuse that.
    DownloadContext context(const Simulator &sim)
    {
        return SimulatedContext(sim, progetto, archivio, quotazioni, window, windows.factory());
    }

    // The country is stored exactly as given, which lets a test follow a stock under a differently
    // written country name.
    int follow(int stockId, const char *country = "Italia")
    {
        PortafoglioRow row;
        row.id_Azione = stockId;
        row.Nazione = QLatin1String(country);
        return progetto.AppendPortafoglio(row);
    }

    // The registry is rebound to Italia first, and the result is dereferenced without a check, so
    // the id must exist there.
    StockRow stock(int id)
    {
        archivio.BindCountry(QStringLiteral("Italia"));
        return *archivio.stock(id);
    }

    QList<QuoteRow> quotesOf(int id)
    {
        quotazioni.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), id));
        return quotazioni.Valute();
    }

    TestRoot root;
    TProgetto progetto;
    TArchivio archivio;
    TQuotazioni quotazioni;
    RecordingMainWindow window;
    ProgressWindows windows;

private:
    DownloadLimits m_saved;
};

} // namespace

TEST_F(Downloads, HistoryGoesBackUntilTheDataStopsAndOnlyOnceADay)
{
    // ENI starts on 2021-03-01, so every year from 2024 down to 2020 is asked for.
    Simulator sim(root, italianFirstDays());
    follow(kEni);
    AScaricaDatiExecute(context(sim));

    // the second half of this year does not exist yet and fails; both halves of 2020 are the
    // header alone and end the years
    QStringList expected;
    for (int year = 2024; year >= 2020; --year)
        expected << historyRequest("ENI.MI", year, true) << historyRequest("ENI.MI", year, false);
    EXPECT_EQ(sim.requests(), expected);

    // series.days lists the newest day first, so its front is today and is compared with the
    // file's last row.
    const auto series = sim.series("ENI.MI");
    const auto days = series.days(ymd(2021, 3, 1), Simulator::kToday);
    const auto rows = quotesOf(kEni);
    ASSERT_EQ(rows.size(), qsizetype(days.size()));
    EXPECT_EQ(rows.first().Data, QDate(2021, 3, 1));
    EXPECT_EQ(rows.last().Data, Simulator::today());
    EXPECT_EQ(rows.last().Chiusura, days.front().close);
    EXPECT_EQ(rows.last().Massimo, days.front().high);
    EXPECT_EQ(rows.last().Volume, double(days.front().volume));
    EXPECT_EQ(stock(kEni).UltimoStorico, Simulator::today());
    // The scratch file the download works in must be gone once the run ends.
    EXPECT_FALSE(QFile::exists(ScratchFilePath()));

    const ProgressRecord &p = windows.last();
    EXPECT_EQ(p.caption, Str(41));
    EXPECT_EQ(p.shown, 1);
    EXPECT_EQ(p.outerMax, 1);
    // A new quote file spans the years from 1950 to the current one, 74 steps, even though the
    // data stops in 2021.
    EXPECT_EQ(p.innerMaxima, QList<int> { 2024 - 1950 });
    EXPECT_TRUE(p.outerTexts.contains(QStringLiteral("ENI")));
    EXPECT_TRUE(p.innerTexts.contains(Str(42) + QStringLiteral(" 2021")));
    EXPECT_EQ(p.innerTexts.last(), Str(43));
    EXPECT_TRUE(p.closed);
    // The main window is set busy once at the start and idle once at the end, with no tree rebuild
    // after a history download.
    EXPECT_EQ(window.events, (QStringList { QStringLiteral("busy"), QStringLiteral("idle") }));

    // the same day again: nothing is asked and the quote file is not even opened
    sim.clearRequests();
    // The file is closed before it is removed; a rerun must neither ask anything nor create the
    // file again, because the stamp is already today.
    quotazioni.CloseQuoteFile();
    QFile::remove(QuoteFilePath(QStringLiteral("Italia"), kEni));
    AScaricaDatiExecute(context(sim));
    EXPECT_TRUE(sim.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(QuoteFilePath(QStringLiteral("Italia"), kEni)));
    // a date after today counts the same
    archivio.SetUltimoStorico(kEni, Simulator::today().addDays(3));
    AScaricaDatiExecute(context(sim));
    EXPECT_TRUE(sim.requests().isEmpty());
    // unless the refresh is forced
    AScaricaDatiExecute(context(sim), true);
    EXPECT_FALSE(sim.requests().isEmpty());
}

TEST_F(Downloads, HistoryStartsFromTheYearOfTheLastDownloadUnlessTheQuoteFileIsNew)
{
    Simulator sim(root, italianFirstDays());
    follow(kEni);
    // An empty quote file is made and closed, so the stock has a file but an old stamp.
    QDir().mkpath(QuoteFolder(QStringLiteral("Italia")));
    quotazioni.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), kEni));
    quotazioni.CloseQuoteFile();
    archivio.SetUltimoStorico(kEni, QDate(2022, 6, 1));
    AScaricaDatiExecute(context(sim));
    EXPECT_EQ(sim.requests(),
        (QStringList { historyRequest("ENI.MI", 2024, true), historyRequest("ENI.MI", 2024, false),
            historyRequest("ENI.MI", 2023, true), historyRequest("ENI.MI", 2023, false),
            historyRequest("ENI.MI", 2022, true), historyRequest("ENI.MI", 2022, false) }));
    // Only the years 2022 to 2024 are walked, which gives an inner maximum of 2024 minus 2022.
    EXPECT_EQ(windows.last().innerMaxima, QList<int> { 2 });
    EXPECT_EQ(stock(kEni).UltimoStorico, Simulator::today());
    EXPECT_EQ(quotesOf(kEni).first().Data, QDate(2022, 1, 3));

    // the quote file is gone: the years before the last download come back as well
    sim.clearRequests();
    quotazioni.CloseQuoteFile();
    QFile::remove(QuoteFilePath(QStringLiteral("Italia"), kEni));
    // The stamp is recent, yet the missing file sends the download back to the start of the data,
    // as the full 74-year range shows.
    archivio.SetUltimoStorico(kEni, QDate(2024, 3, 1));
    AScaricaDatiExecute(context(sim));
    EXPECT_EQ(sim.requests().last(), historyRequest("ENI.MI", 2020, false));
    EXPECT_EQ(windows.last().innerMaxima, QList<int> { 2024 - 1950 });
    EXPECT_EQ(quotesOf(kEni).first().Data, QDate(2021, 3, 1));
    EXPECT_EQ(stock(kEni).UltimoStorico, Simulator::today());
}

// The stock's quote file is made anew (the tree selects the stock) but the stock cannot be
// marked as never downloaded, as when the program dies in between: the next download must still
// fetch the whole history, not only the years since the old stamp.
TEST_F(Downloads, AnInterruptedCreationOfTheQuoteFileStillGetsTheWholeHistory)
{
    Simulator sim(root, italianFirstDays());
    follow(kEni);
    archivio.SetUltimoStorico(kEni, QDate(2022, 6, 1));
    QDir().mkpath(QuoteFolder(QStringLiteral("Italia")));
    try {
        // The callback throws inside the creation of the quote file, so the file exists but the
        // stock keeps its old stamp; the exception is swallowed here and the run goes on.
        quotazioni.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), kEni),
            [] { throw StoreError(QStringLiteral("the program stops here")); });
    } catch (const StoreError &) { }
    quotazioni.CloseQuoteFile();

    AScaricaDatiExecute(context(sim));
    EXPECT_EQ(sim.requests().last(), historyRequest("ENI.MI", 2020, false));
    EXPECT_EQ(windows.last().innerMaxima, QList<int> { 2024 - 1950 });
    EXPECT_EQ(quotesOf(kEni).first().Data, QDate(2021, 3, 1));
    EXPECT_EQ(stock(kEni).UltimoStorico, Simulator::today());
}

TEST_F(Downloads, AFailedOrUnreadableHalfYearStopsOrNotAndTheStockIsTriedAgain)
{
    // A default Date is not ok(), so these cases expect no stored rows at all.
    const Date noEarlier {};
    // Which half of 2023 is expected to be missing from the stored rows.
    enum Gap { None, FirstHalf, SecondHalf }; // of 2023
    const struct
    {
        const char *what;
        const char *fail;
        const char *webPage; // answered with status 200
        // Number of requests the simulator must have received.
        int requests;
        // First stored day; days from here up to today, minus the gap, are expected.
        Date earliest;
        Gap gap;
        // Whether the stock is marked as fully downloaded afterwards.
        bool stamped;
    } cases[] = {
        // the future second half of 2024 fails, as it always does: that is no gap
        { "nothing else", "", "", 10, ymd(2021, 3, 1), None, true },
        // the other half of 2023 has days: go on, around a gap
        { "first half", "s=ENI.MI&a=00&b=01&c=2023&", "", 10, ymd(2021, 3, 1), FirstHalf, false },
        { "second half", "s=ENI.MI&a=06&b=01&c=2023&", "", 10, ymd(2021, 3, 1), SecondHalf, false },
        // no day in either half of the first year: nothing at all
        { "every request", "s=ENI.MI&", "", 2, noEarlier, None, false },
        // an answer that is no table fails as a request does, and ends the years
        { "a page for the first half", "", "s=ENI.MI&a=00&b=01&c=2023&", 3, ymd(2024, 1, 1), None,
            false },
        { "a page for the second half", "", "s=ENI.MI&a=06&b=01&c=2023&", 4, ymd(2023, 1, 1),
            SecondHalf, false },
        { "a page for every request", "", "s=ENI.MI&", 1, noEarlier, None, false },
    };
    follow(kEni);
    for (const auto &c : cases) {
        QuotedOptions options = italianFirstDays();
        // An empty string means no failing or page answer for this case.
        if (*c.fail)
            options.fail = { c.fail };
        if (*c.webPage)
            options.html = { c.webPage };
        Simulator sim(root, options);
        // Clearing the stamp and removing the file makes every case a first download of the whole
        // history.
        archivio.SetUltimoStorico(kEni, QDate());
        quotazioni.CloseQuoteFile();
        QFile::remove(QuoteFilePath(QStringLiteral("Italia"), kEni));
        DownloadErrorLog().clear();

        AScaricaDatiExecute(context(sim));
        EXPECT_EQ(sim.requests().size(), c.requests) << c.what;
        const auto series = sim.series("ENI.MI");
        // For example, "first half" expects every day from 2021-03-01 up to today, less the days
        // of January to June 2023.
        size_t expected = c.earliest.ok() ? series.days(c.earliest, Simulator::kToday).size() : 0;
        if (c.gap == FirstHalf)
            expected -= series.days(ymd(2023, 1, 1), ymd(2023, 6, 30)).size();
        if (c.gap == SecondHalf)
            expected -= series.days(ymd(2023, 7, 1), ymd(2023, 12, 31)).size();
        const auto rows = quotesOf(kEni);
        EXPECT_EQ(rows.size(), qsizetype(expected)) << c.what;
        EXPECT_EQ(stock(kEni).UltimoStorico.isValid(), c.stamped) << c.what;
        // one line for a stock whose history has a gap, however many half-years it lacks
        EXPECT_EQ(DownloadErrorLog().count(QLatin1Char('\r')), c.stamped ? 0 : 1) << c.what;
        EXPECT_EQ(DownloadErrorLog().startsWith(QStringLiteral("ENI: ")), !c.stamped) << c.what;
    }
}

// However the service answers the half-years around a stock's first day, the whole history is
// stored and the stock is marked as done: never stopped by an empty first half of the listing
// year, nor by a bar dated in the next period, nor fetched whole again because the periods
// before the listing answer with an error.
TEST_F(Downloads, TheListingYearAndTheYearsBeforeItEndTheHistoryRight)
{
    const Date september = ymd(2023, 9, 18);
    const struct
    {
        const char *what;
        QuoteSource source;
        Date firstDay;
        // Substrings of requests whose bars are dated at the exchange's midnight.
        std::vector<std::string> midnight;
        std::vector<std::string> fail;
        // Only the last of these runs is checked, because the report is cleared before each one.
        int downloads; // the last one leaves the history whole and the stock marked
    } cases[] = {
        { "listed in September, table", QuoteSource::Simulator, september, {}, {}, 1 },
        { "listed in September, chart", QuoteSource::Chart, september, {}, {}, 1 },
        // the answer for July to December 2023 ends with the bar of 1 January 2024
        { "bars stamped at the exchange's midnight", QuoteSource::Chart, ymd(2021, 3, 1),
            { "chart/ENI.MI?" }, {}, 1 },
        // the first download cannot tell an error before the listing from a gap; the second
        // can, by the days stored
        { "errors before the listing", QuoteSource::Simulator, september, {},
            { "s=ENI.MI&a=00&b=01&c=2023&", "s=ENI.MI&a=06&b=01&c=2022&",
                "s=ENI.MI&a=00&b=01&c=2022&" },
            2 },
    };
    follow(kEni);
    for (const auto &c : cases) {
        QuotedOptions options;
        options.firstDays["ENI.MI"] = c.firstDay;
        options.midnight = c.midnight;
        options.fail = c.fail;
        Simulator sim(root, options);
        archivio.SetUltimoStorico(kEni, QDate());
        quotazioni.CloseQuoteFile();
        QFile::remove(QuoteFilePath(QStringLiteral("Italia"), kEni));
        DownloadContext ctx = context(sim);
        // The source is set on a copy, so the extra run at the end uses the same source.
        ctx.source = c.source;
        for (int n = 0; n < c.downloads; ++n) {
            DownloadErrorLog().clear();
            AScaricaDatiExecute(ctx);
        }

        const auto days = sim.series("ENI.MI").days(c.firstDay, Simulator::kToday);
        const auto rows = quotesOf(kEni);
        EXPECT_EQ(rows.size(), qsizetype(days.size())) << c.what;
        if (rows.isEmpty())
            continue;
        // days.back() is the oldest generated day, the listing day or the first trading day after
        // it.
        EXPECT_EQ(rows.first().Data, ToQDate(days.back().date)) << c.what;
        EXPECT_EQ(rows.last().Data, Simulator::today()) << c.what;
        EXPECT_EQ(stock(kEni).UltimoStorico, Simulator::today()) << c.what;
        EXPECT_EQ(DownloadErrorLog().toStdString(), "") << c.what;
        // the next download asks for nothing
        sim.clearRequests();
        AScaricaDatiExecute(ctx);
        EXPECT_TRUE(sim.requests().isEmpty()) << c.what;
    }
}

TEST_F(Downloads, HistorySkipsOrStoresInPartWhatItCannotTakeWhole)
{
    QuotedOptions options = italianFirstDays();
    // Only ENI's first half of 2024 answers with damaged lines.
    options.malformed = { "s=ENI.MI&a=00&b=01&c=2024&" };
    Simulator sim(root, options);
    archivio.BindCountry(QStringLiteral("Italia"));
    StockRow ferrari = stock(kFerrari);
    // Download kind 1 makes FERRARI a stock of another kind: it gets a quote file but no history
    // request.
    ferrari.TipoDown = 1;
    archivio.UpdateStock(ferrari);
    follow(kEnel);
    follow(kFerrari);
    // This id has no stock in the registry; it must get no quote file and must not stop the
    // others.
    follow(9999); // a stock that is gone
    follow(kEni);
    // a row fixed by hand inside the period
    {
        // The store lives in its own scope, so it is gone before the download opens the same file.
        TQuotazioni prepared;
        QDir().mkpath(QuoteFolder(QStringLiteral("Italia")));
        prepared.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), kEni));
        // The hand-fixed row, Imposto 1, falls on a day inside the fetched period.
        RunSql(prepared.database(),
            QStringLiteral(
                "INSERT INTO Valute (Data, Chiusura, Imposto) VALUES ('2024-03-13', 1.5, 1)"));
    }
    // With this stamp only 2024 is fetched, so days before it are not compared.
    archivio.SetUltimoStorico(kEni, QDate(2024, 1, 2));
    // A hidden window shows no progress dialog, yet the busy and idle events still arrive.
    window.visible = false;

    AScaricaDatiExecute(context(sim));

    // a single line is stored, but the stock is tried again next time
    EXPECT_EQ(quotesOf(kEnel).size(), 1);
    EXPECT_FALSE(stock(kEnel).UltimoStorico.isValid());
    // a stock of another download kind gets its quote file and no request
    EXPECT_TRUE(QFile::exists(QuoteFilePath(QStringLiteral("Italia"), kFerrari)));
    EXPECT_TRUE(sim.requests().filter(QStringLiteral("RACE.MI")).isEmpty());
    EXPECT_FALSE(QFile::exists(QuoteFilePath(QStringLiteral("Italia"), 9999)));

    // damaged lines are skipped whole and the stock is tried again next time; the hand-fixed
    // day, on a whole line, keeps its price
    const auto days = sim.series("ENI.MI").days(ymd(2024, 1, 1), Simulator::kToday);
    const auto rows = quotesOf(kEni);
    EXPECT_LT(rows.size(), qsizetype(days.size()));
    // Damaged lines cost some days but not most of them; the bounds allow for how many lines the
    // simulator spoils.
    EXPECT_GT(rows.size(), qsizetype(days.size()) / 2);
    for (const QuoteRow &r : rows) {
        const auto day = sim.series("ENI.MI").day(ToYmd(r.Data));
        ASSERT_TRUE(day) << r.Data.toString().toStdString();
        if (r.Data == QDate(2024, 3, 13)) {
            EXPECT_EQ(r.Chiusura, 1.5);
            EXPECT_EQ(r.id_azione, kEni);
        } else {
            EXPECT_EQ(r.Chiusura, day->close) << r.Data.toString().toStdString();
            EXPECT_EQ(r.Minimo, day->low) << r.Data.toString().toStdString();
        }
    }
    // Skipped lines leave the old stamp in place, so ENI is fetched again on the next run.
    EXPECT_EQ(stock(kEni).UltimoStorico, QDate(2024, 1, 2));

    // nobody watches: no window shown, but the tray still turns
    EXPECT_EQ(windows.last().shown, 0);
    // The outer bar counts every followed row, the missing stock included.
    EXPECT_EQ(windows.last().outerMax, 4);
    EXPECT_EQ(window.events, (QStringList { QStringLiteral("busy"), QStringLiteral("idle") }));
}

TEST_F(Downloads, AnEmptyPortfolioOpensAndClosesTheWindowsAndAsksNothing)
{
    Simulator sim(root);
    AScaricaDatiExecute(context(sim));
    AScaricaRealExecute(context(sim));
    EXPECT_TRUE(sim.requests().isEmpty());
    // One progress window for each run, both closed, and only the current-quote run shows its
    // window.
    ASSERT_EQ(windows.count(), 2);
    EXPECT_TRUE(windows.at(0).closed && windows.at(1).closed);
    EXPECT_EQ(windows.at(1).shown, 1);
    // Only the current-quote run ends by rebuilding the tree.
    EXPECT_EQ(window.events,
        (QStringList { QStringLiteral("busy"), QStringLiteral("idle"), QStringLiteral("busy"),
            QStringLiteral("idle"), QStringLiteral("tree") }));
}

TEST_F(Downloads, CurrentQuotesAskForEveryRowEveryTimeThenRebuildTheTree)
{
    Simulator sim(root, italianFirstDays());
    archivio.BindCountry(QStringLiteral("Italia"));
    StockRow ferrari = stock(kFerrari);
    ferrari.TipoDown = 1;
    archivio.UpdateStock(ferrari);
    // ENI's history counts as done today but ENI has no quote file yet, which is what the last
    // check relies on.
    archivio.SetUltimoStorico(kEni, Simulator::today());
    follow(kEni);
    follow(kFerrari);
    follow(kEnel);
    // yesterday's close is already stored for FERRARI
    const auto yesterday = sim.series("RACE.MI").day(ymd(2024, 3, 14));
    {
        TQuotazioni prepared;
        QDir().mkpath(QuoteFolder(QStringLiteral("Italia")));
        prepared.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), kFerrari));
        RunSql(prepared.database(),
            QStringLiteral("INSERT INTO Valute (Data, Chiusura) VALUES ('2024-03-14', ?)"),
            { yesterday->close });
    }

    AScaricaRealExecute(context(sim));

    // One quote request per followed row, in portfolio order, whatever the stock's download kind.
    EXPECT_EQ(sim.requests(),
        (QStringList { quoteRequest("ENI.MI"), quoteRequest("RACE.MI"), quoteRequest("ENEL.MI") }));
    const auto today = sim.series("RACE.MI").day(Simulator::kToday);
    const auto rows = quotesOf(kFerrari);
    // The stored row of yesterday plus the row the quote adds for today, with its time.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last().Data, Simulator::today());
    EXPECT_EQ(rows.last().Ora, QTime(17, 35));
    EXPECT_EQ(rows.last().Chiusura, today->close);
    EXPECT_EQ(rows.last().Apertura, today->open);
    EXPECT_EQ(rows.last().Volume, double(today->volume));
    EXPECT_EQ(stock(kFerrari).Variazione, Variation(today->close, yesterday->close));
    // ENEL has no earlier row to compare with, so its change is zero.
    EXPECT_EQ(stock(kEnel).Variazione, 0.0);
    // a quote file made by this download starts its stock's history afresh
    EXPECT_FALSE(stock(kEni).UltimoStorico.isValid());

    const ProgressRecord &p = windows.last();
    EXPECT_EQ(p.caption, StrPlain(24));
    EXPECT_EQ(p.outerMax, 3);
    EXPECT_EQ(p.innerMaxima, QList<int> { 3 });
    // The first outer text is skipped; the rest name the stocks in portfolio order.
    EXPECT_EQ(p.outerTexts.mid(1),
        (QStringList { QStringLiteral("ENI"), QStringLiteral("FERRARI"), QStringLiteral("ENEL") }));
    EXPECT_EQ(window.events,
        (QStringList { QStringLiteral("busy"), QStringLiteral("idle"), QStringLiteral("tree") }));
    EXPECT_TRUE(DownloadErrorLog().isEmpty());
}

TEST_F(Downloads, CurrentQuoteFailuresAndAlertsMakeTheReport)
{
    QuotedOptions options;
    // The stock Alfa and the index both fail; the report shows a line for Alfa only.
    options.fail = { "s=ALFA.MI&", "s=^FTSEMIB&" };
    Simulator sim(root, options);
    archivio.BindCountry(QStringLiteral("Italia"));
    const int alfa = archivio.AppendStock(
        { 0, QStringLiteral("Alfa"), QStringLiteral("ALFA.MI"), 0, 1, {}, {} });
    const int index = archivio.AppendStock(
        { 0, QStringLiteral("^FTSEMIB"), QStringLiteral("^FTSEMIB"), 0, 1, {}, {} });
    follow(alfa);
    follow(index);
    const double close = sim.series("ENI.MI").day(Simulator::kToday)->close;
    PortafoglioRow held;
    held.id_Azione = kEni;
    // The held row writes its country in capitals; the report still shows Italia.
    held.Nazione = QStringLiteral("ITALIA");
    held.Acquistate = true;
    // Bought at twice today's close, with a loss limit and a minimum above the close, so the quote
    // raises alerts for this holding.
    held.ValutaAcquisto = close * 2;
    held.MaxPerd = 10;
    held.Minimo = close + 1;
    progetto.AppendPortafoglio(held);

    AScaricaRealExecute(context(sim));

    // Alfa's failure line comes first; then, after an empty line, a heading of stock, country and
    // index, followed by two alert lines.
    EXPECT_EQ(DownloadErrorLog(),
        Str(50) + QStringLiteral(" Alfa\r") + QStringLiteral("\rENI - Italia - FTSE MIB\r")
            + Str(51) + QLatin1Char('\r') + Str(55) + QLatin1Char('\r'));
    // ENI gets its quote because it is held, even though it was never added with follow().
    EXPECT_EQ(quotesOf(kEni).size(), 1);
    EXPECT_TRUE(quotesOf(alfa).isEmpty());
}

TEST_F(Downloads, ADatabaseErrorEndsTheCurrentQuoteDownloadBeforeTheTree)
{
    Simulator sim(root);
    follow(kEni);
    // A quote file that is not a database makes the store throw; the exception leaves the run.
    WriteFile(QuoteFilePath(QStringLiteral("Italia"), kEni), "not a database");
    EXPECT_THROW(AScaricaRealExecute(context(sim)), StoreError);
    // Idle still follows busy and the progress window is closed, but the tree is not rebuilt.
    EXPECT_EQ(window.events, (QStringList { QStringLiteral("busy"), QStringLiteral("idle") }));
    EXPECT_TRUE(windows.last().closed);
}

TEST_F(Downloads, ARegistryHeldByAnotherProgramEndsADownloadAtItsFirstRow)
{
    const struct
    {
        const char *what;
        bool history;
        FileHold::Kind hold;
    } cases[] = {
        { "history", true, FileHold::Exclusive },
        { "current quotes", false, FileHold::Exclusive },
        // the registry still reads, but a new quote file cannot reset its stock
        { "history, a write under way", true, FileHold::Writing },
    };
    QuotedOptions options;
    // With every request failing, no stock is ever stamped, so only the hold can end the run.
    options.fail = { "s=" }; // nothing collected: the stamp at a stock's end never comes
    Simulator sim(root, options);
    follow(kEnel);
    follow(kEni);
    follow(kFerrari);
    for (const auto &c : cases) {
        quotazioni.CloseQuoteFile();
        QDir(QuoteFolder(QStringLiteral("Italia"))).removeRecursively();
        sim.clearRequests();
        QString error;
        int encountered = 0;
        {
            FileHold other(ArchivioPath(), c.hold);
            LockEncounters encounters(archivio.database());
            try {
                if (c.history)
                    AScaricaDatiExecute(context(sim));
                else
                    AScaricaRealExecute(context(sim));
            } catch (const StoreError &e) {
                error = e.message();
            }
            encountered = encounters.count();
        }
        EXPECT_EQ(error, ArchivioPath() + QStringLiteral(": ") + Str(20)) << c.what;
        // Exactly one lock is met: the run gives up at the first row instead of meeting the lock
        // once per stock.
        EXPECT_EQ(encountered, 1) << c.what << ": one try, not one per row";
        EXPECT_TRUE(sim.requests().isEmpty()) << c.what;
        // The outer progress never moves past the first stock.
        EXPECT_EQ(windows.last().outer, 0) << c.what;
        // a quote file whose stock could not be reset is not left to look downloaded
        EXPECT_FALSE(QFile::exists(QuoteFilePath(QStringLiteral("Italia"), kEnel))) << c.what;
    }
}

TEST_F(Downloads, ACountryWrittenWithSpacesIsTheSameCountry)
{
    Simulator sim(root, italianFirstDays());
    follow(kEnel);
    // Leading and trailing spaces and lower case must still bind ENI to Italia in both runs.
    follow(kEni, " italia ");
    AScaricaDatiExecute(context(sim));
    AScaricaRealExecute(context(sim));
    EXPECT_TRUE(sim.requests().contains(historyRequest("ENI.MI", 2024, true)));
    EXPECT_TRUE(sim.requests().contains(quoteRequest("ENI.MI")));
    EXPECT_EQ(quotesOf(kEni).last().Data, Simulator::today());
    // Stored rows carry the registry's spelling of the country, not the portfolio's.
    EXPECT_EQ(quotesOf(kEni).last().Nazione, QStringLiteral("Italia"));
}

namespace {

// every stored row of a stock as text, ids left out
QStringList rowTexts(const QList<QuoteRow> &rows)
{
    QStringList out;
    for (const QuoteRow &r : rows) {
        QStringList fields { r.Data.toString(Qt::ISODate), r.Ora.toString(Qt::ISODate) };
        // 17 significant digits print each double exactly, so two sources match as text only if
        // their values are equal.
        for (const double value :
            { r.Apertura, r.Massimo, r.Minimo, r.Chiusura, r.Volume, r.Split })
            fields << QString::number(value, 'g', 17);
        fields << QString::number(r.Imposto);
        out << fields.join(QLatin1Char(','));
    }
    return out;
}

} // namespace

TEST_F(Downloads, TheChartSourceFillsTheSameRowsAsTheTableSource)
{
    Simulator sim(root, italianFirstDays());
    archivio.BindCountry(QStringLiteral("Italia"));
    const int index = archivio.AppendStock(
        { 0, QStringLiteral("^FTSEMIB"), QStringLiteral("^FTSEMIB"), 0, 0, {}, {} });
    const QList<int> stocks { kEni, kFerrari, kEnel, index };
    for (const int id : stocks)
        follow(id);

    // Each call clears every stamp and quote file, the report and the request log, then runs both
    // downloads with the given source. It returns the report, each stock's stamp with its change
    // (-1 when there is none) and every stored row.
    const auto download = [&](QuoteSource source) {
        quotazioni.CloseQuoteFile();
        for (const int id : stocks) {
            QFile::remove(QuoteFilePath(QStringLiteral("Italia"), id));
            archivio.SetUltimoStorico(id, QDate());
        }
        DownloadErrorLog().clear();
        sim.clearRequests();
        DownloadContext ctx = context(sim);
        ctx.source = source;
        AScaricaDatiExecute(ctx);
        AScaricaRealExecute(ctx);
        QStringList state { DownloadErrorLog() };
        for (const int id : stocks) {
            const StockRow s = stock(id);
            state << s.UltimoStorico.toString(Qt::ISODate)
                    + QString::number(s.Variazione.value_or(-1), 'g', 17)
                  << rowTexts(quotesOf(id));
        }
        return state;
    };

    const QStringList table = download(QuoteSource::Simulator);
    // Counted right after the table run; the chart run clears the request log first, so the two
    // counts compare run against run.
    const int tableRequests = int(sim.requests().size());
    const QStringList chart = download(QuoteSource::Chart);
    EXPECT_EQ(
        chart.join(QLatin1Char('\n')).toStdString(), table.join(QLatin1Char('\n')).toStdString());
    // the rows are there: a whole history and today's quote with its time
    EXPECT_GT(table.size(), 800);
    EXPECT_TRUE(std::any_of(table.cbegin(), table.cend(),
        [](const QString &l) { return l.startsWith(QStringLiteral("2024-03-15,17:35:00,")); }));
    EXPECT_EQ(sim.requests().size(), tableRequests);
    for (const QString &request : sim.requests())
        EXPECT_TRUE(request.startsWith(QStringLiteral("/v8/finance/chart/")))
            << request.toStdString();
    // Each request's user agent must carry the program's name.
    for (const std::string &agent : sim.userAgents())
        EXPECT_NE(agent.find("Tavrel/"), std::string::npos) << agent;
}

namespace {

// the report line of ENI's history missing from January to June 2024
QString gapLine(const QString &reason)
{
    // A default locale and the short date format, as the download itself formats the gap's dates
    // in the report.
    const QLocale locale;
    return Str(271).arg(QStringLiteral("ENI"),
               locale.toString(QDate(2024, 1, 1), QLocale::ShortFormat),
               locale.toString(QDate(2024, 6, 30), QLocale::ShortFormat), reason)
        + QLatin1Char('\r');
}

} // namespace

TEST_F(Downloads, TheChartSourceLeavesOutNullDaysAndFailsOnAnswersThatAreNoQuoteTable)
{
    // The report line for a quote answer that is no quote table.
    const QString notATable = Str(50) + QStringLiteral(" ENI: ") + Str(257) + QLatin1Char('\r');
    // Each case starts from italianFirstDays and changes only what its lambda sets.
    const auto options = [](auto &&set) {
        QuotedOptions o = italianFirstDays();
        set(o);
        return o;
    };
    const struct
    {
        const char *what;
        QuotedOptions options;
        QString log;
        bool historyWhole; // every day of the generator stored and the stock marked as done
        // -1 allows null days anywhere and checks only an upper bound on the rows stored.
        int missingDays; // of the generator's, left out as null
    } cases[] = {
        { "null days", options([](QuotedOptions &o) { o.nulls = { "chart/ENI.MI?period1" }; }), {},
            true, -1 },
        { "a split event: offered in the report, not applied",
            options([](QuotedOptions &o) { o.splits["ENI.MI"] = ymd(2024, 3, 13); }),
            QStringLiteral("ENI: ")
                + Str(266).arg(QStringLiteral("2:1"),
                    QLocale().toString(QDate(2024, 3, 13), QLocale::ShortFormat))
                + QLatin1Char('\r'),
            true, 0 },
        { "an error answer for the quote",
            options([](QuotedOptions &o) { o.chartError = { "chart/ENI.MI?range" }; }), notATable,
            true, 0 },
        { "a web page for the quote",
            options([](QuotedOptions &o) { o.html = { "chart/ENI.MI?range" }; }), notATable, true,
            0 },
        { "too many requests for the quote, twice", options([](QuotedOptions &o) {
             o.fail = { "chart/ENI.MI?range" };
             // A 429 answer to every quote request is reported as a plain failure, with no reason
             // added.
             o.failStatus = 429;
         }),
            Str(50) + QStringLiteral(" ENI\r"), true, 0 },
        { "too many requests at every first try",
            options([](QuotedOptions &o) { o.busy = { "chart/ENI.MI?" }; }), {}, true, 0 },
        { "an error answer for this half-year: no history, tried again",
            options([](QuotedOptions &o) { o.chartError = { "chart/ENI.MI?period1=1704067200" }; }),
            gapLine(Str(257)), false, 0 },
    };
    for (const auto &c : cases) {
        quotazioni.CloseQuoteFile();
        QFile::remove(QuoteFilePath(QStringLiteral("Italia"), kEni));
        archivio.SetUltimoStorico(kEni, QDate());
        // The portfolio is emptied and ENI followed again, so each case downloads ENI alone.
        for (const PortafoglioRow &row : progetto.Portafoglio())
            progetto.DeletePortafoglio(row.id);
        DownloadErrorLog().clear();
        Simulator sim(root, c.options);
        follow(kEni);
        DownloadContext ctx = context(sim);
        ctx.source = QuoteSource::Chart;
        AScaricaDatiExecute(ctx);
        AScaricaRealExecute(ctx);

        EXPECT_EQ(DownloadErrorLog(), c.log) << c.what;
        const auto series = sim.series("ENI.MI");
        const auto days = series.days(ymd(2021, 3, 1), Simulator::kToday);
        const QList<QuoteRow> rows = quotesOf(kEni);
        // whatever is stored is the generator's day
        for (const QuoteRow &r : rows) {
            const auto day = series.day(ToYmd(r.Data));
            ASSERT_TRUE(day) << c.what;
            EXPECT_EQ(r.Chiusura, day->close) << c.what;
            EXPECT_EQ(r.Apertura, day->open) << c.what;
            EXPECT_EQ(r.Volume, double(day->volume)) << c.what;
            EXPECT_EQ(r.Split, 0.0) << c.what;
        }
        EXPECT_EQ(stock(kEni).UltimoStorico.isValid(), c.historyWhole) << c.what;
        // With the history failed, only the single row of today's quote is stored.
        if (!c.historyWhole)
            EXPECT_EQ(rows.size(), 1) << c.what;
        else if (c.missingDays >= 0)
            EXPECT_EQ(rows.size(), qsizetype(days.size()) - c.missingDays) << c.what;
        else
            EXPECT_LT(rows.size(), qsizetype(days.size()) * 3 / 4 + 2) << c.what;
    }
}

// A split the user has already entered is not offered again.
TEST_F(Downloads, TheChartSourceOffersOnlySplitsTheSplitListLacks)
{
    QuotedOptions o = italianFirstDays();
    o.splits["ENI.MI"] = ymd(2024, 3, 13);
    Simulator sim(root, o);
    follow(kEni);
    DownloadContext ctx = context(sim);
    ctx.source = QuoteSource::Chart;
    DownloadErrorLog().clear();
    // The split is reported on the first run, but nothing is written to the split list.
    AScaricaDatiExecute(ctx);
    EXPECT_TRUE(DownloadErrorLog().contains(QStringLiteral("ENI: split 2:1"))) << DownloadErrorLog().toStdString();

    quotazioni.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), kEni));
    // Once the split list holds that date, a forced run must offer the split no more.
    quotazioni.SaveSplit(SplitRow { 0, QDate(2024, 3, 13), -50 });
    DownloadErrorLog().clear();
    AScaricaDatiExecute(ctx, true);
    EXPECT_FALSE(DownloadErrorLog().contains(QStringLiteral("split"))) << DownloadErrorLog().toStdString();
}

TEST_F(Downloads, EachStockKeepsTheOutcomeOfItsLastDownloads)
{
    const QString requestFailed = Str(50) + QStringLiteral(" ENI");
    // The report line for a quote answer that is no table: a failure for ENI followed by the
    // reason.
    const QString quoteNotATable = requestFailed + QStringLiteral(": ") + Str(257) + '\r';
    const struct
    {
        const char *what;
        QuoteSource source;
        const char *fail;
        const char *webPage;
        // Whether a history timestamp is set in ENI's feed-health row.
        bool history; // ENI's history stored
        bool quote;
        const QString failure; // ENI's last failure text
        // Whether ENI's feed-health row is marked as failing.
        bool failing;
        QString log; // the report
    } cases[] = {
        { "all well", QuoteSource::Simulator, "", "", true, true, QString(), false, {} },
        { "no quote", QuoteSource::Simulator, "quotes.csv?s=ENI.MI&", "", true, false,
            requestFailed, true, requestFailed + '\r' },
        { "a page for the quote", QuoteSource::Simulator, "", "quotes.csv?s=ENI.MI&", true, false,
            Str(257), true, quoteNotATable },
        // the quote that follows succeeds, but the history still has its gap
        { "a page for the history", QuoteSource::Simulator, "", "table.csv?s=ENI.MI&", false,
            true, Str(257), true, gapLine(Str(257)) },
        { "no history", QuoteSource::Simulator, "table.csv?s=ENI.MI&a=00&b=01&c=2024", "", false,
            true, requestFailed, true, gapLine(Str(272)) },
        { "a chart page for the quote", QuoteSource::Chart, "", "chart/ENI.MI?range", true, false,
            Str(257), true, quoteNotATable },
        { "a chart page for the history", QuoteSource::Chart, "", "chart/ENI.MI?period1", false,
            true, Str(257), true, gapLine(Str(257)) },
        { "no chart quote", QuoteSource::Chart, "chart/ENI.MI?range", "", true, false,
            requestFailed, true, requestFailed + '\r' },
    };
    follow(kEni);
    follow(kFerrari);
    for (const auto &c : cases) {
        QuotedOptions options = italianFirstDays();
        if (*c.fail)
            options.fail = { c.fail };
        if (*c.webPage)
            options.html = { c.webPage };
        Simulator sim(root, options);
        quotazioni.CloseQuoteFile();
        for (const int id : { kEni, kFerrari }) {
            archivio.SetUltimoStorico(id, QDate());
            QFile::remove(QuoteFilePath(QStringLiteral("Italia"), id));
        }
        // The feed-health file is removed, so every row read afterwards comes from this case's
        // runs only.
        QFile::remove(FeedHealth::DefaultPath());
        DownloadErrorLog().clear();
        // One second earlier than now, so stamps with coarser time still compare as at or after
        // the start.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);

        DownloadContext ctx = context(sim);
        ctx.source = c.source;
        AScaricaDatiExecute(ctx);
        AScaricaRealExecute(ctx);

        const FeedHealthRow eni = FeedHealth().row(QStringLiteral("Italia"), kEni);
        EXPECT_EQ(eni.lastHistory.isValid(), c.history) << c.what;
        EXPECT_EQ(eni.lastQuote.isValid(), c.quote) << c.what;
        EXPECT_EQ(eni.failure, c.failure) << c.what;
        // A failure time is set exactly when a failure text is.
        EXPECT_EQ(eni.lastFailure.isValid(), !c.failure.isEmpty()) << c.what;
        EXPECT_EQ(eni.failing, c.failing) << c.what;
        EXPECT_EQ(DownloadErrorLog().toStdString(), c.log.toStdString()) << c.what;
        for (const QDateTime &when : { eni.lastHistory, eni.lastQuote, eni.lastFailure })
            EXPECT_TRUE(!when.isValid() || when >= start) << c.what;
        // the other stock is untouched by ENI's failures
        const FeedHealthRow ferrari = FeedHealth().row(QStringLiteral("Italia"), kFerrari);
        EXPECT_TRUE(ferrari.lastHistory.isValid() && ferrari.lastQuote.isValid()) << c.what;
        EXPECT_FALSE(ferrari.lastFailure.isValid()) << c.what;
    }
}

// With nothing listening at the service's address, the report says so once, by the address,
// rather than once per stock and request; each stock still keeps its failure.
TEST_F(Downloads, AServiceThatCannotBeReachedIsReportedOnceByItsAddress)
{
    QString address;
    {
        // The simulator is destroyed at the end of this scope, so its address stays valid but
        // nothing listens there any more.
        Simulator gone(root);
        address = gone.baseUrl();
    }
    follow(kEni);
    follow(kFerrari);
    for (const QuoteSource source : { QuoteSource::Simulator, QuoteSource::Chart }) {
        quotazioni.CloseQuoteFile();
        for (const int id : { kEni, kFerrari }) {
            archivio.SetUltimoStorico(id, QDate());
            QFile::remove(QuoteFilePath(QStringLiteral("Italia"), id));
        }
        DownloadErrorLog().clear();
        // Built by hand instead of with SimulatedContext, so both base URLs point at the dead
        // address.
        DownloadContext ctx(progetto, archivio, quotazioni, window, windows.factory());
        ctx.historyBaseUrl = address;
        ctx.quotesBaseUrl = address;
        ctx.today = Simulator::today();
        ctx.source = source;
        AScaricaDatiExecute(ctx);
        AScaricaRealExecute(ctx);

        // One report line names the address for both stocks and both runs together.
        EXPECT_EQ(DownloadErrorLog(), Str(273).arg(address) + QLatin1Char('\r'));
        const FeedHealthRow eni = FeedHealth().row(QStringLiteral("Italia"), kEni);
        EXPECT_TRUE(eni.historyFailing && eni.quoteFailing);
        // Each stock's own failure text is the same unreachable-service line.
        EXPECT_EQ(eni.failure, UnreachableServiceLine(address));
    }
    // the simulator's own address says how to start it
    EXPECT_EQ(UnreachableServiceLine(DefaultServiceAddress()),
        Str(273).arg(DefaultServiceAddress()) + QLatin1Char(' ') + Str(274));
}

TEST_F(Downloads, ACancelledHistoryStopsAtTheRequestInFlightAndStampsNothingUnfinished)
{
    const struct
    {
        QuoteSource source;
        const char *slow; // ENI's first half of 2022
    } cases[] = {
        { QuoteSource::Simulator, "s=ENI.MI&a=00&b=01&c=2022" },
        { QuoteSource::Chart, "chart/ENI.MI?period1=1640995200&" },
    };
    for (const auto &c : cases) {
        const std::string what = c.slow;
        QuotedOptions options = italianFirstDays();
        options.slow = { c.slow };
        // 30 s of delay on the slow request, so only an abandoned request can end within the 1000
        // ms allowed below.
        options.delayMs = 30000;
        Simulator sim(root, options);
        for (const PortafoglioRow &row : progetto.Portafoglio())
            progetto.DeletePortafoglio(row.id);
        // FERRARI is followed first so it finishes whole before ENI reaches the slow request;
        // ENEL, after ENI, must never be reached.
        follow(kFerrari);
        follow(kEni);
        follow(kEnel);
        for (const int id : { kFerrari, kEni, kEnel })
            archivio.SetUltimoStorico(id, QDate());
        DownloadErrorLog().clear();
        // Cancel is pressed as soon as the last request asked is the slow one, so the request is
        // still in flight.
        windows.cancelWhen = [&] {
            const QStringList asked = sim.requests();
            return !asked.isEmpty() && asked.last().contains(QLatin1String(c.slow));
        };
        DownloadContext ctx = context(sim);
        ctx.source = c.source;

        // A cancelled run returns false.
        EXPECT_FALSE(AScaricaDatiExecute(ctx)) << what;
        const ProgressRecord &p = windows.last();
        ASSERT_TRUE(p.cancelled) << what;
        std::cout << "history cancelled in the middle of a request: over after "
                  << p.sinceCancel.elapsed() << " ms\n";
        EXPECT_LT(p.sinceCancel.elapsed(), 1000) << what << ": the request was waited out";

        // nothing asked after the request in flight: not ENEL, not the years before
        EXPECT_TRUE(sim.requests().last().contains(QLatin1String(c.slow))) << what;
        EXPECT_EQ(sim.requests().filter(QStringLiteral("ENEL")), QStringList()) << what;
        // FERRARI came whole before; ENI keeps its whole half-years and nothing of 2022
        EXPECT_EQ(stock(kFerrari).UltimoStorico, Simulator::today()) << what;
        EXPECT_FALSE(stock(kEni).UltimoStorico.isValid()) << what;
        const auto rows = quotesOf(kEni);
        // The half-years served before the slow request, 2023 and 2024, are kept whole; nothing of
        // 2022 is stored.
        const auto served = sim.series("ENI.MI").days(ymd(2023, 1, 1), Simulator::kToday);
        EXPECT_EQ(rows.size(), qsizetype(served.size())) << what;
        EXPECT_TRUE(!rows.isEmpty() && rows.first().Data.year() == 2023) << what;
        EXPECT_FALSE(QFile::exists(QuoteFilePath(QStringLiteral("Italia"), kEnel))) << what;
        EXPECT_FALSE(QFile::exists(ScratchFilePath())) << what;
        // said once, and the abandoned request is no failure
        EXPECT_EQ(DownloadErrorLog(), Str(279) + QLatin1Char('\r')) << what;
        // Everything is closed and removed, so the next case starts without quote files.
        quotazioni.CloseQuoteFile();
        QFile::remove(QuoteFilePath(QStringLiteral("Italia"), kFerrari));
        QFile::remove(QuoteFilePath(QStringLiteral("Italia"), kEni));
    }
}

TEST_F(Downloads, ACancelledQuoteDownloadKeepsTheQuotesBeforeAndSendsNoMail)
{
    QuotedOptions options = italianFirstDays();
    options.slow = { "s=RACE.MI&" };
    options.delayMs = 30000;
    Simulator sim(root, options);
    SmtpSink smtp;
    // Mail is switched on and pointed at the local sink, so any mail sent would show in
    // smtp.messages().
    ImpostazioniRow settings = progetto.EnsureSettingsRow();
    settings.InvioMail = true;
    settings.ServerSMTP = QStringLiteral("127.0.0.1:%1").arg(smtp.port());
    settings.IndirizzoInvio = QStringLiteral("tavrel@example.com");
    settings.indirizzzoRicezione = QStringLiteral("a@example.com");
    progetto.SaveSettings(settings);
    follow(kEni);
    follow(kFerrari);
    follow(kEnel);
    // The report already holds a line that a finished run would have mailed.
    DownloadErrorLog() = QStringLiteral("an alert to mail\r");
    // Cancel once FERRARI's quote, the slow one, has been asked for.
    windows.cancelWhen = [&] {
        return sim.requests().contains(quoteRequest("RACE.MI"));
    };

    EXPECT_FALSE(AScaricaRealExecute(context(sim)));
    const ProgressRecord &p = windows.last();
    ASSERT_TRUE(p.cancelled);
    std::cout << "quotes cancelled in the middle of a request: over after "
              << p.sinceCancel.elapsed() << " ms\n";
    EXPECT_LT(p.sinceCancel.elapsed(), 1000);
    // ENEL is never asked for after the cancel.
    EXPECT_EQ(sim.requests(), (QStringList { quoteRequest("ENI.MI"), quoteRequest("RACE.MI") }));
    EXPECT_EQ(quotesOf(kEni).size(), 1);
    EXPECT_TRUE(quotesOf(kFerrari).isEmpty());
    // The cancel line is added after the existing report, which stays as it was.
    EXPECT_EQ(DownloadErrorLog(), QStringLiteral("an alert to mail\r") + Str(279) + '\r');
    // The tree is still rebuilt for the quotes gathered before the cancel.
    EXPECT_TRUE(window.events.contains(QStringLiteral("tree")));
    EXPECT_TRUE(smtp.messages().isEmpty());
}
