#include "UScaricaDati.h"

#include "UDownload.h"
#include "ULinguaggi.h"
#include "UMerge.h"
#include "URecordParser.h"

#include <QFileInfo>

namespace {

constexpr int kEarliestYear = 1950;

// The half-years of one stock, newest first, until the service has nothing more.
QStringList fetchYears(const DownloadContext &ctx, const StockWithIndexRow &stock,
    const QDate &last, IProgress &progress)
{
    const int current = ctx.today.year();
    const int first = last.isValid() ? last.year() : kEarliestYear;
    progress.setInnerRange(current - first);
    progress.setInnerPosition(0);

    QStringList collected;
    QStringList response; // of the last request that left a file
    int year = current;
    // false when the year loop is to stop
    const auto fetchHalf = [&](HalfYear half) {
        DownloadToFile(HistoryAddress(ctx.historyBaseUrl, stock.stock.NomeDown, year, half),
            ScratchFilePath(), true, stock.stock.NomeAzione);
        if (QFileInfo::exists(ScratchFilePath())) {
            response = ReadResponseLines(ScratchFilePath());
            if (!response.isEmpty())
                response.removeFirst(); // the header
            collected += response;
        }
        // a failed request leaves the previous response to these tests
        if (response.isEmpty())
            return false;
        if (year < ParseHistoryLine(response.first()).date.year())
            return false;
        RemoveScratchFile();
        return true;
    };
    while (year >= first) {
        progress.keepAlive();
        progress.setInnerText(Str(42) + QLatin1Char(' ') + QString::number(year));
        if (!fetchHalf(HalfYear::First) || !fetchHalf(HalfYear::Second))
            break;
        progress.stepInner();
        --year;
    }
    RemoveScratchFile();
    progress.setInnerPosition(current - first);
    return collected;
}

void downloadStock(const DownloadContext &ctx, const StockWithIndexRow &stock, IProgress &progress,
    bool forceHistoryRefresh)
{
    // an empty date is the earliest day there is
    const QDate last = stock.stock.UltimoStorico;
    if (!forceHistoryRefresh && last.isValid() && ctx.today <= last)
        return;
    // a quote file made just now holds no history, whatever the registry remembers: going back
    // only to the year of the last download would lose the years before it for good
    const bool created = OpenStockQuotes(ctx, stock);
    RemoveScratchFile();
    if (stock.stock.TipoDown != 0)
        return;

    const QStringList collected = fetchYears(ctx, stock, created ? QDate() : last, progress);
    progress.setInnerText(Str(43));
    MergeHistory(ctx.quotazioni, stock.stock.id, stock.country, collected);
    // a single line may be a stray one: the stock is tried again next time
    if (collected.size() > 1)
        ctx.archivio.SetUltimoStorico(stock.stock.id, ctx.today);
}

} // namespace

void AScaricaDatiExecute(const DownloadContext &ctx, bool forceHistoryRefresh)
{
    const QList<PortafoglioRow> rows = ctx.progetto.Portafoglio();
    const std::unique_ptr<IProgress> progress = ctx.newProgress();
    progress->setCaption(Str(41));
    progress->setOuterRange(int(rows.size()));
    progress->setOuterPosition(0);
    progress->setOuterText(QString());
    progress->setInnerText(QString());
    if (ctx.mainWindow.mainWindowVisible())
        progress->show();
    TrayBusy busy(ctx.mainWindow);
    progress->keepAlive();

    for (const PortafoglioRow &row : rows) {
        // a row whose stock or index is gone has nothing to fetch
        if (const auto stock = ctx.archivio.StockWithIndex(row.Nazione, row.id_Azione)) {
            progress->setOuterText(stock->stock.NomeAzione);
            downloadStock(ctx, *stock, *progress, forceHistoryRefresh);
        }
        progress->stepOuter();
        progress->stepInner();
        progress->keepAlive();
    }
}
