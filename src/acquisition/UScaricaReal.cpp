#include "UScaricaReal.h"

#include "DownloadErrorLog.h"
#include "FeedHealth.h"
#include "UDownload.h"
#include "UInviaMail.h"
#include "ULinguaggi.h"
#include "UMerge.h"
#include "URecordParser.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// false when the user stopped the download before the stock's quote came
bool downloadStock(const DownloadContext &ctx, const StockWithIndexRow &stock,
    const PortafoglioRow &row, IProgress &progress)
{
    progress.setOuterText(stock.stock.NomeAzione);
    progress.setInnerText(stock.stock.NomeAzione);
    OpenStockQuotes(ctx, stock);
    progress.keepAlive();
    RemoveScratchFile();
    QString notATable;
    const DownloadOutcome outcome = DownloadQuoteToFile(ctx.source, ctx.quotesBaseUrl,
        stock.stock.NomeDown, ScratchFilePath(), stock.stock.NomeAzione, &notATable);
    if (outcome == DownloadOutcome::Cancelled)
        return false;
    FeedHealth &health = *ctx.health;
    const QDateTime now = QDateTime::currentDateTime();
    if (!QFileInfo::exists(ScratchFilePath())) {
        QString failure = Str(50) + QLatin1Char(' ') + stock.stock.NomeAzione;
        if (outcome == DownloadOutcome::Unreachable)
            failure = UnreachableServiceLine(ctx.quotesBaseUrl);
        else if (!notATable.isEmpty())
            failure = notATable;
        health.recordFailure(stock.country, stock.stock.id, failure, now, Feed::Quote);
        return true;
    }
    const QStringList lines = ReadResponseLines(ScratchFilePath());
    MergeQuotes(ctx.quotazioni, ctx.archivio, stock, row, lines, ctx.stamps.get());
    RemoveScratchFile();
    // an HTML page or an empty answer has no line a quote can be read from
    const bool readable = std::any_of(lines.begin(), lines.end(),
        [](const QString &line) { return ParseQuoteLine(line).complete(); });
    if (readable) {
        health.recordQuote(stock.country, stock.stock.id, now);
        return true;
    }
    health.recordFailure(stock.country, stock.stock.id, Str(257), now, Feed::Quote);
    ReportFailedDownload(false, stock.stock.NomeAzione, Str(257));
    return true;
}

} // namespace

bool AScaricaRealExecute(const DownloadContext &ctx)
{
    const QList<PortafoglioRow> rows = ctx.progetto.Portafoglio();
    bool cancelled = false;
    {
        TrayBusy busy(ctx.mainWindow);
        // written before the tree, which shows them, is built again
        DownloadEnd end(ctx);
        const std::unique_ptr<IProgress> progress = ctx.newProgress();
        progress->setCaption(StrPlain(24));
        progress->setOuterRange(int(rows.size()));
        progress->setInnerRange(int(rows.size()));
        progress->setOuterPosition(0);
        progress->setInnerPosition(0);
        progress->setOuterText(QString());
        progress->setInnerText(QString());
        if (ctx.mainWindow.mainWindowVisible())
            progress->show();
        const CancellableDownloads cancellable(*progress);
        progress->keepAlive();

        for (const PortafoglioRow &row : rows) {
            progress->keepAlive();
            if (progress->cancelled())
                break;
            // a row whose stock or index is gone has nothing to fetch
            if (const auto stock = ctx.archivio.StockWithIndex(row.Nazione, row.id_Azione)) {
                if (!downloadStock(ctx, *stock, row, *progress))
                    break;
            }
            progress->stepOuter();
            progress->stepInner();
            progress->keepAlive();
        }
        cancelled = progress->cancelled();
        end.finish();
    }
    // the quotes stored before the stop are shown
    ctx.mainWindow.FillStockTree();
    if (cancelled) {
        // the user is at the screen, and the alerts of a stopped download are not all there
        ReportCancelledDownload();
        return false;
    }
    AInviaMailExecute(ctx.progetto, DownloadErrorLog());
    return true;
}
