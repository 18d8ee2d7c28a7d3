/*
 * Tests AScaricaPadriExecute, which fetches each index's member list from a local Simulator and
 * reassigns stocks' id_padre in the TArchivio registry. It also tests IndexMembers, which parses
 * those lists. The fixture owns a test root, the archive, a main window that records events and a
 * progress-window factory, and run() joins them with the simulator's base URL. Tests change the
 * registry after building the Simulator, which answers from the registry as it stood then, so each
 * run has differences to reconcile. Checks cover the reassignments, the catch-all index, the error
 * log, the window events and that a second run changes nothing.
 */
#include "AcquisitionTestSupport.h"
#include "DownloadErrorLog.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "ULinguaggi.h"
#include "UScaricaPadri.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

#include <iostream>

namespace {

class IndexDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with English texts and an empty error log, so the log holds only this
        // run's lines.
        LoadLanguage(QStringLiteral("English"));
        DownloadErrorLog().clear();
    }

    void run(const Simulator &sim)
    {
        AScaricaPadriExecute(archivio, window, windows.factory(), sim.baseUrl());
    }

    // every row of every registry table, as text
    QStringList registry() const
    {
        QStringList out;
        for (const QString &country : CountryList()) {
            for (const QString &table :
                QStringList { country, country + QStringLiteral("Padre") }) {
                QSqlQuery q = RunSql(
                    archivio.database(), QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
                while (q.next()) {
                    QStringList values { table };
                    for (int i = 0; i < q.record().count(); ++i)
                        values << q.value(i).toString();
                    out << values.join(QLatin1Char('|'));
                }
            }
        }
        return out;
    }

    // Binds the archive to the country as a side effect, so later archivio calls act on that
    // country.
    QList<StockRow> rowsOf(const char *country, const char *symbol)
    {
        archivio.BindCountry(QLatin1String(country));
        QList<StockRow> out;
        for (const StockRow &s : archivio.Azione()) {
            // Case-insensitive, so a stock stored as "amp.mi" still matches "AMP.MI".
            if (s.NomeDown.compare(QLatin1String(symbol), Qt::CaseInsensitive) == 0)
                out << s;
        }
        return out;
    }

    TestRoot root;
    TArchivio archivio;
    RecordingMainWindow window;
    ProgressWindows windows;
};

} // namespace

