#include "UScaricaDati.h"

#include "DownloadErrorLog.h"
#include "FeedHealth.h"
#include "UDownload.h"
#include "ULinguaggi.h"
#include "UMerge.h"
#include "URecordParser.h"

#include <QFileInfo>

#include <algorithm>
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
    QString reason; // the same, for the report line
    QDate gapFrom, gapTo; // the newest period missing
    bool serviceReached = false; // a gap that is not only the service's being out of reach
    bool cancelled = false; // the user stopped the download before the years were through

    void markGap(const QDate &from, const QDate &to, const QString &text, const QString &why,
        DownloadOutcome outcome)
    {
        if (!gap) {
            gapFrom = from;
            gapTo = to;
            failure = text;
            reason = why;
        }
        gap = true;
        serviceReached = serviceReached || outcome != DownloadOutcome::Unreachable;
    }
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

// whether a line of the answer is a day of the period asked for
bool holdsDayWithin(const QStringList &lines, const QDate &from, const QDate &to)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
        const QDate date = ParseHistoryLine(line).date;
        return date.isValid() && date >= from && date <= to;
    });
}

// The half-years of one stock, newest first, until a year without a day in either half. A bar
// dated outside its period (an exchange ahead of UTC) is kept for its own day but decides
// nothing. Whatever a period wholly before the first stored day answers is no gap: a service
// may answer the periods before a listing with an error.
FetchedHistory fetchYears(const DownloadContext &ctx, const StockWithIndexRow &stock,
    const QDate &last, const QDate &firstStored, IProgress &progress)
{
    const int current = ctx.today.year();
    const int first = last.isValid() ? last.year() : kEarliestYear;
    progress.setInnerRange(current - first);
    progress.setInnerPosition(0);

    FetchedHistory fetched;
    int year = current;
    enum class Answer { Days, NoDays, Unreadable, Cancelled };
    const auto fetchHalf = [&](HalfYear half) {
        const QString &name = stock.stock.NomeAzione;
        const QDate from = halfYearStart(year, half);
        const QDate to = from.addMonths(6).addDays(-1);
        const bool beforeListing = firstStored.isValid() && to < firstStored;
        QString notATable;
        const DownloadOutcome outcome
            = DownloadHistoryToFile(ctx.source, ctx.historyBaseUrl, stock.stock.NomeDown, year,
                half, ScratchFilePath(), kQuiet, name, &notATable, &fetched.splits);
        if (outcome == DownloadOutcome::Cancelled) {
            fetched.cancelled = true;
            return Answer::Cancelled;
        }
        if (QFileInfo::exists(ScratchFilePath())) {
            const auto table = historyTable(ReadResponseLines(ScratchFilePath()));
            RemoveScratchFile();
            if (table) {
                fetched.lines += *table;
                return holdsDayWithin(*table, from, to) ? Answer::Days : Answer::NoDays;
            }
            if (beforeListing)
                return Answer::NoDays;
            // an answer that cannot be read fails as a request does, and ends the years
            fetched.markGap(from, to, Str(257), Str(257), DownloadOutcome::NotATable);
            return Answer::Unreadable;
        }
        if (from <= ctx.today && !beforeListing) {
            if (outcome == DownloadOutcome::Unreachable)
                fetched.markGap(
                    from, to, UnreachableServiceLine(ctx.historyBaseUrl), Str(272), outcome);
            else if (!notATable.isEmpty())
                fetched.markGap(from, to, notATable, notATable, outcome);
            else
                fetched.markGap(from, to, Str(50) + QLatin1Char(' ') + name, Str(272), outcome);
        }
        return Answer::NoDays;
    };
    while (year >= first) {
        progress.keepAlive();
        progress.setInnerText(Str(42) + QLatin1Char(' ') + QString::number(year));
        const Answer firstHalf = fetchHalf(HalfYear::First);
        if (firstHalf == Answer::Unreadable || firstHalf == Answer::Cancelled)
            break;
        const Answer secondHalf = fetchHalf(HalfYear::Second);
        if (secondHalf == Answer::Unreadable || secondHalf == Answer::Cancelled)
            break;
        progress.stepInner();
        --year;
        // an empty first half may be the listing year's: only a whole year without days ends
        if (firstHalf != Answer::Days && secondHalf != Answer::Days)
            break;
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

// one line per stock whose history has a gap, whatever the number of half-years missing
void reportGap(const QString &name, const FetchedHistory &fetched)
{
    const QLocale locale;
    DownloadErrorLog() += Str(271).arg(name, locale.toString(fetched.gapFrom, QLocale::ShortFormat),
                              locale.toString(fetched.gapTo, QLocale::ShortFormat), fetched.reason)
        + QLatin1Char('\r');
}

// false when the user stopped the download during the stock
bool downloadStock(const DownloadContext &ctx, const StockWithIndexRow &stock, IProgress &progress,
    bool forceHistoryRefresh)
{
    // an empty date is the earliest day there is
    const QDate last = stock.stock.UltimoStorico;
    if (!forceHistoryRefresh && last.isValid() && ctx.today <= last)
        return true;
    // a quote file made just now holds no history, whatever the registry remembers: going back
    // only to the year of the last download would lose the years before it for good
    const bool created = OpenStockQuotes(ctx, stock);
    RemoveScratchFile();
    if (stock.stock.TipoDown != 0)
        return true;

    const QDate firstStored = ctx.quotazioni.FirstQuoteDay().value_or(QDate());
    const FetchedHistory fetched
        = fetchYears(ctx, stock, created ? QDate() : last, firstStored, progress);
    progress.setInnerText(Str(43));
    const HistoryMerge merge
        = MergeHistory(ctx.quotazioni, stock.stock.id, stock.country, fetched.lines);
    // a gap is a begun half-year that failed, was unreadable or read in part; one to come is none
    // a single line may be a stray one: the stock is tried again next time, as after a gap
    if (merge.stored > 1 && merge.skipped == 0 && !fetched.gap && !fetched.cancelled)
        ctx.stamps->setUltimoStorico(stock.country, stock.stock.id, ctx.today);
    offerNewSplits(ctx, stock.stock.NomeAzione, fetched.splits);
    // the half-years fetched whole are kept; the stock is neither sound nor failing
    if (fetched.cancelled)
        return false;
    FeedHealth &health = *ctx.health;
    if (fetched.gap) {
        health.recordFailure(stock.country, stock.stock.id, fetched.failure,
            QDateTime::currentDateTime(), Feed::History);
        // a service out of reach has its one line already
        if (fetched.serviceReached)
            reportGap(stock.stock.NomeAzione, fetched);
    } else
        health.recordHistory(stock.country, stock.stock.id, QDateTime::currentDateTime());
    return true;
}

} // namespace

bool AScaricaDatiExecute(const DownloadContext &ctx, bool forceHistoryRefresh)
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
    DownloadEnd end(ctx);
    const CancellableDownloads cancellable(*progress);
    progress->keepAlive();

    for (const PortafoglioRow &row : rows) {
        if (progress->cancelled())
            break;
        // a row whose stock or index is gone has nothing to fetch
        if (const auto stock = ctx.archivio.StockWithIndex(row.Nazione, row.id_Azione)) {
            progress->setOuterText(stock->stock.NomeAzione);
            if (!downloadStock(ctx, *stock, *progress, forceHistoryRefresh))
                break;
        }
        progress->stepOuter();
        progress->stepInner();
        progress->keepAlive();
    }
    end.finish();
    if (!progress->cancelled())
        return true;
    ReportCancelledDownload();
    return false;
}
