// Opening the analysis window on the longest history: the priced rows read into candles with all
// seven indicators, and the window opened up to its first paint, against a raw SQLite read of the
// same rows and columns; one replot of the window at full zoom-out; the resident memory of ten
// open windows.
#include "AnalysisScaling.h"
#include "DMQuotazioni.h"
#include "FGrafici.h"
#include "Indicators.h"
#include "LongQuoteFile.h"
#include "ProcessMemory.h"
#include "RawSqlite.h"
#include "SqlUtil.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 21900;

// the statement the window's own read runs
constexpr const char *kWindowRead
    = "SELECT id, id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, Data, Ora, Volume, "
      "Split, Imposto FROM Valute "
      "WHERE Apertura > 0 AND Chiusura > 0 AND Massimo > 0 AND Minimo > 0 "
      "ORDER BY Data DESC, Ora DESC";

LongQuoteFile &fixture()
{
    static LongQuoteFile f(
        kRows, [](int i) { return 30 + 10 * std::sin(i / 200.0) + (i % 7) / 10.0; });
    return f;
}

// Counts the paints of a widget: the window is open once its chart has been painted on screen.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The window as the main window opens it, at 1600 x 1000, shown and left to the event loop until
// its chart has been painted.
std::unique_ptr<TGrafici> openPainted(const QString &path, int *replots = nullptr)
{
    auto window = std::make_unique<TGrafici>(ImpostazioniRow::Defaults());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    PaintCounter painted(window->chart());
    if (replots)
        QObject::connect(window->chart(), &QCustomPlot::afterReplot, [replots] { ++*replots; });
    window->resize(1600, 1000);
    window->open(path);
    window->LoadChart(QStringLiteral("LONG"));
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (painted.paints == 0 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // whatever the paint left queued (a queued replot) belongs to the opening too
    QApplication::processEvents();
    if (painted.paints == 0)
        return nullptr;
    return window;
}

// The baseline: the window's statement prepared once through SQLite's C interface, every column
// of every row fetched.
void BM_RawRead(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    RawSqliteRead read(f.path, kWindowRead);
    for (auto _ : state) {
        double sum = 0;
        const int n = read.run(&sum);
        benchmark::DoNotOptimize(sum);
        if (n != kRows)
            state.SkipWithError("row count");
    }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// not the baseline: the same statement through QSqlQuery, for comparison only
void BM_QtSqlReadNotBaseline(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    for (auto _ : state) {
        QSqlQuery q = RunSql(f.quotes.database(), QString::fromLatin1(kWindowRead));
        double sum = 0;
        int n = 0;
        while (q.next()) {
            for (int c = 0; c < 12; ++c) {
                const QVariant v = q.value(c);
                sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toDouble();
            }
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != kRows)
            state.SkipWithError("row count");
    }
}
BENCHMARK(BM_QtSqlReadNotBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadChartWithSevenIndicators(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    for (auto _ : state) {
        const AnalysisData data = LoadChartData(f.quotes.PricedRows());
        const auto macd = Macd(data.close, 26, 12, 9);
        const auto adx = Adx(data.high, data.low, data.close, 14);
        const auto ema = Ema(data.open, 10);
        const auto rsi = Rsi(data.close, 10);
        const auto stochastic = Stochastic(data.high, data.low, data.close, 10);
        const auto bollinger = Bollinger(data.close, 50, 2, true);
        const auto obv = OnBalanceVolume(data.close, data.volume);
        benchmark::DoNotOptimize(macd.histogram.back() + adx.adx.back() + ema.back() + rsi.back()
            + stochastic.back() + bollinger.upper.back() + obv.back());
        if (data.size() != kRows)
            state.SkipWithError("row count");
    }
}
BENCHMARK(BM_LoadChartWithSevenIndicators)->Unit(benchmark::kMillisecond);

// the whole window without showing it: its own connection, the candles, every indicator, the
// panes
void BM_OpenWindow(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    for (auto _ : state) {
        TGrafici window(ImpostazioniRow::Defaults());
        window.resize(1600, 1000);
        window.open(f.path);
        window.LoadChart(QStringLiteral("LONG"));
        benchmark::DoNotOptimize(window.chart()->candleCount());
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

// the window opened and shown up to and including its first paint, and closed; to be read
// against BM_RawRead
void BM_OpenWindowToFirstPaint(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    int replots = 0;
    for (auto _ : state) {
        auto window = openPainted(f.path, &replots);
        if (!window || window->chart()->candleCount() == 0) {
            state.SkipWithError("not painted");
            break;
        }
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["replots"] = double(replots) / double(state.iterations());
}
BENCHMARK(BM_OpenWindowToFirstPaint)->Unit(benchmark::kMillisecond);

// one replot at full zoom-out, per indicator
void BM_ReplotFullZoomOut(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    TGrafici window(ImpostazioniRow::Defaults());
    window.resize(1600, 1000);
    window.open(f.path);
    window.LoadChart(QStringLiteral("LONG"));
    window.show();
    window.setIndicator(static_cast<int>(state.range(0)));
    window.chart()->replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state)
        window.chart()->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ReplotFullZoomOut)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// Resident memory and memory in use per window over ten windows open at once on the longest
// history, each shown and painted; a first window opened and closed fills the caches every
// window shares (fonts, style, the driver), and memory freed before is given back first.
void BM_TenOpenWindows(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    constexpr int kWindows = 10;
    openPainted(f.path).reset();
    QApplication::processEvents();
    for (auto _ : state) {
        // what earlier cases freed and the allocator kept would hide the windows' growth
        malloc_trim(0);
        const double before = residentKiB();
        const double heapBefore = heapInUseKiB();
        std::vector<std::unique_ptr<TGrafici>> windows;
        for (int i = 0; i < kWindows; ++i) {
            windows.push_back(openPainted(f.path));
            if (!windows.back()) {
                state.SkipWithError("not painted");
                return;
            }
        }
        state.counters["rss_per_window_MiB"] = (residentKiB() - before) / kWindows / 1024.0;
        state.counters["heap_per_window_MiB"] = (heapInUseKiB() - heapBefore) / kWindows / 1024.0;
        state.PauseTiming();
        windows.clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TenOpenWindows)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
