/*
 * Tests drive TDownloadOrchestrator through its command download, timed download, index download
 * and balloon click, and check the order of main-window events, the download error log, reports,
 * balloons, mails and exports. Each download gets its context from a factory backed by a
 * Simulator, so each test must call useSimulator or setContextFactory before it runs a command.
 * RecordingNotices writes its tags into the same list as RecordingMainWindow, so a test can check
 * how the notices fall between the timer and tree events. Reentering calls the commands from
 * inside a progress pause to check that a running download refuses nested ones. The last,
 * fixture-free test follows TTrayState's icon visibility through balloon and tray changes.
 */
#include "AcquisitionTestSupport.h"
#include "DownloadErrorLog.h"
#include "ProgramData.h"
#include "TDownloadOrchestrator.h"
#include "UInviaMail.h"
#include "ULinguaggi.h"

#include <gtest/gtest.h>

namespace {

// The main window's side of a download's outcome, in the order it came.
class RecordingNotices : public IDownloadNotices
{
public:
    // Holds a reference only, so the list must outlive this object; the fixture passes the
    // window's list, which is declared and built first.
    explicit RecordingNotices(QStringList &events)
        : m_events(events)
    { }
    void showDownloadReport(const QString &text) override
    {
        // Each notice stores its own text and also appends a tag to the shared list, so tests can
        // check both the content and the order.
        reports << text;
        m_events << QStringLiteral("report");
        // This hook runs at the moment the report is shown, so a test can sample other state then,
        // such as how many mails had already gone out.
        if (onReport)
            onReport();
    }
    void showDownloadBalloon(const QString &title, const QString &text, int timeoutMs) override
    {
        // Title, text and timeout are joined with '|' so that one string comparison checks all
        // three.
        balloons << title + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(timeoutMs);
        m_events << QStringLiteral("balloon");
    }
    void showDownloadError(const QString &message) override
    {
        errors << message;
        m_events << QStringLiteral("error");
    }

    QStringList reports;
    QStringList balloons;
    QStringList errors;
    std::function<void()> onReport;

private:
    QStringList &m_events;
};

// ENI trades from the first weekday of this year on
QuotedOptions recentEni()
{
    QuotedOptions o;
    o.firstDays["ENI.MI"]
        = quotegen::Date { std::chrono::year(2024), std::chrono::January, std::chrono::day(2) };
    return o;
}

// A progress window whose pauses bring every download command again, as window messages may.
class Reentering : public NullProgress
{
public:
    // The pause counter belongs to the test, which reads it afterwards to prove that reentry was
    // actually tried.
    Reentering(TDownloadOrchestrator &orchestrator, int &pauses)
        : m_orchestrator(orchestrator)
        , m_pauses(pauses)
    { }
    void keepAlive() override
    {
        // The calls go command, timer, index in this order on every pause;
        // NoDownloadStartsInsideAnother expects a single tree event and the same request count as
        // an uninterrupted download, so each nested call has to return without starting anything.
        ++m_pauses;
        m_orchestrator.AScaricaQuotazioniExecute();
        m_orchestrator.TDownloadTimer();
        m_orchestrator.AScaricaPadriExecute();
    }

private:
    TDownloadOrchestrator &m_orchestrator;
    int &m_pauses;
};

class Orchestration : public ::testing::Test
{
protected:
    // The portfolio file must exist before it is opened. English strings make Str() match the
    // expected text. The settings row is created so tests can edit and save it. The timer starts
    // enabled so its restoration shows up as "timer on". The error log is seeded with stale text
    // so tests can see that a download replaces it.
    void SetUp() override
    {
        root.addPortfolioFile(QStringLiteral("2.por"));
        progetto.OpenPortfolio(QStringLiteral("2.por"));
        LoadLanguage(QStringLiteral("English"));
        settings = progetto.EnsureSettingsRow();
        window.timerEnabled = true;
        DownloadErrorLog() = QStringLiteral("left from before\r");
    }

