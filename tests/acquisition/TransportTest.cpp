/*
 * Tests the download layer against a local simulated service. It covers fetching a response into
 * the scratch file and what a failed request leaves on disk and writes to the shared error log. It
 * also checks that events keep running during a wait, how a response splits into lines, how
 * service addresses are built, how base addresses and the quote source are read from the ini file,
 * and the paced chart requests with their one retry. The Transport fixture loads English texts so
 * logged lines can be compared with Str(n) and empties the error log before each test. It saves
 * the global download limits in SetUp and restores them in TearDown, so a test may shorten
 * timeouts or intervals without affecting the next.
 */
#include "AcquisitionTestSupport.h"
#include "DownloadErrorLog.h"
#include "ProgramData.h"
#include "UDownload.h"
#include "ULinguaggi.h"
#include "UServiceAddress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Transport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadLanguage(QStringLiteral("English"));
        DownloadErrorLog().clear();
        // A copy taken before the test body changes anything; TearDown writes it back through the
        // reference CurrentDownloadLimits returns.
        m_saved = CurrentDownloadLimits();
    }
    void TearDown() override { CurrentDownloadLimits() = m_saved; }

    // root.file resolves a path under this test's temporary program root.
    TestRoot root;

private:
    DownloadLimits m_saved;
};

} // namespace

// The caret is sent percent-encoded as %5E, while the simulator records the request path decoded,
// as "^FTSE". The file must hold the simulator's body byte for byte. Removing Tmp first shows the
// download does not rely on that folder existing beforehand.
TEST_F(Transport, FetchesIntoTheFileWithTheSymbolPercentEncoded)
{
    Simulator sim(root);
    QDir(root.file(QStringLiteral("Tmp"))).removeRecursively();
    const QString address = QuoteAddress(sim.baseUrl(), QStringLiteral("^FTSE"));
    EXPECT_TRUE(address.contains(QStringLiteral("s=%5EFTSE&")));

    DownloadToFile(address, ScratchFilePath(), false, QStringLiteral("FTSE 100"));
    ASSERT_TRUE(QFile::exists(ScratchFilePath()));
    EXPECT_EQ(
        ReadFile(ScratchFilePath()).toStdString(), sim.responder().quote("^FTSE", false).body);
    EXPECT_EQ(sim.requests(),
        QStringList { QStringLiteral("/d/quotes.csv?s=^FTSE&f=sl1d1t1c1ohgv&e=.csv") });
    EXPECT_TRUE(DownloadErrorLog().isEmpty());

    // RemoveScratchFile reports success both when it deletes the file and when the file is already
    // gone, as the second call shows.
    EXPECT_TRUE(RemoveScratchFile());
    EXPECT_FALSE(QFile::exists(ScratchFilePath()));
    EXPECT_TRUE(RemoveScratchFile());
}

