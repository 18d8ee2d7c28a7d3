// Rebuilding the value history of 50 operations on 40 stocks of four countries over 30 years of
// daily quotes, against one raw read of every quote row of those stocks.
#include "DMProgetto.h"
#include "DbTransaction.h"
#include "PreparedStatement.h"
#include "ProgramData.h"
#include "RawSqlite.h"
#include "SqlUtil.h"
#include "SqliteQuery.h"
#include "StageFiles.h"
#include "FGraficoAndamentoAzioni.h"
#include "FGraficoStorico.h"
#include "ValueHistory.h"

#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kOperations = 50;
constexpr int kStocksPerCountry = 10;
const QDate kFirstDay(1995, 1, 2);
const QDate kToday(2024, 12, 31);

const QStringList &countries()
{
    static const QStringList list = { QStringLiteral("Italia"), QStringLiteral("USA"),
        QStringLiteral("Germany"), QStringLiteral("France") };
    return list;
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<TProgetto> progetto;
    QStringList quoteFiles;
    qint64 quoteRows = 0;

    Fixture()
    {
        SetProgramFolder(dir.path());
        for (const char *file :
            { "Seed/Quotazioni.tvr", "Seed/Portafoglio.por", "Linguaggi/Italiano.lng" })
            CopyFromStage(QString::fromLatin1(file));
        QDir().mkpath(ArchivioFolder());
        QFile::copy(SeedPortfolioPath(), PortfolioFilePath(QStringLiteral("1.por")));
        progetto = std::make_unique<TProgetto>();
        progetto->OpenPortfolio(QStringLiteral("1.por"));

        const QString model = dir.filePath(QStringLiteral("model.tvr"));
        const qint64 rowsPerFile = writeModelQuotes(model);
        for (const QString &country : countries()) {
            QDir().mkpath(QuoteFolder(country));
            for (int id = 1; id <= kStocksPerCountry; ++id) {
                quoteFiles << QuoteFilePath(country, id);
                QFile::copy(model, quoteFiles.last());
                quoteRows += rowsPerFile;
            }
        }
        writeOperations();
    }

    // weekdays of 30 years; the older half of the rows carries a split of -50 %
    static qint64 writeModelQuotes(const QString &path)
    {
        QFile::copy(SeedQuotePath(), path);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        QSqlDatabase db = OpenDatabaseFile(path, { QStringLiteral("Valute") });
        qint64 rows = 0;
        {
            DbTransaction t(db);
            PreparedStatement insert(db,
                QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, "
                               "Chiusura, Data, Volume, Split, Imposto) "
                               "VALUES (1, 'Italia', ?, ?, ?, ?, ?, ?, ?, 0)"));
            for (QDate d = kFirstDay; d <= kToday; d = d.addDays(1)) {
                if (d.dayOfWeek() > 5)
                    continue;
                const double p = 10 + (rows % 500) / 10.0;
                insert.run({ p + 1, p - 1, p, p + 0.5, SqlDate(d), 1000.0 + rows,
                    d.year() < 2010 ? -50.0 : 0.0 });
                ++rows;
            }
            t.commit();
        }
        CloseDatabase(db);
        return rows;
    }

    // Most operations are held for ten years or more, one in four is still open, and ten
    // stocks are bought a second time after their sale. Every purchase and sale moves cash.
    void writeOperations()
    {
        progetto->AppendCashMovement(1e7, kFirstDay);
        DbTransaction t(progetto->database());
        for (int i = 0; i < kOperations; ++i) {
            const int stock = i % (kStocksPerCountry * countries().size());
            const bool again = i >= kStocksPerCountry * countries().size();
            const QDate bought = again ? kFirstDay.addDays(8000 + (i * 37) % 1500)
                                       : kFirstDay.addDays((i * 53) % 2500);
            const bool open = again || i % 4 == 0;
            const QDate sold = open ? QDate() : bought.addDays(3650 + (i * 97) % 2000);
            RunSql(progetto->database(),
                QStringLiteral("INSERT INTO Operazioni (DataAcquisto, ValutaAcquisto, DataVendita, "
                               "ValutaVendita, Quantita, NomeNAzione, Id_Azione, NomeAzione) "
                               "VALUES (?, 10, ?, 12, ?, ?, ?, ?)"),
                { SqlDate(bought), SqlDate(sold), 100 + i,
                    countries().at(stock / kStocksPerCountry), stock % kStocksPerCountry + 1,
                    QStringLiteral("Stock %1").arg(stock) });
            RunSql(progetto->database(),
                QStringLiteral("INSERT INTO Contanti (Quantita, Modifica, Data) VALUES (0, ?, ?)"),
                { -10.0 * (100 + i), SqlDate(bought) });
            if (!open)
                RunSql(progetto->database(),
                    QStringLiteral(
                        "INSERT INTO Contanti (Quantita, Modifica, Data) VALUES (0, ?, ?)"),
                    { 12.0 * (100 + i), SqlDate(sold) });
        }
        t.commit();
        progetto->RecomputeCashBalances();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ReadEveryQuoteRowOnce(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        double sum = 0;
        qint64 rows = 0;
        for (const QString &path : f.quoteFiles) {
            RawSqliteRead read(path, "SELECT Data, Chiusura, Split FROM Valute ORDER BY Data");
            double fileSum = 0;
            rows += read.run(&fileSum);
            sum += fileSum;
        }
        benchmark::DoNotOptimize(sum);
        if (rows != f.quoteRows)
            state.SkipWithError("row count");
    }
}
BENCHMARK(BM_ReadEveryQuoteRowOnce)->Unit(benchmark::kMillisecond);

