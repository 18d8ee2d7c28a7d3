// A program root that follows many stocks, as a user who follows whole indices has it: each
// stock with its quote file of fifteen months and its feed health, spread over every country.
// Measured in the process's CPU time and in wall time:
// - the main window's tree rebuilt after a download, up to its next paint;
// - the start-up, from the data modules to the first painted main window;
// - the daily update (history of the current year and the current quote of every stock) from
//   the simulator running as a process of its own, against the same requests fetched bare with
//   libcurl in one loop.
#include "DMArchivio.h"
#include "DMImpostazioni.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "FAttesaDoppio.h"
#include "FPrincipale.h"
#include "ProcessMemory.h"
#include "ProgramData.h"
#include "StageFiles.h"
#include "Startup.h"
#include "UDownload.h"
#include "UScaricaDati.h"
#include "UScaricaReal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const QDate kToday(2024, 3, 15);
const QDate kFirstStored(2023, 1, 2);

void exec(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + why);
    }
}

struct Database
{
    sqlite3 *db = nullptr;
    explicit Database(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            throw std::runtime_error("open " + path.toStdString());
    }
    ~Database() { sqlite3_close(db); }
};

// The template of every stock's quote file: the weekdays from January 2023 to the day before
// the simulated today.
QString makeQuoteTemplate(const QString &folder)
{
    const QString path = folder + QStringLiteral("/template.tvr");
    QFile::copy(SeedQuotePath(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Database file(path);
    exec(file.db, "BEGIN");
    int i = 0;
    for (QDate day = kFirstStored; day < kToday; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        const double p = 20 + (i++ % 40) / 4.0;
        exec(file.db,
            QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, "
                           "Chiusura, Data, Volume, Split, Imposto) "
                           "VALUES (1, 'Italia', %1, %2, %3, %4, '%5', %6, 0, 0)")
                .arg(p + 1)
                .arg(p - 1)
                .arg(p)
                .arg(p + 0.25)
                .arg(day.toString(Qt::ISODate))
                .arg(100000 + i)
                .toStdString());
    }
    exec(file.db, "COMMIT");
    return path;
}

// A root of its own with n followed stocks, one in ten held.
struct ManyStocks
{
    QTemporaryDir dir;
    int stocks;

    explicit ManyStocks(int n)
        : stocks(n)
    {
        SetProgramFolder(dir.path());
        for (const char *file : { "Archivio/Archivio.tvr", "Archivio/Impostazioni.tvr",
                 "Archivio/1.por", "Seed/Quotazioni.tvr", "Seed/Portafoglio.por",
                 "Linguaggi/Italiano.lng", "Linguaggi/English.lng" })
            CopyFromStage(QString::fromLatin1(file));
        QDir(dir.path()).mkpath(QStringLiteral("Tmp"));
        const QString quoteTemplate = makeQuoteTemplate(dir.path());

        Database registry(ArchivioPath());
        Database portfolio(PortfolioFilePath(QStringLiteral("1.por")));
        exec(registry.db, "BEGIN");
        exec(portfolio.db, "BEGIN");
        exec(portfolio.db, "DELETE FROM Portafoglio");
        QSettings health(FeedHealthPath(), QSettings::IniFormat);
        const QStringList &countries = CountryList();
        for (int i = 0; i < n; ++i) {
            const QString country = countries.at(i % countries.size());
            const std::string table = country.toStdString();
            // the two indices of the country take turns
            sqlite3_stmt *index = nullptr;
            sqlite3_prepare_v2(registry.db,
                ("SELECT id FROM " + table + "Padre ORDER BY id LIMIT 1 OFFSET "
                    + std::to_string((i / countries.size()) % 2))
                    .c_str(),
                -1, &index, nullptr);
            const int indexId = sqlite3_step(index) == SQLITE_ROW ? sqlite3_column_int(index, 0) : 1;
            sqlite3_finalize(index);
            const double change = (i % 7 - 3) / 2.0;
            exec(registry.db,
                "INSERT INTO " + table
                    + " (NomeAzione, NomeDown, TipoDown, id_padre, Variazione, UltimoStorico) "
                      "VALUES ('STOCK "
                    + std::to_string(i) + "', 'S" + std::to_string(i) + ".XX', 0, "
                    + std::to_string(indexId) + ", " + std::to_string(change) + ", '"
                    + kToday.addDays(-1).toString(Qt::ISODate).toStdString() + "')");
            const int id = int(sqlite3_last_insert_rowid(registry.db));
            const bool held = i % 10 == 0;
            exec(portfolio.db,
                "INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, DataAcquisto, "
                "ValutaAcquisto, NomeAzione) VALUES ("
                    + std::to_string(id) + ", '" + table + "', " + (held ? "1, 100" : "0, 0")
                    + ", '2023-06-01', 22.5, 'STOCK " + std::to_string(i) + "')");
            QDir().mkpath(QuoteFolder(country));
            QFile::copy(quoteTemplate, QuoteFilePath(country, id));
            QFile::setPermissions(QuoteFilePath(country, id), QFile::ReadOwner | QFile::WriteOwner);
            // as after a download: every stock fetched, one in fifty failing
            health.beginGroup(country + QLatin1Char('/') + QString::number(id));
            health.setValue(QStringLiteral("Storico"), QStringLiteral("2024-03-14T17:00:00.000Z"));
            health.setValue(QStringLiteral("Quotazione"), QStringLiteral("2024-03-14T17:00:01.000Z"));
            health.setValue(QStringLiteral("StoricoInErrore"), false);
            health.setValue(QStringLiteral("QuotazioneInErrore"), i % 50 == 7);
            health.endGroup();
        }
        exec(registry.db, "COMMIT");
        exec(portfolio.db, "COMMIT");
    }

    static QString FeedHealthPath() { return ProgramFolder() + QStringLiteral("/Salute.ini"); }
};

// one root per size, made once: SetProgramFolder points at the one in use
ManyStocks &root(int n)
{
    static std::map<int, std::unique_ptr<ManyStocks>> roots;
    auto &r = roots[n];
    if (!r)
        r = std::make_unique<ManyStocks>(n);
    SetProgramFolder(r->dir.path());
    return *r;
}

// The main window as the program starts it; gone with the object.
struct Program
{
    DataModules modules;
    std::unique_ptr<TPrincipale> window;

    Program()
    {
        modules.create();
        window = StartUp(modules);
        if (!window)
            throw std::runtime_error("no main window");
        window->show();
        paint();
    }
    ~Program()
    {
        window.reset();
        QApplication::processEvents();
    }
    // what waits to be done, then a whole paint of the window
    void paint() const
    {
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->grab());
    }
};

