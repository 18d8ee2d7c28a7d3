#pragma once

#include "DownloadContext.h"

#include <QString>

#include <functional>

// How the outcome of a download reaches the user; the main window implements it. Texts come
// with "\n" line breaks, ready to show.
class IDownloadNotices
{
public:
    virtual ~IDownloadNotices() = default;

    // a message box with the warning icon, an OK button and the caption "Tavrel"
    virtual void showDownloadReport(const QString &text) = 0;
    // the tray icon made visible with a warning balloon for timeoutMs
    virtual void showDownloadBalloon(const QString &title, const QString &text, int timeoutMs) = 0;
    // a database error that ended a download, as the program reports any error
    virtual void showDownloadError(const QString &message) = 0;
};

// The automatic export after a download by command: what the settings ask for, returning the
// lines it adds to the report (each ending in a carriage return). Set once the exports exist.
using AutomaticExportFn = std::function<QString(const ImpostazioniRow &settings)>;

// Runs the combined download (history, then current quotes with the mail) by command or by
// timer and tells the user what it found, and runs the index download; one at a time.
class TDownloadOrchestrator
{
public:
    TDownloadOrchestrator(TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotazioni,
        IMainWindow &mainWindow, IDownloadNotices &notices, ProgressFactory newProgress);

    void setAutomaticExport(AutomaticExportFn exportAfterDownload)
    {
        m_automaticExport = std::move(exportAfterDownload);
    }

    // "Scarica Quotazioni": the download, the automatic export, then the report in a message box;
    // a download the user cancelled makes no export
    void AScaricaQuotazioniExecute();
    // the download timer: the download, then a balloon when there is something to report
    void TDownloadTimer();
    // "Scarica indici"
    void AScaricaPadriExecute();
    // a click on the balloon shows the report, as long as there is one
    void BalloonHintClick();

    bool running() const { return m_running; }
    bool forceHistoryRefresh() const { return m_forceHistoryRefresh; }
    // Replaces how a download's context is made (by default: base addresses from Tavrel.ini,
    // today's date).
    void setContextFactory(std::function<DownloadContext()> make)
    {
        m_makeContext = std::move(make);
    }

private:
    // false when an error ended the work; the user has been told
    bool reportingErrors(const std::function<void()> &work);
    bool runCombined();
    void autoExport();

    TProgetto &m_progetto;
    TArchivio &m_archivio;
    TQuotazioni &m_quotazioni;
    IMainWindow &m_mainWindow;
    IDownloadNotices &m_notices;
    ProgressFactory m_newProgress;
    AutomaticExportFn m_automaticExport;
    std::function<DownloadContext()> m_makeContext;
    bool m_forceHistoryRefresh = true;
    bool m_running = false;
    bool m_cancelled = false; // the user stopped the last combined download
};

// The report of a download: string 46, two carriage returns, string 47, one carriage return,
// the log.
QString ReportText(const QString &log);
// Lone carriage returns as "\n", for the screen.
QString ForDisplay(const QString &text);

// The tray icon's own rules: it holds the minimised window and, outside the tray, shows only
// while a balloon does. The main window applies iconVisible() after each event.
class TTrayState
{
public:
    void MinimizeToTray() { m_inTray = m_iconVisible = true; }
    // the window is restored and brought to the front by the caller
    void DblClick() { m_inTray = m_iconVisible = false; }
    void BalloonShown() { m_iconVisible = true; }
    // on the balloon's time-out and on its closing
    void BalloonHintTimeout() { m_iconVisible = m_inTray; }

    bool inTray() const { return m_inTray; }
    bool iconVisible() const { return m_iconVisible; }

private:
    bool m_inTray = false;
    bool m_iconVisible = false;
};