    void useSimulator(const Simulator &sim)
    {
        // The factory captures sim by reference and is called for each download, so the Simulator
        // has to stay alive for as long as the orchestrator may run commands.
        orchestrator.setContextFactory([this, &sim] {
            return SimulatedContext(sim, progetto, archivio, quotazioni, window, windows.factory());
        });
    }

    void follow(int stockId, double valutaAcquisto = 0, double maxPerd = 0)
    {
        PortafoglioRow row;
        row.id_Azione = stockId;
        row.Nazione = QStringLiteral("Italia");
        // A purchase value above zero marks the row as bought; with the default of 0 the stock is
        // only followed.
        row.Acquistate = valutaAcquisto > 0;
        row.ValutaAcquisto = valutaAcquisto;
        row.MaxPerd = maxPerd;
        progetto.AppendPortafoglio(row);
    }

    // The "busy" and "idle" tags come and go with every progress window, so they are dropped here
    // to keep the order checks short; tests count them separately where it matters.
    QStringList withoutProgress() const
    {
        QStringList out;
        for (const QString &e : window.events) {
            if (e != QStringLiteral("busy") && e != QStringLiteral("idle"))
                out << e;
        }
        return out;
    }

    TestRoot root;
    TProgetto progetto;
    TArchivio archivio;
    TQuotazioni quotazioni;
    ImpostazioniRow settings;
    RecordingMainWindow window;
    ProgressWindows windows;
    // Member order matters: window is declared above notices, so window.events already exists when
    // notices binds to it.
    RecordingNotices notices { window.events };
    // Declared last because it keeps references to every member above, which must be constructed
    // first.
    TDownloadOrchestrator orchestrator { progetto, archivio, quotazioni, window, notices,
        windows.factory() };
};

} // namespace

TEST_F(Orchestration, ACommandDownloadWithNothingToReportShowsNothing)
{
    Simulator sim(root, recentEni());
    useSimulator(sim);
    follow(14);
    orchestrator.AScaricaQuotazioniExecute();
    EXPECT_TRUE(DownloadErrorLog().isEmpty());
    EXPECT_EQ(withoutProgress(),
        (QStringList {
            QStringLiteral("timer off"), QStringLiteral("tree"), QStringLiteral("timer on") }));
    // One progress window opens for the history and one for the quotes, giving two "busy" events.
    EXPECT_EQ(window.events.count(QStringLiteral("busy")), 2);
    EXPECT_EQ(windows.count(), 2);
    EXPECT_TRUE(orchestrator.forceHistoryRefresh());
    EXPECT_FALSE(orchestrator.running());
    // two halves of this year, two of the last, one quote
    EXPECT_EQ(sim.requests().size(), 5);

    // a download by command does not switch on a timer that was off
    window.timerEnabled = false;
    // Clearing the events keeps the second check to the second download only.
    window.events.clear();
    orchestrator.AScaricaQuotazioniExecute();
    EXPECT_EQ(withoutProgress(),
        (QStringList {
            QStringLiteral("timer off"), QStringLiteral("tree"), QStringLiteral("timer off") }));
}

