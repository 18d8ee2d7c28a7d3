// Opening the analysis window on the longest history: the priced rows read into candles with all
// seven indicators against a raw SQLite read of the same rows, and one replot of the window at
// full zoom-out.
#include "AnalysisScaling.h"
#include "DMQuotazioni.h"
#include "FGrafici.h"
#include "Indicators.h"
#include "LongQuoteFile.h"
#include "SqlUtil.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kRows = 21900;

LongQuoteFile &fixture()
{
    static LongQuoteFile f(
        kRows, [](int i) { return 30 + 10 * std::sin(i / 200.0) + (i % 7) / 10.0; });
    return f;
}

void BM_RawRead(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    for (auto _ : state) {
        QSqlQuery q = RunSql(f.quotes.database(),
            QStringLiteral(
                "SELECT Apertura, Massimo, Minimo, Chiusura, Data, Volume, Split FROM Valute "
                "WHERE Apertura > 0 AND Chiusura > 0 AND Massimo > 0 AND Minimo > 0 "
                "ORDER BY Data DESC, Ora DESC"));
        double sum = 0;
        int n = 0;
        while (q.next()) {
            for (int c = 0; c < 7; ++c)
                sum += c == 4 ? q.value(c).toString().size() : q.value(c).toDouble();
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != kRows)
            state.SkipWithError("row count");
    }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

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

// the whole window: its own connection, the candles, every indicator, the panes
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

} // namespace