void BM_TreeRebuild(benchmark::State &state)
{
    root(int(state.range(0)));
    Program program;
    for (auto _ : state) {
        program.window->FillStockTree();
        program.paint();
    }
    state.counters["stocks"] = double(state.range(0));
}
BENCHMARK(BM_TreeRebuild)
    ->Arg(125)
    ->Arg(500)
    ->Arg(2000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State &state)
{
    root(int(state.range(0)));
    double resident = 0;
    for (auto _ : state) {
        Program program;
        benchmark::DoNotOptimize(program.window.get());
        state.PauseTiming();
        resident = std::max(resident, residentKiB() / 1024.0);
        state.ResumeTiming();
    }
    state.counters["stocks"] = double(state.range(0));
    // the whole process with the main window open, after the root was made
    state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_StartUp)
    ->Arg(0)
    ->Arg(1) // the cost of a stock shown at start, whatever the number of stocks
    ->Arg(500)
    ->Arg(2000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The simulator as its own process on a free loopback port, up for all the cases.
struct Simulator
{
    pid_t pid = -1;
    QString baseUrl;

    Simulator()
    {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string today = kToday.toString(Qt::ISODate).toStdString();
        char *argv[] = { const_cast<char *>("tavrel-quoted"), const_cast<char *>("--port"),
            const_cast<char *>("0"), const_cast<char *>("--today"),
            const_cast<char *>(today.c_str()), nullptr };
        const int spawned
            = posix_spawn(&pid, TAVREL_QUOTED_PATH, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0)
            throw std::runtime_error("cannot start " TAVREL_QUOTED_PATH);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        baseUrl = QString::fromStdString(line);
    }
    ~Simulator()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Simulator &simulator()
{
    static Simulator s;
    return s;
}

// the requests of a daily update: both halves of the current year and the quote, per stock
QStringList dailyUpdateAddresses(const QString &base, int stocks)
{
    QStringList addresses;
    for (int i = 0; i < stocks; ++i) {
        const QString symbol = QStringLiteral("S%1.XX").arg(i);
        addresses << HistoryAddress(base, symbol, kToday.year(), HalfYear::First)
                  << HistoryAddress(base, symbol, kToday.year(), HalfYear::Second)
                  << QuoteAddress(base, symbol);
    }
    return addresses;
}

void BM_DailyUpdate(benchmark::State &state)
{
    const int n = int(state.range(0));
    root(n);
    const QString base = simulator().baseUrl;
    Program program;
    for (auto _ : state) {
        DownloadContext ctx(*program.modules.progetto, *program.modules.archivio,
            *program.modules.quotazioni, *program.window,
            [&program] { return std::make_unique<TAttesaDoppio>(program.window.get()); });
        ctx.source = QuoteSource::Simulator;
        ctx.historyBaseUrl = base;
        ctx.quotesBaseUrl = base;
        ctx.today = kToday;
        AScaricaDatiExecute(ctx, true);
        AScaricaRealExecute(ctx);
        program.paint();
    }
    state.counters["requests"] = 3.0 * n;
}
BENCHMARK(BM_DailyUpdate)
    ->Arg(125)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

size_t keep(char *data, size_t size, size_t count, void *body)
{
    static_cast<std::string *>(body)->append(data, size * count);
    return size * count;
}

// the same requests with nothing of the program around them
void BM_DailyUpdateBareRequests(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<std::string> addresses;
    for (const QString &a : dailyUpdateAddresses(simulator().baseUrl, n))
        addresses.push_back(a.toStdString());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL *easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string &address : addresses) {
            body.clear();
            curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
            if (curl_easy_perform(easy) != CURLE_OK)
                state.SkipWithError("request failed");
            bytes += body.size();
        }
    }
    curl_easy_cleanup(easy);
    benchmark::DoNotOptimize(bytes);
    state.counters["requests"] = 3.0 * n;
}
BENCHMARK(BM_DailyUpdateBareRequests)
    ->Arg(125)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What storing the same answers costs at the least: each stock's quote file opened, the rows of
