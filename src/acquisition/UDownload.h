#pragma once

#include "Progress.h"
#include "UChartAdapter.h"
#include "UServiceAddress.h"

#include <QString>
#include <QStringList>

// Limits that keep a dead or misbehaving service from holding the program.
struct DownloadLimits
{
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 60000;
    qint64 maxBytes = 4 * 1024 * 1024;
    // the chart service is a live one: requests at least this far apart, and one more try
    // this long after an answer of too many requests
    int chartIntervalMs = 300;
    int chartRetryMs = 3000;
};

// The limits every download uses from now on; tests shorten them.
DownloadLimits &CurrentDownloadLimits();

// While one lives, the requests made are those of an operation the user may stop from its
// progress window: once progress.cancelled() says so, the request in flight is abandoned and no
// other is sent. Scopes nest; the innermost one rules.
class CancellableDownloads
{
public:
    explicit CancellableDownloads(IProgress &progress);
    ~CancellableDownloads();
    CancellableDownloads(const CancellableDownloads &) = delete;
    CancellableDownloads &operator=(const CancellableDownloads &) = delete;

private:
    IProgress *m_outer;
};

// The user stopped the operation the requests belong to.
bool DownloadCancelled();
// String 279 with a carriage return, once in DownloadErrorLog however many parts stopped.
void ReportCancelledDownload();

// Fetches the address into the file with one HTTP GET, replacing the file. On any failure,
// an HTTP error status included, no file is left and the failure is reported as below, except
// that a service no connection reaches (refused, or its host unknown) is reported once for its
// address, with UnreachableServiceLine, whichever stock asked, and that a request the user
// cancelled is not reported. Nothing is raised. The request runs on a thread of its own while
// every window message, input included, keeps running here.
void DownloadToFile(
    const QString &address, const QString &fileName, bool quiet, const QString &name);
// The report of a failed request: unless quiet is true or the name begins with "^", string 50,
// a space, the name, ": " and the reason when there is one, and a carriage return go to
// DownloadErrorLog.
void ReportFailedDownload(bool quiet, const QString &name, const QString &reason = QString());

// String 273 with the base address and, for the simulator's default address, string 274.
QString UnreachableServiceLine(const QString &baseUrl);

// <ProgramFolder>/Tmp/down.txt, shared by every download, one at a time
QString ScratchFilePath();
// Deletes the scratch file; true when none is left.
bool RemoveScratchFile();

// The lines of a response: breaks are LF, CR LF or a lone CR; a final break ends the last
// line without starting another. Nothing for a missing file.
QStringList ReadResponseLines(const QString &path);

// The service's addresses. A symbol is percent-encoded outside the unreserved characters.
enum class HalfYear { First, Second };
QString HistoryAddress(const QString &baseUrl, const QString &symbol, int year, HalfYear half);
QString QuoteAddress(const QString &baseUrl, const QString &symbol);
QString IndexMembersAddress(const QString &baseUrl, const QString &indexSymbol);
// The chart endpoint's daily rows of a half-year, from its first day 00:00 UTC to the day
// after its last, with the split events; and its current quote.
QString ChartHistoryAddress(const QString &baseUrl, const QString &symbol, int year, HalfYear half);
QString ChartQuoteAddress(const QString &baseUrl, const QString &symbol);

// One half-year of history and the current quote of a symbol from the chosen source into the
// file, as DownloadToFile does. A chart answer is written as the lines of the table endpoints;
// one that is no quote table fails as a request does, with string 257 as its reason. Chart
// requests keep the interval of the limits, and an answer of too many requests is tried once
// more after a pause before it counts as failed. An answer that is no quote table puts its
// reason into notATable when one is given; the split events of a chart answer are added to
// splits when it is given. The outcome says why no file is left.
enum class DownloadOutcome { Fetched, Failed, NotATable, Unreachable, Cancelled };
DownloadOutcome DownloadHistoryToFile(QuoteSource source, const QString &baseUrl,
    const QString &symbol, int year, HalfYear half, const QString &fileName, bool quiet,
    const QString &name, QString *notATable = nullptr, QList<ChartSplit> *splits = nullptr);
DownloadOutcome DownloadQuoteToFile(QuoteSource source, const QString &baseUrl,
    const QString &symbol, const QString &fileName, const QString &name,
    QString *notATable = nullptr);
