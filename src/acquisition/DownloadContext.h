#pragma once

#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "FeedHealth.h"
#include "IMainWindow.h"
#include "Progress.h"
#include "RegistryStamps.h"
#include "UServiceAddress.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

// Makes the two-bar progress window of one operation; the operation discards it at its end.

// What the quote downloads work on: the data modules, the main window, the service's base
// addresses and the day they count as today.
struct DownloadContext
{
    // reads the base addresses and the source from Tavrel.ini; today is the current date
    DownloadContext(TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotazioni,
        IMainWindow &mainWindow, ProgressFactory newProgress);

    TProgetto &progetto;
    TArchivio &archivio;
    TQuotazioni &quotazioni;
    IMainWindow &mainWindow;
    ProgressFactory newProgress;
    QString historyBaseUrl;
    QString quotesBaseUrl;
    QuoteSource source;
    QDate today;
    // the feed health, read once when the context is made; each download saves it at its end
    std::shared_ptr<FeedHealth> health;
    // the registry's stamps of the download under way
    std::shared_ptr<RegistryStamps> stamps;
};

// Saves the context's stamps and feed health when the download ends, however it ends; finish()
// saves them on the way out of a download that went through, telling of a failure.
class DownloadEnd
{
public:
    explicit DownloadEnd(const DownloadContext &ctx)
        : m_ctx(ctx)
    { }
    ~DownloadEnd();
    DownloadEnd(const DownloadEnd &) = delete;
    DownloadEnd &operator=(const DownloadEnd &) = delete;

    void finish(); // throws StoreError

private:
    const DownloadContext &m_ctx;
};

// The tray icon's busy animation for the life of the object, idle again after, failures too.
class TrayBusy
{
public:
    explicit TrayBusy(IMainWindow &window)
        : m_window(window)
    {
        m_window.setTrayBusy(true);
    }
    ~TrayBusy() { m_window.setTrayBusy(false); }
    TrayBusy(const TrayBusy &) = delete;
    TrayBusy &operator=(const TrayBusy &) = delete;

private:
    IMainWindow &m_window;
};

// Points the registry at the stock's country and opens the stock's quote file in place of the
// open one, making its folders and the file itself (from the template, which empties the
// stock's UltimoStorico) when they are missing. True when the file was made afresh.
bool OpenStockQuotes(const DownloadContext &ctx, const StockWithIndexRow &stock);
