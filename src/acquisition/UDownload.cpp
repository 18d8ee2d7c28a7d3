#include "UDownload.h"

#include "CurlSupport.h"
#include "DownloadErrorLog.h"
#include "ProgramData.h"
#include "UChartAdapter.h"
#include "ULinguaggi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

constexpr const char *kUserAgent = "Mozilla/5.0 (compatible; Tavrel/" TAVREL_VERSION ")";

// What one transfer shares between its thread and the one that waits for it. The thread
// touches nothing else: no file, no widget, no database.
struct Transfer
{
    QByteArray url;
    DownloadLimits limits;
    QByteArray body;
    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    std::atomic<bool> abandoned { false };
    std::atomic<bool> finished { false };
    std::mutex mutex;
    std::condition_variable done;
};

size_t collect(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const qint64 bytes = qint64(size * count);
    if (transfer->body.size() + bytes > transfer->limits.maxBytes)
        return 0; // ends the transfer with a write error
    transfer->body.append(data, bytes);
    return size_t(bytes);
}

constexpr long kTooManyRequests = 429;

// the request itself, run on the transfer's own thread in short slices, so that a cancelled
// one ends at once
void perform(Transfer &transfer, CURLM *multi)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (easy) {
        CURL *h = easy.get();
        curl_easy_setopt(h, CURLOPT_URL, transfer.url.constData());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // a live service turns away requests that do not say who asks
        curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(transfer.limits.connectTimeoutMs));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(transfer.limits.totalTimeoutMs));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
        if (curl_multi_add_handle(multi, h) == CURLM_OK) {
            int running = 1;
            while (running > 0 && !transfer.abandoned) {
                if (curl_multi_perform(multi, &running) != CURLM_OK)
                    break;
                if (running > 0)
                    curl_multi_poll(multi, nullptr, 0, 50, nullptr);
            }
            int pending = 0;
            while (CURLMsg *msg = curl_multi_info_read(multi, &pending)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
                    transfer.result = msg->data.result;
            }
            curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.status);
            curl_multi_remove_handle(multi, h);
        }
    }
    const std::lock_guard lock(transfer.mutex);
    transfer.finished = true;
    transfer.done.notify_all();
}

// The thread the requests run on, one at a time, kept for the life of the program with its
// handle: the handle keeps the connections to the service open between requests, as a browser
// does, and neither a thread nor a connection is made anew for each of the thousands of
// requests of a download.
class TransferThread
{
public:
    // null when libcurl cannot be set up
    static TransferThread *instance()
    {
        static const std::unique_ptr<TransferThread> thread = [] {
            CURLM *multi = EnsureCurl() ? curl_multi_init() : nullptr;
            return multi ? std::unique_ptr<TransferThread>(new TransferThread(multi)) : nullptr;
        }();
        return thread.get();
    }

    ~TransferThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        curl_multi_cleanup(m_multi);
    }

    CURLM *multi() const { return m_multi; }

    // the transfer runs on the thread; the caller waits for its end as for any transfer
    void start(Transfer &transfer)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_job = &transfer;
        }
        m_wake.notify_all();
    }

private:
    explicit TransferThread(CURLM *multi)
        : m_multi(multi)
        , m_thread([this] { run(); })
    { }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_job; });
            if (m_stop)
                return;
            Transfer *job = std::exchange(m_job, nullptr);
            lock.unlock();
            perform(*job, m_multi);
            lock.lock();
        }
    }

    CURLM *m_multi;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Transfer *m_job = nullptr;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is there
};

// One GET into the file; true when a whole answer with a success status is there. The request
// runs on a thread of its own while window messages, input included, run here: the long
// operation's lock keeps the main window still, and the progress window answers at once. The
// status goes to status when there is one; unreachable tells of a service that no connection
// reached, cancelled of a request the user stopped (or that was never sent, the operation being
// stopped already).
bool fetch(const QString &address, QFile &file, long *status = nullptr, bool *unreachable = nullptr,
    bool *cancelled = nullptr)
{
    if (DownloadCancelled()) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    // a request made while another waits (window messages run meanwhile) gets a thread and a
    // handle of its own: the program's thread runs one request at a time
    static std::atomic<bool> sharedInUse { false };
    const bool shared = !sharedInUse.exchange(true);
    const auto release = qScopeGuard([shared] {
        if (shared)
            sharedInUse = false;
    });
    TransferThread *thread = shared ? TransferThread::instance() : nullptr;
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> own(
        thread || !EnsureCurl() ? nullptr : curl_multi_init(), curl_multi_cleanup);
    CURLM *multi = thread ? thread->multi() : own.get();
    if (!multi)
        return false;
    Transfer transfer;
    transfer.url = address.toUtf8();
    transfer.limits = CurrentDownloadLimits();
    std::thread worker;
    if (thread)
        thread->start(transfer);
    else
        worker = std::thread(perform, std::ref(transfer), multi);
    bool stopped = false;
    while (!transfer.finished) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!stopped && DownloadCancelled()) {
            stopped = true;
            transfer.abandoned = true;
            curl_multi_wakeup(multi);
        }
        std::unique_lock lock(transfer.mutex);
        transfer.done.wait_for(lock, std::chrono::milliseconds(10), [&] {
            return transfer.finished.load();
        });
    }
    if (worker.joinable())
        worker.join();
    // the thread is through with the transfer once it lets go of its lock
    { const std::lock_guard lock(transfer.mutex); }
    if (cancelled)
        *cancelled = stopped;
    if (status)
        *status = transfer.status;
    if (unreachable)
        *unreachable = !stopped
            && (transfer.result == CURLE_COULDNT_CONNECT
                || transfer.result == CURLE_COULDNT_RESOLVE_HOST
                || transfer.result == CURLE_COULDNT_RESOLVE_PROXY);
    return !stopped && transfer.result == CURLE_OK && transfer.status < 400
        && file.write(transfer.body) == transfer.body.size() && file.flush();
}