TEST_F(Orchestration, ACommandDownloadWithAFailureMailsThenShowsTheReport)
{
    // Local SMTP receiver; the address below points the mail settings at its port.
    SmtpSink sink;
    settings.InvioMail = true;
    settings.ServerSMTP = QStringLiteral("127.0.0.1:%1").arg(sink.port());
    settings.indirizzzoRicezione = QStringLiteral("a@example.com");
    progetto.SaveSettings(settings);
    QuotedOptions options;
    // Each request containing this fragment fails, so both ENI's history and its quote fail and
    // each leaves a line in the log.
    options.fail = { "s=ENI.MI&" };
    Simulator sim(root, options);
    useSimulator(sim);
    follow(14);
    // -1 stays if the report is never shown, which makes that case fail the check below as well.
    qsizetype mailsWhenShown = -1;
    notices.onReport = [&] { mailsWhenShown = sink.messages().size(); };

    orchestrator.AScaricaQuotazioniExecute();

    // the history's gap, then the failed quote
    const QLocale locale;
    // The expected log is the gap line, built from Str(271) with the half-year's bounds in the
    // locale's short format and Str(272), then the Str(50) line for the failed quote, each ending
    // in '\r'.
    const QString log = Str(271).arg(QStringLiteral("ENI"),
                            locale.toString(QDate(2024, 1, 1), QLocale::ShortFormat),
                            locale.toString(QDate(2024, 6, 30), QLocale::ShortFormat), Str(272))
        + QLatin1Char('\r') + Str(50) + QStringLiteral(" ENI\r");
    EXPECT_EQ(DownloadErrorLog(), log);
    // ReportText puts Str(46), a blank line and Str(47) in front of the log; the shown report is
    // the same text with '\r' turned into '\n'.
    EXPECT_EQ(
        ReportText(log), Str(46) + QStringLiteral("\r\r") + Str(47) + QStringLiteral("\r") + log);
    EXPECT_EQ(notices.reports,
        QStringList { Str(46) + QStringLiteral("\n\n") + Str(47) + QStringLiteral("\n")
            + QString(log).replace(QLatin1Char('\r'), QLatin1Char('\n')) });
    // The mail is already sent by the time the report appears.
    EXPECT_EQ(mailsWhenShown, 1);
    ASSERT_EQ(sink.messages().size(), 1);
    // the long line of the gap is wrapped for the mail
    const QByteArray body = sink.messages()[0].body();
    EXPECT_TRUE(body.startsWith("ENI: ")) << body.toStdString();
    EXPECT_TRUE(
        body.endsWith((QStringLiteral("\r\n") + Str(50) + QStringLiteral(" ENI\r\n\r\n")).toUtf8()))
        << body.toStdString();
    // the box comes before the timer is back
    EXPECT_EQ(withoutProgress(),
        (QStringList { QStringLiteral("timer off"), QStringLiteral("tree"),
            QStringLiteral("report"), QStringLiteral("timer on") }));
}

TEST_F(Orchestration, ATimedDownloadWithAlertsShowsABalloonWhoseClickShowsTheReport)
{
    Simulator sim(root);
    useSimulator(sim);
    const double close = sim.series("ENI.MI").day(Simulator::kToday)->close;
    // A purchase value of twice today's close, with 10 as the loss limit, makes ENI raise the
    // alert line that the expected log ends with.
    follow(14, close * 2, 10);
    // a timed download makes no export
    settings.AutoSaveMetastock = true;
    settings.TipExp = 1;
    settings.DirMetastock = root.file(QStringLiteral("export"));
    progetto.SaveSettings(settings);
    int exports = 0;
    // Counts the calls so the test can show that a timed download never exports.
    orchestrator.setAutomaticExport([&](const ImpostazioniRow &) {
        ++exports;
        return QString();
    });

    orchestrator.TDownloadTimer();

    const QString log = QStringLiteral("\rENI - Italia - FTSE MIB\r") + Str(51) + QLatin1Char('\r');
    EXPECT_EQ(DownloadErrorLog(), log);
    // The balloon's title is Str(46) and its text Str(48), a blank line and Str(49), shown for
    // 20000 ms.
    EXPECT_EQ(notices.balloons,
        QStringList { Str(46) + QLatin1Char('|') + Str(48) + QStringLiteral("\n\n") + Str(49)
            + QStringLiteral("|20000") });
    EXPECT_TRUE(notices.reports.isEmpty());
    EXPECT_EQ(exports, 0);
    EXPECT_EQ(withoutProgress(),
        (QStringList { QStringLiteral("timer off"), QStringLiteral("tree"),
            QStringLiteral("balloon"), QStringLiteral("timer on") }));

    // A click turns the stored log into a report.
    orchestrator.BalloonHintClick();
    EXPECT_EQ(notices.reports, QStringList { ForDisplay(ReportText(log)) });
    // With only whitespace left in the log, a second click shows no report.
    DownloadErrorLog() = QStringLiteral(" \r");
    orchestrator.BalloonHintClick();
    EXPECT_EQ(notices.reports.size(), 1);
}