// The failures covered are a 500, a 404, a connection refused, a request that never gets an
// answer, one past the size limit and a non-http address. A quiet call or a name starting with a
// caret logs nothing for a failed stock, but a refused connection is logged by address even when
// quiet. Each case first leaves an old scratch file, so the test proves a failure deletes it, and
// each must return within ten seconds.
TEST_F(Transport, AFailureLeavesNoFileAndOneLineUnlessQuietOrAnIndex)
{
    QuotedOptions options;
    options.fail = { "s=GONE&" };
    options.failStatus = 500;
    options.hang = { "s=STUCK&" };
    options.huge = { "s=HUGE&" };
    Simulator sim(root, options);
    // Listening picks a free port; closing the server again leaves a port where connections are
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    // Bounds the stuck request to 1.5 s so the whole table stays far under the ten-second check,
    // and caps bodies at 1 MiB for the oversized case.
    CurrentDownloadLimits().totalTimeoutMs = 1500;
    CurrentDownloadLimits().maxBytes = 1024 * 1024;

    // A failed stock logs Str(50), a space, the name passed in and a lone carriage return.
    const QString failed = Str(50) + QStringLiteral(" Alfa\r");
    const struct
    {
        const char *what;
        QString address;
        bool quiet;
        const char *name;
        QString logged;
    } cases[] = {
        { "server error", QuoteAddress(sim.baseUrl(), QStringLiteral("GONE")), false, "Alfa",
            failed },
        { "not found", sim.baseUrl() + QStringLiteral("/nothing.csv"), false, "Alfa", failed },
        { "quiet", QuoteAddress(sim.baseUrl(), QStringLiteral("GONE")), true, "Alfa", {} },
        { "index", QuoteAddress(sim.baseUrl(), QStringLiteral("GONE")), false, "^IDX", {} },
        // no service at all: the address, not the stock
        { "refused", QuoteAddress(refused, QStringLiteral("ENI.MI")), false, "Alfa",
            Str(273).arg(refused) + QLatin1Char('\r') },
        { "refused, quiet", QuoteAddress(refused, QStringLiteral("ENI.MI")), true, "Alfa",
            Str(273).arg(refused) + QLatin1Char('\r') },
        { "never answered", QuoteAddress(sim.baseUrl(), QStringLiteral("STUCK")), false, "Alfa",
            failed },
        { "oversized", QuoteAddress(sim.baseUrl(), QStringLiteral("HUGE")), false, "Alfa", failed },
        { "not http", QStringLiteral("file:///etc/passwd"), false, "Alfa", failed },
    };
    for (const auto &c : cases) {
        DownloadErrorLog().clear();
        WriteFile(ScratchFilePath(), "left from before");
        QElapsedTimer clock;
        clock.start();
        DownloadToFile(c.address, ScratchFilePath(), c.quiet, QString::fromLatin1(c.name));
        EXPECT_LT(clock.elapsed(), 10000) << c.what;
        EXPECT_FALSE(QFile::exists(ScratchFilePath())) << c.what;
        EXPECT_EQ(DownloadErrorLog(), c.logged) << c.what;
    }
    // lines add up, each ended by a lone carriage return
    DownloadErrorLog().clear();
    // Two failed stocks on a reachable service give two lines in call order.
    DownloadToFile(QuoteAddress(sim.baseUrl(), QStringLiteral("GONE")), ScratchFilePath(), false,
        QStringLiteral("Alfa"));
    DownloadToFile(QuoteAddress(sim.baseUrl(), QStringLiteral("GONE")), ScratchFilePath(), false,
        QStringLiteral("Beta"));
    EXPECT_EQ(DownloadErrorLog(), failed + Str(50) + QStringLiteral(" Beta\r"));
    // but a service out of reach has its one line
    DownloadErrorLog().clear();
    // Two stocks on an unreachable service still give one line naming the address.
    for (const char *name : { "Alfa", "Beta" })
        DownloadToFile(QuoteAddress(refused, QStringLiteral("ENI.MI")), ScratchFilePath(), false,
            QString::fromLatin1(name));
    EXPECT_EQ(DownloadErrorLog(), Str(273).arg(refused) + QLatin1Char('\r'));
}

// The simulator holds the reply 400 ms. A 50 ms single-shot timer can only fire if DownloadToFile
// runs the event loop while it waits, and the file still arrives afterwards.
TEST_F(Transport, WindowMessagesRunWhileARequestWaits)
{
    QuotedOptions options;
    options.slow = { "s=SLOW&" };
    options.delayMs = 400;
    Simulator sim(root, options);
    bool fired = false;
    QTimer::singleShot(50, [&] { fired = true; });
    DownloadToFile(QuoteAddress(sim.baseUrl(), QStringLiteral("SLOW")), ScratchFilePath(), false,
        QStringLiteral("Slow"));
    EXPECT_TRUE(fired);
    EXPECT_TRUE(QFile::exists(ScratchFilePath()));
}

