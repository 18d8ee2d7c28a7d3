// A whole history download of one stock that trades from 1990, from the simulator on loopback,
// against the same half-year requests fetched without being stored.
#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "ProgramData.h"
#include "QuoteServer.h"
#include "UDownload.h"
#include "UScaricaDati.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEni = 14;
constexpr quotegen::Date kToday { std::chrono::year(2024), std::chrono::March,
    std::chrono::day(15) };

class QuietWindow : public IMainWindow
{
public:
    bool downloadTimerEnabled() const override { return false; }
    void setDownloadTimerEnabled(bool) override { }
    void FillStockTree() override { }
    void TCMainChange() override { }
    bool mainWindowVisible() const override { return false; }
    void setTrayBusy(bool) override { }
};

struct Root
{
    QTemporaryDir dir;
    std::unique_ptr<QuoteServer> server;

    Root()
    {
        SetProgramFolder(dir.path());
        for (const char *folder : { "Archivio", "Seed", "Tmp", "Quotazioni/Italia" })
            QDir(dir.path()).mkpath(QLatin1String(folder));
        for (const char *file :
            { "Archivio/Archivio.tvr", "Seed/Quotazioni.tvr", "Seed/Portafoglio.por" }) {
            const QString to = dir.filePath(QLatin1String(file));
            QFile::copy(QStringLiteral(TAVREL_STAGE_DIR "/") + QLatin1String(file), to);
            QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
        }
        QFile::copy(SeedPortfolioPath(), PortfolioFilePath(QStringLiteral("2.por")));
        QFile::setPermissions(
            PortfolioFilePath(QStringLiteral("2.por")), QFile::WriteOwner | QFile::ReadOwner);
        QuotedOptions options;
        options.port = 0;
        options.today = kToday;
        options.firstDays["ENI.MI"]
            = quotegen::Date { std::chrono::year(1990), std::chrono::January, std::chrono::day(2) };
        server = std::make_unique<QuoteServer>(options);
        server->start();
    }
    QString baseUrl() const { return QString::fromStdString(server->baseUrl()); }
};

Root &root()
{
    static Root r;
    return r;
}

void BM_HistoryDownloadFrom1990(benchmark::State &state)
{
    Root &r = root();
    TProgetto progetto;
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    if (progetto.Portafoglio().isEmpty()) {
        PortafoglioRow row;
        row.id_Azione = kEni;
        row.Nazione = QStringLiteral("Italia");
        progetto.AppendPortafoglio(row);
    }
    TArchivio archivio;
    archivio.BindCountry(QStringLiteral("Italia"));
    TQuotazioni quotazioni;
    QuietWindow window;
    DownloadContext ctx(
        progetto, archivio, quotazioni, window, [] { return std::make_unique<NullProgress>(); });
    ctx.historyBaseUrl = r.baseUrl();
    ctx.today = QDate(2024, 3, 15);
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        quotazioni.CloseQuoteFile();
        QFile::remove(QuoteFilePath(QStringLiteral("Italia"), kEni));
        archivio.BindCountry(QStringLiteral("Italia"));
        archivio.SetUltimoStorico(kEni, QDate());
        state.ResumeTiming();
        AScaricaDatiExecute(ctx);
        state.PauseTiming();
        rows = quotazioni.Valute().size();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_HistoryDownloadFrom1990)->Unit(benchmark::kMillisecond);

void BM_FetchOnlyTheSameHalfYears(benchmark::State &state)
{
    Root &r = root();
    for (auto _ : state) {
        for (int year = 2024; year >= 1990; --year) {
            for (const HalfYear half : { HalfYear::First, HalfYear::Second }) {
                DownloadToFile(HistoryAddress(r.baseUrl(), QStringLiteral("ENI.MI"), year, half),
                    ScratchFilePath(), true, QString());
                benchmark::DoNotOptimize(ReadResponseLines(ScratchFilePath()));
                RemoveScratchFile();
            }
        }
        DownloadToFile(HistoryAddress(r.baseUrl(), QStringLiteral("ENI.MI"), 1989, HalfYear::First),
            ScratchFilePath(), true, QString());
        RemoveScratchFile();
    }
}
BENCHMARK(BM_FetchOnlyTheSameHalfYears)->Unit(benchmark::kMillisecond);

} // namespace