TEST_F(IndexDownload, BringsTheRegistryInLineWithTheServiceAndChangesNothingTheSecondTime)
{
    // The service answers from the registry as it stands when it starts; the registry is then
    // changed under it.
    archivio.BindCountry(QStringLiteral("Italia"));
    // Made before the Simulator starts, so the service lists A2A and ENI under STAR.
    const int star = archivio.AppendIndex(
        { 0, QStringLiteral("FTSE ITALIA STAR"), QStringLiteral("^STAR"), 0 });
    StockRow a2a = *archivio.stock(1);
    a2a.id_padre = star;
    archivio.UpdateStock(a2a);
    const int eniAtStar = archivio.AppendStock(
        { 0, QStringLiteral("ENI"), QStringLiteral("ENI.MI"), 0, star, {}, {} });
    QuotedOptions options;
    // Requests containing these patterns fail or return damaged lines.
    options.fail = { "s=@^GDAXI&" };
    options.malformed = { "s=@^FCHI&" };
    Simulator sim(root, options);

    // A2A has left FTSE MIB for the STAR index, ENI has joined STAR as well
    a2a.id_padre = 1;
    // From here on the registry differs from what the service will answer.
    archivio.UpdateStock(a2a);
    archivio.DeleteStock(eniAtStar);
    const int departed = archivio.AppendStock(
        { 0, QStringLiteral("OLD"), QStringLiteral("OLD.MI"), 0, 1, {}, {} });
    StockRow amplifon = *archivio.stock(2);
    amplifon.NomeDown = QStringLiteral("amp.mi");
    archivio.UpdateStock(amplifon);
    const int blank
        = archivio.AppendIndex({ 0, QStringLiteral("NO SYMBOL"), QStringLiteral("  "), 0 });
    const int kept = archivio.AppendStock(
        { 0, QStringLiteral("KEEP"), QStringLiteral("KEEP.MI"), 0, blank, {}, {} });
    const int empty
        = archivio.AppendIndex({ 0, QStringLiteral("EMPTY"), QStringLiteral("^EMPTY"), 0 });
    const int left = archivio.AppendStock(
        { 0, QStringLiteral("LEFT"), QStringLiteral("LEFT.MI"), 0, empty, {}, {} });
    // Index 2 gets the country's name and no symbol, and is then reused as the catch-all (catchAll
    // below).
    archivio.UpdateIndex({ 2, QStringLiteral("Italia"), QString(), 0 });
    archivio.BindCountry(QStringLiteral("Austria"));
    // Austria is left with no index at all, so the run has to make its catch-all.
    RunSql(archivio.database(), QStringLiteral("DELETE FROM AustriaPadre"));
    const int lonely = archivio.AppendStock(
        { 0, QStringLiteral("LONELY"), QStringLiteral("LON.VI"), 0, 0, {}, {} });
    archivio.BindCountry(QStringLiteral("Germany"));
    const auto daxBefore = archivio.Azione();
    archivio.BindCountry(QStringLiteral("France"));
    const qsizetype franceBefore = archivio.Azione().size();
    // The timer is on and the window hidden, to check that the run switches the timer off and back
    // on and still shows progress.
    window.timerEnabled = true;
    window.visible = false;

    run(sim);

    archivio.BindCountry(QStringLiteral("Italia"));
    const int catchAll = 2;
    // A stock the service no longer lists under any index falls to the catch-all.
    EXPECT_EQ(archivio.stock(departed)->id_padre, catchAll);
    EXPECT_EQ(archivio.stock(1)->id_padre, catchAll);
    QList<StockRow> a2aRows = rowsOf("Italia", "A2A.MI");
    // A2A is added again under STAR rather than moved, so there are two rows; the old one, id 1,
    // went to the catch-all.
    ASSERT_EQ(a2aRows.size(), 2);
    EXPECT_EQ(a2aRows[1].id_padre, star);
    EXPECT_EQ(a2aRows[1].NomeAzione, QStringLiteral("A2A"));
    QList<StockRow> eniRows = rowsOf("Italia", "ENI.MI");
    ASSERT_EQ(eniRows.size(), 2);
    // ENI keeps its row under index 1 and gains a second under STAR.
    EXPECT_EQ(eniRows[0].id, 14);
    EXPECT_EQ(eniRows[0].id_padre, 1);
    EXPECT_EQ(eniRows[1].id_padre, star);
    EXPECT_EQ(rowsOf("Italia", "AMP.MI").size(), 1);
    // The lowercase symbol still matches the listed member, so no duplicate is added and the stock
    // stays in index 1.
    EXPECT_EQ(archivio.stock(2)->id_padre, 1);
    // An index with a blank symbol is not fetched, and its stock stays put.
    EXPECT_EQ(archivio.stock(kept)->id_padre, blank);
    // an index with an empty list keeps only itself
    EXPECT_EQ(archivio.stock(left)->id_padre, catchAll);
    // each index is listed among its own stocks, named by its symbol
    const QList<StockRow> ftseMib = rowsOf("Italia", "^FTSEMIB");
    ASSERT_EQ(ftseMib.size(), 1);
    EXPECT_EQ(ftseMib[0].NomeAzione, QStringLiteral("^FTSEMIB"));
    EXPECT_EQ(ftseMib[0].id_padre, 1);
    EXPECT_EQ(rowsOf("Italia", "^EMPTY").size(), 1);
    // the catch-all index is reused whatever its case, and made where missing
    EXPECT_EQ(archivio.AzionePadre().size(), 5);
    archivio.BindCountry(QStringLiteral("Austria"));
    ASSERT_EQ(archivio.AzionePadre().size(), 1);
    // The catch-all made for Austria is named by the country in capitals.
    EXPECT_EQ(archivio.AzionePadre()[0].NomePadre, QStringLiteral("AUSTRIA"));
    EXPECT_EQ(archivio.stock(lonely)->id_padre, archivio.AzionePadre()[0].id);
    // a failed index keeps its stocks and names itself in the report
    archivio.BindCountry(QStringLiteral("Germany"));
    const auto daxAfter = archivio.Azione();
    ASSERT_EQ(daxAfter.size(), daxBefore.size());
    for (qsizetype i = 0; i < daxAfter.size(); ++i)
        EXPECT_EQ(daxAfter[i].id_padre, daxBefore[i].id_padre);
    // The log holds one line: caption Str(50), the failed index's name, then a '\r'.
    EXPECT_EQ(DownloadErrorLog(), Str(50) + QStringLiteral(" DAX\r"));
    // damaged lines give blank members, never added; only the index itself is new
    archivio.BindCountry(QStringLiteral("France"));
    EXPECT_EQ(archivio.Azione().size(), franceBefore + 1);

    // shown even from the tray, with the default caption; the timer is off for the run
    EXPECT_EQ(windows.last().shown, 1);
    EXPECT_EQ(windows.last().caption, Str(40));
    // The outer progress bar has a maximum of 22 and reached it.
    EXPECT_EQ(windows.last().outerMax, 22);
    EXPECT_EQ(windows.last().outer, 22);
    EXPECT_TRUE(windows.last().closed);
    EXPECT_EQ(window.events,
        (QStringList {
            QStringLiteral("timer off"), QStringLiteral("tree"), QStringLiteral("timer on") }));

    // A second run against the same simulator must leave every registry row unchanged.
    const QStringList once = registry();
    run(sim);
    EXPECT_EQ(registry(), once);
}

