#include "DownloadContext.h"

#include "ProgramData.h"
#include "StoreError.h"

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
    , health(std::make_shared<FeedHealth>())
    , stamps(std::make_shared<RegistryStamps>())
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

DownloadEnd::~DownloadEnd()
{
    try {
        finish();
    } catch (const StoreError &) {
        // the stamps of this download are lost; the next one fetches those stocks again
    }
}

void DownloadEnd::finish()
{
    m_ctx.health->save();
    m_ctx.stamps->write(m_ctx.archivio);
}
