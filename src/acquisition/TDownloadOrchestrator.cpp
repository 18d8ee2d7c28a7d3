#include "TDownloadOrchestrator.h"

#include "DownloadErrorLog.h"
#include "StoreError.h"
#include "ULinguaggi.h"
#include "UScaricaDati.h"
#include "UScaricaPadri.h"
#include "UScaricaReal.h"

namespace {

constexpr int kBalloonMs = 20000;

// Marks the orchestrator busy for the life of the object.
class RunningFlag
{
public:
    explicit RunningFlag(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    bool &m_flag;
};

} // namespace

QString ReportText(const QString &log)
{
    return Str(46) + QStringLiteral("\r\r") + Str(47) + QLatin1Char('\r') + log;
}

QString ForDisplay(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

TDownloadOrchestrator::TDownloadOrchestrator(TProgetto &progetto, TArchivio &archivio,
    TQuotazioni &quotazioni, IMainWindow &mainWindow, IDownloadNotices &notices,
    ProgressFactory newProgress)
    : m_progetto(progetto)
    , m_archivio(archivio)
    , m_quotazioni(quotazioni)
    , m_mainWindow(mainWindow)
    , m_notices(notices)
    , m_newProgress(std::move(newProgress))
{
    m_makeContext = [this] {
        return DownloadContext(m_progetto, m_archivio, m_quotazioni, m_mainWindow, m_newProgress);
    };
}

bool TDownloadOrchestrator::reportingErrors(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const StoreError &e) {
        m_notices.showDownloadError(e.message());
    } catch (const std::exception &e) {
        m_notices.showDownloadError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool TDownloadOrchestrator::runCombined()
{
    DownloadErrorLog().clear();
    m_forceHistoryRefresh = false;
    m_cancelled = false;
    const bool done = reportingErrors([this] {
        const DownloadContext ctx = m_makeContext();
        // a download the user stopped stops whole: no quotes after the history
        m_cancelled
            = !AScaricaDatiExecute(ctx, m_forceHistoryRefresh) || !AScaricaRealExecute(ctx);
    });
    m_forceHistoryRefresh = true;
    return done;
}

void TDownloadOrchestrator::autoExport()
{
    const auto settings = m_progetto.Impostazioni();
    if (settings && m_automaticExport)
        DownloadErrorLog() += m_automaticExport(*settings);
}

void TDownloadOrchestrator::AScaricaQuotazioniExecute()
{
    // a click that comes while a download lets window messages run must not start another
    if (m_running)
        return;
    const RunningFlag running(m_running);
    const TimerSuspension timer(m_mainWindow);
    if (!runCombined())
        return;
    // a stopped download leaves the export as the last one made
    if (!m_cancelled && !reportingErrors([this] { autoExport(); }))
        return;
    if (!IsBlankReport(DownloadErrorLog()))
        m_notices.showDownloadReport(ForDisplay(ReportText(DownloadErrorLog())));
}

void TDownloadOrchestrator::TDownloadTimer()
{
    if (m_running)
        return;
    const RunningFlag running(m_running);
    const TimerSuspension timer(m_mainWindow);
    if (!runCombined())
        return;
    if (!IsBlankReport(DownloadErrorLog()))
        m_notices.showDownloadBalloon(
            Str(46), ForDisplay(Str(48) + QStringLiteral("\r\r") + Str(49)), kBalloonMs);
}

void TDownloadOrchestrator::AScaricaPadriExecute()
{
    if (m_running)
        return;
    const RunningFlag running(m_running);
    const DownloadContext ctx = m_makeContext();
    if (ctx.source == QuoteSource::Chart) {
        // the chart service lists no index members: say so and leave the registry alone
        m_notices.showDownloadReport(ForDisplay(ReportText(Str(258) + QLatin1Char('\r'))));
        return;
    }
    ::AScaricaPadriExecute(m_archivio, m_mainWindow, m_newProgress, ctx.quotesBaseUrl);
}

void TDownloadOrchestrator::BalloonHintClick()
{
    if (!IsBlankReport(DownloadErrorLog()))
        m_notices.showDownloadReport(ForDisplay(ReportText(DownloadErrorLog())));
}