// LF, CRLF and lone CR each end a line. A trailing break adds no empty line, a blank line between
// two others is kept as an empty string, and "\n" alone is one empty line. An empty file gives no
// lines, and so does a missing one.
TEST(ReadResponseLines, SplitsAtEveryKindOfLineBreak)
{
    TestRoot root;
    const QString path = root.file(QStringLiteral("Tmp/lines.txt"));
    const struct
    {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        { "a\nb\n", { QStringLiteral("a"), QStringLiteral("b") } },
        { "a\r\nb", { QStringLiteral("a"), QStringLiteral("b") } },
        { "a\rb\r", { QStringLiteral("a"), QStringLiteral("b") } },
        { "a\n\nb\n", { QStringLiteral("a"), QString(), QStringLiteral("b") } },
        { "\n", { QString() } },
        { "", {} },
    };
    for (const auto &c : cases) {
        WriteFile(path, c.bytes);
        EXPECT_EQ(ReadResponseLines(path), c.lines) << c.bytes.toStdString();
    }
    EXPECT_TRUE(ReadResponseLines(root.file(QStringLiteral("Tmp/missing.txt"))).isEmpty());
}

// History queries give a start month as a zero-based two-digit number (a), day (b) and year (c),
// and the same for the end (d, e, f). The first half runs 00/01 to 05/30 and the second 06/01 to
// 11/31. The trailing slash of the base is not doubled. Quote symbols have '&', '=' and blanks
// percent-encoded but keep '~' and '_'. The index members address puts '@' before the encoded
// symbol.
TEST(ServiceAddresses, BuildTheServicePathsAndQueries)
{
    const QString base = QStringLiteral("http://q.example:8080/");
    EXPECT_EQ(HistoryAddress(base, QStringLiteral("ENI.MI"), 2005, HalfYear::First),
        QStringLiteral("http://q.example:8080/"
                       "table.csv?s=ENI.MI&a=00&b=01&c=2005&d=05&e=30&f=2005&g=d&ignore=.csv"));
    EXPECT_EQ(HistoryAddress(base, QStringLiteral("BT-A.L"), 1999, HalfYear::Second),
        QStringLiteral("http://q.example:8080/"
                       "table.csv?s=BT-A.L&a=06&b=01&c=1999&d=11&e=31&f=1999&g=d&ignore=.csv"));
    EXPECT_EQ(QuoteAddress(base, QStringLiteral("A&B=C D~_")),
        QStringLiteral(
            "http://q.example:8080/d/quotes.csv?s=A%26B%3DC%20D~_&f=sl1d1t1c1ohgv&e=.csv"));
    EXPECT_EQ(IndexMembersAddress(base, QStringLiteral("^FTSE")),
        QStringLiteral("http://q.example:8080/d/quotes.csv?s=@%5EFTSE&f=sl1d1t1c1ohgv&e=.csv"));
}

