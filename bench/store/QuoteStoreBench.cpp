// Reading a stock's 60 years of quotes with split-adjusted prices, and the close on or before
// every day of 30 years, each against a raw read of the same rows and columns through SQLite's
// C interface.
#include "DMQuotazioni.h"
#include "DbTransaction.h"
#include "LongQuoteFile.h"
#include "ProgramData.h"
#include "RawSqlite.h"
#include "SqlUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 21900;

LongQuoteFile &fixture()
{
    static LongQuoteFile f(kRows, [](int i) { return 10 + (i % 500) / 10.0; });
    return f;
}

// a statement through SQLite's C interface on the long file, every row each time
void rawRead(benchmark::State &state, const char *sql, int rows)
{
    RawSqliteRead raw(fixture().path, sql);
    for (auto _ : state) {
        double sum = 0;
        if (raw.run(&sum) != rows)
            state.SkipWithError("row count");
        benchmark::DoNotOptimize(sum);
    }
}

// Valute()'s own statement
void BM_RawRead(benchmark::State &state)
{
    rawRead(state,
        "SELECT id, id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, Data, Ora, Volume, "
        "Split, Imposto FROM Valute ORDER BY Data",
        kRows);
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

// The rows and columns the closes below read, every day of the 30 years having its row, in one
// pass: the closes look each day up on its own, so their ratio carries a lookup's cost too.
void BM_RawReadOf30Years(benchmark::State &state)
{
    rawRead(state,
        "SELECT Chiusura, Split FROM Valute WHERE Data >= '1990-01-01' AND Data < '2020-01-01' "
        "ORDER BY Data",
        int(QDate(1990, 1, 1).daysTo(QDate(2020, 1, 1))));
}
BENCHMARK(BM_RawReadOf30Years)->Unit(benchmark::kMillisecond);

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

// The split rewrite of 50,000 rows and 10 splits against one raw update of every row.
struct SplitFixture
{
    QTemporaryDir dir;
    TQuotazioni quotes;

    SplitFixture()
    {
        SetProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Seed"));
        QDir(dir.path()).mkpath(QStringLiteral("Quotazioni/Italia"));
        QFile::copy(QStringLiteral(TAVREL_STAGE_DIR "/Seed/Quotazioni.tvr"), SeedQuotePath());
        quotes.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), 2));
        DbTransaction t(quotes.database());
        QDate day(1880, 1, 1);
        for (int i = 0; i < 50000; ++i, day = day.addDays(1))
            RunSql(quotes.database(), QStringLiteral("INSERT INTO Valute (Data, Chiusura) VALUES (?, 10)"),
                   {SqlDate(day)});
        t.commit();
        for (int i = 0; i < 10; ++i)
            quotes.SaveSplit({0, QDate(1890 + i * 12, 6, 1), i % 2 ? 100.0 : -50.0});
    }
};

SplitFixture &splitFixture()
{
    static SplitFixture f;
    return f;
}

void BM_RawUpdateOfEveryRow(benchmark::State &state)
{
    SplitFixture &f = splitFixture();
    for (auto _ : state) {
        DbTransaction t(f.quotes.database());
        RunSql(f.quotes.database(), QStringLiteral("UPDATE Valute SET Split=0"));
        t.commit();
    }
}
BENCHMARK(BM_RawUpdateOfEveryRow)->Unit(benchmark::kMillisecond);

void BM_ApplyTenSplitsTo50000Rows(benchmark::State &state)
{
    SplitFixture &f = splitFixture();
    for (auto _ : state)
        f.quotes.ApplySplits();
}
BENCHMARK(BM_ApplyTenSplitsTo50000Rows)->Unit(benchmark::kMillisecond);

} // namespace