TEST_F(IndexDownload, AnErrorEndsTheRunSilentlyAndStillRebuildsTheTree)
{
    Simulator sim(root);
    archivio.BindCountry(QStringLiteral("Canada"));
    const int waiting = archivio.AppendStock(
        { 0, QStringLiteral("WAITING"), QStringLiteral("W.TO"), 0, 0, {}, {} });
    archivio.BindCountry(QStringLiteral("Austria"));
    const int austrian = archivio.AppendStock(
        { 0, QStringLiteral("FIRST"), QStringLiteral("F.VI"), 0, 0, {}, {} });
    // Brazil comes after Austria and before Canada
    RunSql(archivio.database(), QStringLiteral("DROP TABLE Brazil"));

    EXPECT_NO_THROW(run(sim));
    archivio.BindCountry(QStringLiteral("Austria"));
    // Austria, done before the failure, got a parent; Canada, after it, did not.
    EXPECT_NE(archivio.stock(austrian)->id_padre, 0);
    archivio.BindCountry(QStringLiteral("Canada"));
    EXPECT_EQ(archivio.stock(waiting)->id_padre, 0);
    EXPECT_TRUE(windows.last().closed);
    // After the error the events end with a second "timer off" in place of "timer on", and the
    // tree is still rebuilt.
    EXPECT_EQ(window.events,
        (QStringList {
            QStringLiteral("timer off"), QStringLiteral("tree"), QStringLiteral("timer off") }));
}

TEST(IndexMembers, TheIndexFirstThenTheFirstFieldOfEveryLineWithoutQuotes)
{
    // Each line gives its text before the first ';' with quotes removed, so "C""D" becomes CD. A
    // line with no ';' or an empty line gives an empty string. The index symbol comes first.
    EXPECT_EQ(IndexMembers(QStringLiteral("^IDX"),
                  { QStringLiteral("\"AAA.MI\";1,0;17:35"), QStringLiteral("bbb;x"),
                      QStringLiteral("no separator"), QStringLiteral("\"C\"\"D\";"), QString() }),
        (QStringList { QStringLiteral("^IDX"), QStringLiteral("AAA.MI"), QStringLiteral("bbb"),
            QString(), QStringLiteral("CD"), QString() }));
}