// Without keys, the history base is the fixed local address and the quotes base is
// DefaultServiceAddress(). A blank value counts as no value.
TEST(ServiceAddresses, ComeFromTheIniFileOrDefaultToTheSimulator)
{
    TestRoot root;
    const QString ini = ConfigIniPath();
    EXPECT_EQ(ini, root.file(QStringLiteral("Tavrel.ini")));
    EXPECT_EQ(HistoryBaseUrl(ini), QStringLiteral("http://127.0.0.1:47800"));
    EXPECT_EQ(QuotesBaseUrl(ini), DefaultServiceAddress());
    {
        // Scoped so the QSettings is destroyed, and its values written to the file, before the
        // readers open it.
        QSettings settings(ini, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Software/Tavrel/Config"));
        settings.setValue(
            QStringLiteral("HistoryBaseUrl"), QStringLiteral("http://history.example"));
        settings.setValue(QStringLiteral("QuotesBaseUrl"), QStringLiteral("  "));
    }
    EXPECT_EQ(HistoryBaseUrl(ini), QStringLiteral("http://history.example"));
    EXPECT_EQ(QuotesBaseUrl(ini), DefaultServiceAddress());
}

// Only "chart", after trimming and in any letter case, selects Chart. Empty, "simulator", "charts"
// and a missing key all give Simulator. WriteQuoteSource round-trips both sources.
TEST(ServiceAddresses, TheQuoteSourceIsTheSimulatorUnlessTheIniNamesTheChart)
{
    TestRoot root;
    const QString ini = ConfigIniPath();
    EXPECT_EQ(ReadQuoteSource(ini), QuoteSource::Simulator);
    const struct
    {
        const char *value;
        QuoteSource expected;
    } cases[] = {
        { "chart", QuoteSource::Chart },
        { " Chart ", QuoteSource::Chart },
        { "simulator", QuoteSource::Simulator },
        { "", QuoteSource::Simulator },
        { "charts", QuoteSource::Simulator },
    };
    for (const auto &c : cases) {
        {
            QSettings settings(ini, QSettings::IniFormat);
            // A slash-separated key reaches the same group that the other test opens with
            // beginGroup.
            settings.setValue(
                QStringLiteral("Software/Tavrel/Config/QuoteSource"), QLatin1String(c.value));
        }
        EXPECT_EQ(ReadQuoteSource(ini), c.expected) << c.value;
    }
    for (const QuoteSource source : { QuoteSource::Chart, QuoteSource::Simulator }) {
        WriteQuoteSource(ini, source);
        EXPECT_EQ(ReadQuoteSource(ini), source);
    }
}

// Chart requests are spaced at least chartIntervalMs apart, so four quotes take at least three
// intervals. A symbol refused once with too many requests is asked again after chartRetryMs with
// the identical path and counts as a success with nothing logged.
TEST_F(Transport, ChartRequestsKeepTheirIntervalAndTryOnceMoreAfterTooManyRequests)
{
    QuotedOptions options;
    options.busy = { "chart/BUSY.MI?" };
    options.fail = { "chart/FULL.MI?" };
    options.failStatus = 429;
    Simulator sim(root, options);
    CurrentDownloadLimits().chartIntervalMs = 150;
    CurrentDownloadLimits().chartRetryMs = 400;
    // Returns whether the scratch file exists after the quote download, the sign of success here.
    const auto quote = [&](const char *symbol) {
        DownloadQuoteToFile(QuoteSource::Chart, sim.baseUrl(), QLatin1String(symbol),
            ScratchFilePath(), QLatin1String(symbol));
        return QFile::exists(ScratchFilePath());
    };

    QElapsedTimer clock;
    clock.start();
    for (const char *symbol : { "A.MI", "B.MI", "C.MI", "D.MI" })
        EXPECT_TRUE(quote(symbol)) << symbol;
    EXPECT_GE(clock.elapsed(), 3 * 150);

    // The chart request always asks for a one-day range at a one-day interval.
    const QString busy = QStringLiteral("/v8/finance/chart/BUSY.MI?range=1d&interval=1d");
    sim.clearRequests();
    clock.restart();
    EXPECT_TRUE(quote("BUSY.MI"));
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(sim.requests(), (QStringList { busy, busy }));
    EXPECT_TRUE(DownloadErrorLog().isEmpty());

    // a second refusal fails the request; the table source never tries again
    sim.clearRequests();
    EXPECT_FALSE(quote("FULL.MI"));
    EXPECT_EQ(sim.requests().size(), 2);
    EXPECT_EQ(DownloadErrorLog(), Str(50) + QStringLiteral(" FULL.MI\r"));
    sim.clearRequests();
    // The same path through DownloadToFile gets a 429 too, and goes out only once.
    DownloadToFile(sim.baseUrl() + QStringLiteral("/v8/finance/chart/FULL.MI?range=1d"),
        ScratchFilePath(), true, QString());
    EXPECT_EQ(sim.requests().size(), 1);
}
