#include "UScaricaDati.h"

#include "DownloadErrorLog.h"
#include "FeedHealth.h"
#include "UDownload.h"
#include "ULinguaggi.h"
#include "UMerge.h"
#include "URecordParser.h"

#include <QFileInfo>

#include <optional>

namespace {

constexpr int kEarliestYear = 1950;
constexpr bool kQuiet = true; // the history requests leave no line in the report

// What the half-years of one stock gave.
struct FetchedHistory
{
    QStringList lines; // the data lines of every answer, newest first
    bool gap = false; // a half-year already begun failed or could not be read
    QList<ChartSplit> splits; // the splits the answers report
    QString failure; // what made the gap
};

QDate halfYearStart(int year, HalfYear half)
{
    return QDate(year, half == HalfYear::First ? 1 : 7, 1);
}

// The data lines of an answer, blank ones left out; nothing when it is no history table: no
// header of its form, or lines of which none can be read.
std::optional<QStringList> historyTable(const QStringList &answer)
{
    if (answer.isEmpty() || !IsHistoryHeader(answer.first()))
        return std::nullopt;
    QStringList lines;
    bool readable = false;
    for (qsizetype i = 1; i < answer.size(); ++i) {
        if (answer.at(i).trimmed().isEmpty())
            continue;
        lines << answer.at(i);
        readable = readable || ParseHistoryLine(answer.at(i)).complete();
    }
    if (!lines.isEmpty() && !readable)
        return std::nullopt;
    return lines;
}

// the year of the newest day whose date can be read
int newestYear(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QDate date = ParseHistoryLine(line).date;
        if (date.isValid())
            return date.year();
    }
    return 0;
}

// The half-years of one stock, newest first, until the service has nothing more.
FetchedHistory fetchYears(const DownloadContext &ctx, const StockWithIndexRow &stock,
    const QDate &last, IProgress &progress)
{
    const int current = ctx.today.year();
    const int first = last.isValid() ? last.year() : kEarliestYear;
    progress.setInnerRange(current - first);
    progress.setInnerPosition(0);

    FetchedHistory fetched;
    QStringList response; // of the last request that left a readable answer
    int year = current;
    // false when the year loop is to stop
    const auto fetchHalf = [&](HalfYear half) {
        const QString &name = stock.stock.NomeAzione;
        QString notATable;
        DownloadHistoryToFile(ctx.source, ctx.historyBaseUrl, stock.stock.NomeDown, year, half,
            ScratchFilePath(), kQuiet, name, &notATable, &fetched.splits);
        if (QFileInfo::exists(ScratchFilePath())) {
            const auto table = historyTable(ReadResponseLines(ScratchFilePath()));
            RemoveScratchFile();
            // an answer that cannot be read fails as a request does, and ends the years
            if (!table) {
                ReportFailedDownload(kQuiet, name);
                fetched.gap = true;
                fetched.failure = Str(257);
                return false;
            }
            response = *table;
            fetched.lines += response;
        } else if (halfYearStart(year, half) <= ctx.today) {
            fetched.gap = true;
            fetched.failure = notATable.isEmpty() ? Str(50) + QLatin1Char(' ') + name : notATable;
        }
        // a failed request leaves the previous response to these tests
        if (response.isEmpty())
            return false;
        return year >= newestYear(response);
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
    return fetched;
}

// The splits the service reports that the stock's split list does not hold yet are offered in
// the report, never applied: the adjustments stay the user's.
void offerNewSplits(const DownloadContext &ctx, const QString &name, const QList<ChartSplit> &splits)
{
    if (splits.isEmpty())
        return;
    QList<QDate> known;
    for (const SplitRow &row : ctx.quotazioni.Splits())
        known << row.Data;
    const QLocale locale;
    for (const ChartSplit &split : splits) {
        if (known.contains(split.day))
            continue;
        known << split.day; // once, whichever answers carried it
        DownloadErrorLog() += name + QStringLiteral(": ")
            + Str(266).arg(SplitRatioText(split), locale.toString(split.day, QLocale::ShortFormat))
            + QLatin1Char('\r');
    }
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

    const FetchedHistory fetched = fetchYears(ctx, stock, created ? QDate() : last, progress);
    progress.setInnerText(Str(43));
    const HistoryMerge merge
        = MergeHistory(ctx.quotazioni, stock.stock.id, stock.country, fetched.lines);
    // a gap is a begun half-year that failed, was unreadable or read in part; one to come is none
    // a single line may be a stray one: the stock is tried again next time, as after a gap
    if (merge.stored > 1 && merge.skipped == 0 && !fetched.gap)
        ctx.archivio.SetUltimoStorico(stock.stock.id, ctx.today);
    offerNewSplits(ctx, stock.stock.NomeAzione, fetched.splits);
    FeedHealth health;
    if (fetched.gap)
        health.recordFailure(
            stock.country, stock.stock.id, fetched.failure, QDateTime::currentDateTime());
    else
        health.recordHistory(stock.country, stock.stock.id, QDateTime::currentDateTime());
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