TEST_F(Orchestration, TheExportAfterACommandDownloadGetsTheSettingsAndAddsItsLinesToTheReport)
{
    Simulator sim(root);
    useSimulator(sim);
    settings.AutoSaveMetastock = true;
    settings.TipExp = 1;
    progetto.SaveSettings(settings);
    QList<int> kinds;
    // Records the TipExp it was given, proving the saved settings reach the export; the returned
    // text is then expected as the report's body.
    orchestrator.setAutomaticExport([&](const ImpostazioniRow &s) {
        kinds << s.TipExp;
        return QStringLiteral("export failed\r");
    });
    orchestrator.AScaricaQuotazioniExecute();
    EXPECT_EQ(kinds, QList<int> { 1 });
    EXPECT_EQ(
        notices.reports, QStringList { ForDisplay(ReportText(QStringLiteral("export failed\r"))) });

    // nothing happens before the export commands are there
    orchestrator.setAutomaticExport({});
    EXPECT_NO_THROW(orchestrator.AScaricaQuotazioniExecute());
}

TEST_F(Orchestration, ADatabaseErrorIsShownAndTheTimerComesBack)
{
    Simulator sim(root);
    useSimulator(sim);
    follow(14);
    // Overwriting stock 14's quote file with plain text makes opening it fail; the error is
    // expected to name the file.
    WriteFile(QuoteFilePath(QStringLiteral("Italia"), 14), "not a database");
    orchestrator.TDownloadTimer();
    ASSERT_EQ(notices.errors.size(), 1);
    EXPECT_TRUE(notices.errors[0].contains(QStringLiteral("14.tvr")));
    EXPECT_TRUE(notices.balloons.isEmpty());
    // No "tree" event between the timer tags: after a database error the tree is not refreshed,
    // only the error is shown.
    EXPECT_EQ(withoutProgress(),
        (QStringList {
            QStringLiteral("timer off"), QStringLiteral("error"), QStringLiteral("timer on") }));
    EXPECT_TRUE(orchestrator.forceHistoryRefresh());
    EXPECT_FALSE(orchestrator.running());
}

TEST_F(Orchestration, NoDownloadStartsInsideAnother)
{
    Simulator sim(root, recentEni());
    follow(14);
    int pauses = 0;
    // Every progress window built during this download is a Reentering one, so each pause fires
    // the commands again.
    orchestrator.setContextFactory([&] {
        return SimulatedContext(sim, progetto, archivio, quotazioni, window,
            [&] { return std::make_unique<Reentering>(orchestrator, pauses); });
    });
    orchestrator.AScaricaQuotazioniExecute();
    // A positive count shows the nested calls were actually made, so the single tree event below
    // is not just for lack of pauses.
    EXPECT_GT(pauses, 0);
    // two halves of this year, two of the last, one quote
    EXPECT_EQ(sim.requests().size(), 5);
    EXPECT_EQ(window.events.count(QStringLiteral("tree")), 1);
}

TEST(TTrayState, TheIconHoldsTheWindowOrShowsABalloon)
{
    TTrayState tray;
    // The icon starts hidden with the window outside the tray.
    EXPECT_FALSE(tray.iconVisible());
    // a balloon outside the tray shows the icon for as long as it lasts
    tray.BalloonShown();
    EXPECT_TRUE(tray.iconVisible());
    tray.BalloonHintTimeout();
    EXPECT_FALSE(tray.iconVisible());
    // in the tray the icon stays after the balloon
    tray.MinimizeToTray();
    EXPECT_TRUE(tray.inTray() && tray.iconVisible());
    tray.BalloonShown();
    tray.BalloonHintTimeout();
    EXPECT_TRUE(tray.iconVisible());
    // A double click brings the window back from the tray and hides the icon.
    tray.DblClick();
    EXPECT_FALSE(tray.inTray() || tray.iconVisible());
}