TEST_F(IndexDownload, ACancelledRunKeepsTheIndicesDoneAndAsksNothingMore)
{
    // the first country gets a second index, awaited for long
    const QString country = CountryList().first();
    archivio.BindCountry(country);
    QList<IndexRow> indices;
    for (const IndexRow &index : archivio.AzionePadre()) {
        // Indices with a blank symbol are not fetched, so only those with a symbol are counted.
        if (!index.NomeDown.trimmed().isEmpty())
            indices << index;
    }
    ASSERT_EQ(indices.size(), 1);
    const int second
        = archivio.AppendIndex({ 0, QStringLiteral("SECOND"), QStringLiteral("^SND"), 0 });
    archivio.AppendStock(
        { 0, QStringLiteral("MEMBER"), QStringLiteral("MEMBER.X"), 0, second, {}, {} });
    indices << *archivio.AzionePadre().rbegin();
    ASSERT_EQ(indices.at(1).id, second);
    const qsizetype asked = 0;
    // Requests for the second index wait 30 s, so the cancel lands while that request is in
    // flight.
    const QString slow = QStringLiteral("s=@") + indices.at(1).NomeDown + QLatin1Char('&');
    QuotedOptions options;
    options.slow = { slow.toStdString() };
    options.delayMs = 30000;
    Simulator sim(root, options);
    // Cancels as soon as the slow request has been sent once.
    windows.cancelWhen = [&] { return sim.requests().filter(slow).size() == 1; };

    // after the service has read them, each index loses a member, and a stock without an index
    // comes in
    QList<StockRow> gone;
    // After the Simulator has started, each of the two indices loses its first member other than
    // its own row.
    for (const IndexRow &index : indices.mid(0, 2)) {
        for (const StockRow &stock : archivio.Azione()) {
            if (stock.id_padre == index.id
                && stock.NomeDown.compare(index.NomeDown, Qt::CaseInsensitive) != 0) {
                gone << stock;
                archivio.DeleteStock(stock.id);
                break;
            }
        }
    }
    ASSERT_EQ(gone.size(), 2);
    const int lonely = archivio.AppendStock(
        { 0, QStringLiteral("LONELY"), QStringLiteral("LONELY.X"), 0, 0, {}, {} });

    run(sim);

    const ProgressRecord &p = windows.last();
    ASSERT_TRUE(p.cancelled);
    std::cout << "index download cancelled in the middle of a request: over after "
              << p.sinceCancel.elapsed() << " ms\n";
    // The cancel must end the run in under a second despite the 30 s delay.
    EXPECT_LT(p.sinceCancel.elapsed(), 1000);
    // Only two requests: the first index and the slow second one.
    EXPECT_EQ(sim.requests().size(), asked + 2)
        << sim.requests().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(sim.requests().last().contains(slow));
    EXPECT_EQ(DownloadErrorLog(), Str(279) + QLatin1Char('\r'));
    EXPECT_EQ(window.events.count(QStringLiteral("tree")), 1);
    EXPECT_TRUE(p.closed);

    // the first index is brought in line, the one in flight is not, nor the catch-all
    archivio.BindCountry(country);
    // The first index was reconciled, so its deleted member is back once. The second, in flight,
    // was not, and the catch-all never ran, so the lonely stock keeps id_padre 0.
    EXPECT_EQ(rowsOf(country.toLatin1().constData(), gone.at(0).NomeDown.toLatin1().constData())
                  .size(),
        1);
    EXPECT_TRUE(
        rowsOf(country.toLatin1().constData(), gone.at(1).NomeDown.toLatin1().constData())
            .isEmpty());
    EXPECT_EQ(archivio.stock(lonely)->id_padre, 0);
}