// the current year written in one transaction, then the day's quote in another, through the
// prepared sqlite3 C API and with the files synced as the program syncs them.
void BM_DailyUpdateRawStores(benchmark::State &state)
{
    const int n = int(state.range(0));
    root(n);
    QStringList files;
    for (const QString &country : CountryList()) {
        const QDir folder(QuoteFolder(country));
        for (const QString &name : folder.entryList({QStringLiteral("*.tvr")}, QDir::Files))
            files << folder.filePath(name);
    }
    const char *upsert = "INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, "
                         "Chiusura, Data, Volume) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                         "ON CONFLICT (Data) DO UPDATE SET Massimo = excluded.Massimo, "
                         "Minimo = excluded.Minimo, Apertura = excluded.Apertura, "
                         "Chiusura = excluded.Chiusura, Volume = excluded.Volume";
    QList<QByteArray> days;
    for (QDate day(kToday.year(), 1, 1); day <= kToday; day = day.addDays(1)) {
        if (day.dayOfWeek() <= 5)
            days << day.toString(Qt::ISODate).toLatin1();
    }
    const auto store = [&](sqlite3 *db, qsizetype rows) {
        exec(db, "BEGIN");
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, upsert, -1, &statement, nullptr);
        for (qsizetype i = days.size() - rows; i < days.size(); ++i) {
            sqlite3_bind_int(statement, 1, 1);
            sqlite3_bind_text(statement, 2, "Italia", -1, SQLITE_STATIC);
            for (int c = 3; c <= 6; ++c)
                sqlite3_bind_double(statement, c, 20.0 + c + i / 100.0);
            sqlite3_bind_text(statement, 7, days.at(i).constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(statement, 8, 100000.0 + i);
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        exec(db, "COMMIT");
    };
    for (auto _ : state) {
        for (const QString &file : std::as_const(files)) {
            const Database history(file);
            store(history.db, days.size());
        }
        for (const QString &file : std::as_const(files)) {
            const Database quote(file);
            store(quote.db, 1);
        }
    }
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_DailyUpdateRawStores)
    ->Arg(125)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