TEST_F(Orchestration, WithTheChartSourceTheIndexDownloadSaysSoAndChangesNothing)
{
    Simulator sim(root);
    orchestrator.setContextFactory([this, &sim] {
        DownloadContext ctx
            = SimulatedContext(sim, progetto, archivio, quotazioni, window, windows.factory());
        // Switches this context to the chart source, for which the index download is expected to
        // report Str(258) without making requests.
        ctx.source = QuoteSource::Chart;
        return ctx;
    });
    // The archive's bytes are kept so the test can show that the command left the file untouched.
    const QByteArray before = ReadFile(ArchivioPath());
    ASSERT_FALSE(before.isEmpty());
    orchestrator.AScaricaPadriExecute();
    EXPECT_EQ(
        notices.reports, QStringList { ForDisplay(ReportText(Str(258) + QLatin1Char('\r'))) });
    EXPECT_TRUE(sim.requests().isEmpty());
    EXPECT_EQ(ReadFile(ArchivioPath()), before);
    EXPECT_FALSE(orchestrator.running());
}

TEST_F(Orchestration, ACancelledDownloadStopsWholeAndSaysSoOnce)
{
    QuotedOptions options = recentEni();
    // Only the request with this fragment is slowed, by delayMs; the cancel check below fires
    // during that wait.
    options.slow = { "s=ENI.MI&a=06&b=01&c=2023" };
    // the last download waits it out
    options.delayMs = 2000;
    Simulator sim(root, options);
    useSimulator(sim);
    follow(14);
    int exports = 0;
    orchestrator.setAutomaticExport([&](const ImpostazioniRow &) {
        ++exports;
        return QString();
    });
    // Progress windows are cancelled once two requests for 2023 have been made, that is after both
    // of last year's halves are under way.
    windows.cancelWhen = [&] {
        return sim.requests().filter(QStringLiteral("c=2023")).size() == 2;
    };
    // The expected report holds the Str(279) line once, even though the cancel is seen while the
    // history is downloading.
    const QString said = ForDisplay(ReportText(Str(279) + QLatin1Char('\r')));

    // by command: the report says it once; no quotes, no export after
    orchestrator.AScaricaQuotazioniExecute();
    EXPECT_TRUE(windows.last().cancelled);
    EXPECT_TRUE(sim.requests().filter(QStringLiteral("quotes.csv")).isEmpty());
    EXPECT_EQ(exports, 0);
    EXPECT_EQ(notices.reports, QStringList { said });
    // A single progress window means the quote download never started after the cancelled history.
    EXPECT_EQ(windows.count(), 1) << "no quote download after the history";
    EXPECT_FALSE(orchestrator.running());
    // The timer is restored after a cancel as after a normal download.
    EXPECT_TRUE(window.timerEnabled);

    // by the timer: the balloon, whose click shows the same report
    sim.clearRequests();
    notices.reports.clear();
    orchestrator.TDownloadTimer();
    EXPECT_TRUE(windows.last().cancelled);
    EXPECT_TRUE(sim.requests().filter(QStringLiteral("quotes.csv")).isEmpty());
    EXPECT_EQ(notices.balloons.size(), 1);
    orchestrator.BalloonHintClick();
    EXPECT_EQ(notices.reports, QStringList { said });

    // the next download is not cancelled by the last one's button
    windows.cancelWhen = nullptr;
    orchestrator.AScaricaQuotazioniExecute();
    EXPECT_FALSE(windows.last().cancelled);
    EXPECT_EQ(sim.requests().filter(QStringLiteral("quotes.csv")).size(), 1);
}
