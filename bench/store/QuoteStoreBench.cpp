// Reading a stock's 60 years of quotes with split-adjusted prices, and the close on or before
// every day of 30 years, each against a raw SQLite read of the same rows.
#include "DMQuotazioni.h"
#include "LongQuoteFile.h"
#include "SqlUtil.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 21900;

LongQuoteFile &fixture()
{
    static LongQuoteFile f(kRows, [](int i) { return 10 + (i % 500) / 10.0; });
    return f;
}

void BM_RawRead(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    for (auto _ : state) {
        QSqlQuery q = RunSql(f.quotes.database(), QStringLiteral("SELECT * FROM Valute ORDER BY Data"));
        double sum = 0;
        int n = 0;
        while (q.next()) {
            sum += q.value(6).toDouble();
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != kRows)
            state.SkipWithError("row count");
    }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_ValuteWithSplitPrices(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    for (auto _ : state) {
        const QList<QuoteRow> rows = f.quotes.Valute();
        double sum = 0;
        for (const QuoteRow &r : rows)
            sum += r.ChiusuraSplit() + r.MassimoSplit() + r.MinimoSplit() + r.AperturaSplit();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ValuteWithSplitPrices)->Unit(benchmark::kMillisecond);

void BM_CloseOnOrBeforeEveryDayOf30Years(benchmark::State &state)
{
    LongQuoteFile &f = fixture();
    const QDate first(1990, 1, 1);
    for (auto _ : state) {
        double sum = 0;
        for (QDate d = first; d < first.addYears(30); d = d.addDays(1))
            sum += f.quotes.CloseOnOrBefore(d);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CloseOnOrBeforeEveryDayOf30Years)->Unit(benchmark::kMillisecond);

} // namespace