// the first rebuild of a portfolio: every day's row is added
void BM_RebuildOntoAnEmptyHistory(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        RunSql(f.progetto->database(), QStringLiteral("DELETE FROM Storico"));
        state.ResumeTiming();
        RebuildValueHistory(*f.progetto, kToday);
    }
}
BENCHMARK(BM_RebuildOntoAnEmptyHistory)->Unit(benchmark::kMillisecond);

// a movement back at the start changes every day's row
void BM_RebuildOverAStaleHistory(benchmark::State &state)
{
    Fixture &f = fixture();
    RebuildValueHistory(*f.progetto, kToday);
    for (auto _ : state) {
        state.PauseTiming();
        RunSql(f.progetto->database(), QStringLiteral("UPDATE Storico SET Liquidi=-1"));
        state.ResumeTiming();
        RebuildValueHistory(*f.progetto, kToday);
    }
}
BENCHMARK(BM_RebuildOverAStaleHistory)->Unit(benchmark::kMillisecond);

// opening the chart again: the rows are already right
void BM_RebuildOverACurrentHistory(benchmark::State &state)
{
    Fixture &f = fixture();
    RebuildValueHistory(*f.progetto, kToday);
    for (auto _ : state)
        RebuildValueHistory(*f.progetto, kToday);
}
BENCHMARK(BM_RebuildOverACurrentHistory)->Unit(benchmark::kMillisecond);

// The baseline of the performance chart: each operation's own rows, from its purchase to its
// sale or the last day, read once.
void BM_ReadEachOperationsRowsOnce(benchmark::State &state)
{
    Fixture &f = fixture();
    const QList<OperazioneRow> operations = f.progetto->Operazioni();
    for (auto _ : state) {
        double sum = 0;
        for (const OperazioneRow &op : operations) {
            QSqlDatabase db = OpenDatabaseFile(
                QuoteFilePath(op.NomeNAzione, op.Id_Azione), { QStringLiteral("Valute") });
            {
                SqliteQuery q(db,
                    QStringLiteral("SELECT Data, Chiusura, Split FROM Valute WHERE Data >= ? AND "
                                   "Data <= ? ORDER BY Data"),
                    { SqlDate(op.DataAcquisto),
                        SqlDate(op.DataVendita.isValid() ? op.DataVendita : kToday) });
                while (q.next())
                    sum += q.text(0).size() + q.real(1) * (1 + q.real(2) / 100);
            }
            CloseDatabase(db);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadEachOperationsRowsOnce)->Unit(benchmark::kMillisecond);

// Opening the replay window: the rebuild of 30 years, then the history into the chart and its
// first picture.
void BM_OpenReplayWindow(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        RunSql(f.progetto->database(), QStringLiteral("UPDATE Storico SET Liquidi=-1"));
        state.ResumeTiming();
        TGraficoStorico window(*f.progetto, [&f] { RebuildValueHistory(*f.progetto, kToday); });
        window.Grafico()->replot();
        benchmark::DoNotOptimize(window.pointCount());
    }
}
BENCHMARK(BM_OpenReplayWindow)->Unit(benchmark::kMillisecond);

// Opening the performance chart of the 50 operations, with its first picture.
void BM_OpenPerformanceChart(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        TGraficoAndamentoAzioni window(*f.progetto, kToday);
        window.Grafico()->replot();
        benchmark::DoNotOptimize(window.stocks().size());
    }
}
BENCHMARK(BM_OpenPerformanceChart)->Unit(benchmark::kMillisecond);

} // namespace