// lets window messages run for the time given, or until the user cancels
void pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !DownloadCancelled()) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, ms - clock.elapsed())));
    }
}

// The pause that keeps chart requests apart, counted from the start of the last one.
void keepChartInterval()
{
    static QElapsedTimer last;
    if (last.isValid())
        pause(int(std::max<qint64>(0, CurrentDownloadLimits().chartIntervalMs - last.elapsed())));
    last.start();
}

// A chart request into the file: once more after a pause when the service answers that it gets
// too many. True when the answer is in the file.
bool fetchChart(const QString &address, const QString &fileName, bool *unreachable, bool *cancelled)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            pause(CurrentDownloadLimits().chartRetryMs);
        keepChartInterval();
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        long status = 0;
        if (fetch(address, file, &status, unreachable, cancelled))
            return true;
        if (status != kTooManyRequests || *cancelled)
            return false;
    }
    return false;
}

QString encodeSymbol(const QString &symbol)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(symbol));
}

QString trimBase(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

DownloadLimits &CurrentDownloadLimits()
{
    static DownloadLimits limits;
    return limits;
}

namespace {

// the scheme, host and port of an address
QString baseOf(const QString &address)
{
    return QUrl(address)
        .adjusted(
            QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::StripTrailingSlash);
}

// One line for a service that cannot be reached, however many requests found it so: the lines
// of its stocks would only repeat it.
DownloadOutcome unreachable(const QString &address)
{
    const QString line = UnreachableServiceLine(baseOf(address)) + QLatin1Char('\r');
    if (!DownloadErrorLog().contains(line))
        DownloadErrorLog() += line;
    return DownloadOutcome::Unreachable;
}

DownloadOutcome fetchToFile(
    const QString &address, const QString &fileName, bool quiet, const QString &name)
{
    bool ok = false;
    bool noService = false;
    bool cancelled = false;
    {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ok = fetch(address, file, nullptr, &noService, &cancelled);
    }
    if (ok)
        return DownloadOutcome::Fetched;
    QFile::remove(fileName);
    // the user knows: the report says so once, not per request
    if (cancelled)
        return DownloadOutcome::Cancelled;
    if (noService)
        return unreachable(address);
    ReportFailedDownload(quiet, name);
    return DownloadOutcome::Failed;
}

} // namespace

namespace {

// the progress window of the operation whose requests the user may stop
IProgress *g_cancellable = nullptr;

} // namespace

CancellableDownloads::CancellableDownloads(IProgress &progress)
    : m_outer(g_cancellable)
{
    progress.allowCancel();
    g_cancellable = &progress;
}

CancellableDownloads::~CancellableDownloads()
{
    g_cancellable = m_outer;
}

bool DownloadCancelled()
{
    return g_cancellable && g_cancellable->cancelled();
}

void ReportCancelledDownload()
{
    const QString line = Str(279) + QLatin1Char('\r');
    if (!DownloadErrorLog().contains(line))
        DownloadErrorLog() += line;
}

QString UnreachableServiceLine(const QString &baseUrl)
{
    QString line = Str(273).arg(baseUrl);
    if (baseUrl == DefaultServiceAddress())
        line += QLatin1Char(' ') + Str(274);
    return line;
}

void DownloadToFile(
    const QString &address, const QString &fileName, bool quiet, const QString &name)
{
    fetchToFile(address, fileName, quiet, name);
}

void ReportFailedDownload(bool quiet, const QString &name, const QString &reason)
{
    if (quiet || name.startsWith(QLatin1Char('^')))
        return;
    DownloadErrorLog() += Str(50) + QLatin1Char(' ') + name
        + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + QLatin1Char('\r');
}

QString ScratchFilePath()
{
    return TmpFolder() + QStringLiteral("/down.txt");
}

bool RemoveScratchFile()
{
    const QString path = ScratchFilePath();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

QStringList ReadResponseLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString HistoryAddress(const QString &baseUrl, const QString &symbol, int year, HalfYear half)
{
    const QString y = QString::number(year);
    const QString period = half == HalfYear::First
        ? QStringLiteral("&a=00&b=01&c=") + y + QStringLiteral("&d=05&e=30&f=") + y
        : QStringLiteral("&a=06&b=01&c=") + y + QStringLiteral("&d=11&e=31&f=") + y;
    return trimBase(baseUrl) + QStringLiteral("/table.csv?s=") + encodeSymbol(symbol) + period
        + QStringLiteral("&g=d&ignore=.csv");
}

QString QuoteAddress(const QString &baseUrl, const QString &symbol)
{
    return trimBase(baseUrl) + QStringLiteral("/d/quotes.csv?s=") + encodeSymbol(symbol)
        + QStringLiteral("&f=sl1d1t1c1ohgv&e=.csv");
}

QString IndexMembersAddress(const QString &baseUrl, const QString &indexSymbol)
{
    return trimBase(baseUrl) + QStringLiteral("/d/quotes.csv?s=@") + encodeSymbol(indexSymbol)
        + QStringLiteral("&f=sl1d1t1c1ohgv&e=.csv");
}

namespace {

QString chartAddress(const QString &baseUrl, const QString &symbol)
{
    return trimBase(baseUrl) + QStringLiteral("/v8/finance/chart/") + encodeSymbol(symbol);
}

qint64 utcSeconds(const QDate &day)
{
    return day.startOfDay(Qt::UTC).toSecsSinceEpoch();
}

} // namespace

QString ChartHistoryAddress(const QString &baseUrl, const QString &symbol, int year, HalfYear half)
{
    const QDate start(year, half == HalfYear::First ? 1 : 7, 1);
    return chartAddress(baseUrl, symbol) + QStringLiteral("?period1=")
        + QString::number(utcSeconds(start)) + QStringLiteral("&period2=")
        + QString::number(utcSeconds(start.addMonths(6)))
        + QStringLiteral("&interval=1d&events=split");
}

QString ChartQuoteAddress(const QString &baseUrl, const QString &symbol)
{
    return chartAddress(baseUrl, symbol) + QStringLiteral("?range=1d&interval=1d");
}

namespace {

// The chart answer fetched into the file is replaced by its translation.
DownloadOutcome downloadChart(const QString &address, const QString &fileName, bool quiet,
    const QString &name,
    const std::function<std::optional<QStringList>(const QJsonDocument &)> &translate,
    QString *notATable)
{
    bool noService = false;
    bool cancelled = false;
    if (!fetchChart(address, fileName, &noService, &cancelled)) {
        QFile::remove(fileName);
        if (cancelled)
            return DownloadOutcome::Cancelled;
        if (noService)
            return unreachable(address);
        ReportFailedDownload(quiet, name);
        return DownloadOutcome::Failed;
    }
    std::optional<QStringList> lines;
    {
        QFile answer(fileName);
        if (answer.open(QIODevice::ReadOnly))
            lines = translate(ChartAnswer(answer.readAll()));
    }
    if (lines) {
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(lines->join(QLatin1Char('\n')).toUtf8() + '\n') >= 0 && file.flush())
            return DownloadOutcome::Fetched;
    }
    QFile::remove(fileName);
    ReportFailedDownload(quiet, name, Str(257));
    if (notATable)
        *notATable = Str(257);
    return DownloadOutcome::NotATable;
}

} // namespace

DownloadOutcome DownloadHistoryToFile(QuoteSource source, const QString &baseUrl,
    const QString &symbol, int year, HalfYear half, const QString &fileName, bool quiet,
    const QString &name, QString *notATable, QList<ChartSplit> *splits)
{
    if (source == QuoteSource::Simulator)
        return fetchToFile(HistoryAddress(baseUrl, symbol, year, half), fileName, quiet, name);
    return downloadChart(
        ChartHistoryAddress(baseUrl, symbol, year, half), fileName, quiet, name,
        [splits](const QJsonDocument &answer) {
            auto lines = ChartHistoryLines(answer);
            if (lines && splits)
                *splits += ChartSplits(answer);
            return lines;
        },
        notATable);
}

DownloadOutcome DownloadQuoteToFile(QuoteSource source, const QString &baseUrl,
    const QString &symbol, const QString &fileName, const QString &name, QString *notATable)
{
    if (source == QuoteSource::Simulator)
        return fetchToFile(QuoteAddress(baseUrl, symbol), fileName, false, name);
    return downloadChart(
        ChartQuoteAddress(baseUrl, symbol), fileName, false, name,
        [&](const QJsonDocument &answer) -> std::optional<QStringList> {
            if (const auto line = ChartQuoteLine(answer, symbol))
                return QStringList { *line };
            return std::nullopt;
        },
        notATable);
}
