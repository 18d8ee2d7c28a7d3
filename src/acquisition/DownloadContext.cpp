#include "DownloadContext.h"

#include "ProgramData.h"

#include <QDir>

DownloadContext::DownloadContext(TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotazioni,
    IMainWindow &mainWindow, ProgressFactory newProgress)
    : progetto(progetto)
    , archivio(archivio)
    , quotazioni(quotazioni)
    , mainWindow(mainWindow)
    , newProgress(std::move(newProgress))
    , historyBaseUrl(HistoryBaseUrl(ConfigIniPath()))
    , quotesBaseUrl(QuotesBaseUrl(ConfigIniPath()))
    , source(ReadQuoteSource(ConfigIniPath()))
    , today(QDate::currentDate())
{ }

bool OpenStockQuotes(const DownloadContext &ctx, const StockWithIndexRow &stock)
{
    bool created = false;
    ctx.quotazioni.CloseQuoteFile();
    QDir().mkpath(QuoteFolder(stock.country));
    ctx.archivio.BindCountry(stock.country);
    const int id = stock.stock.id;
    ctx.quotazioni.OpenQuoteFile(QuoteFilePath(stock.country, id), [&] {
        created = true;
        ctx.archivio.SetUltimoStorico(id, QDate());
    });
    return created;
}
