// Exporting 250 stocks of 5,000 days each as MetaStock folders and as CSV files, against a raw
// SQLite read of the same rows from the same quote files.
#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "DbTransaction.h"
#include "ExportRoutines.h"
#include "ProgramData.h"
#include "Progress.h"
#include "RawSqlite.h"
#include "SqlUtil.h"
#include "StageFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kStocks = 250;
constexpr int kRows = 5000;

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<TProgetto> progetto;
    std::unique_ptr<TArchivio> archivio;
    TQuotazioni quotes;
    QStringList quoteFiles;

    Fixture()
    {
        SetProgramFolder(dir.path());
        for (const char *file : { "Archivio/Archivio.tvr", "Seed/Quotazioni.tvr",
                 "Seed/Portafoglio.por", "Linguaggi/Italiano.lng" })
            CopyFromStage(QString::fromLatin1(file));
        QFile::copy(SeedPortfolioPath(), PortfolioFilePath(QStringLiteral("1.por")));
        progetto = std::make_unique<TProgetto>();
        progetto->OpenPortfolio(QStringLiteral("1.por"));
        archivio = std::make_unique<TArchivio>();
        archivio->BindCountry(QStringLiteral("Italia"));
        const int index = archivio->AppendIndex(
            { 0, QStringLiteral("BENCH INDEX"), QStringLiteral("^BNC"), 0 });

        const QString model = dir.filePath(QStringLiteral("model.tvr"));
        QFile::copy(SeedQuotePath(), model);
        QFile::setPermissions(model, QFile::permissions(model) | QFile::WriteOwner);
        {
            TQuotazioni file;
            file.OpenQuoteFile(model);
            DbTransaction t(file.database());
            QDate day(1990, 1, 2);
            for (int i = 0; i < kRows; ++i, day = day.addDays(1)) {
                const double p = 10 + (i % 500) / 10.0;
                RunSql(file.database(),
                    QStringLiteral(
                        "INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, "
                        "Chiusura, Data, Volume, Split, Imposto) "
                        "VALUES (1, 'Italia', ?, ?, ?, ?, ?, ?, ?, 0)"),
                    { p + 1, p - 1, p, p + 0.5, SqlDate(day), 1000.0 + i,
                        i < kRows / 2 ? -50.0 : 0.0 });
            }
            t.commit();
        }

        QDir().mkpath(QuoteFolder(QStringLiteral("Italia")));
        DbTransaction t(archivio->database());
        for (int s = 0; s < kStocks; ++s) {
            const int id = archivio->AppendStock({ 0, QStringLiteral("BENCH STOCK %1").arg(s),
                QStringLiteral("B%1.MI").arg(s), 0, index, {}, {} });
            PortafoglioRow row;
            row.Nazione = QStringLiteral("Italia");
            row.id_Azione = id;
            progetto->AppendPortafoglio(row);
            quoteFiles << QuoteFilePath(QStringLiteral("Italia"), id);
            QFile::copy(model, quoteFiles.last());
        }
        t.commit();
    }

    QString emptyFolder(const char *name) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_RawRead(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        double sum = 0;
        qint64 rows = 0;
        // each file opened and read whole, as the exports open and read each one
        for (const QString &path : f.quoteFiles) {
            RawSqliteRead read(path, "SELECT * FROM Valute ORDER BY Data");
            double fileSum = 0;
            rows += read.run(&fileSum);
            sum += fileSum;
        }
        benchmark::DoNotOptimize(sum);
        if (rows != qint64(kStocks) * kRows)
            state.SkipWithError("row count");
    }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_ExportMetastock(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString out = f.emptyFolder("metastock");
    NullProgress progress;
    for (auto _ : state)
        ExportMetastock(*f.progetto, *f.archivio, f.quotes, out, progress, false);
}
BENCHMARK(BM_ExportMetastock)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString out = f.emptyFolder("csv");
    for (auto _ : state)
        ExportCsv(*f.progetto, *f.archivio, f.quotes, out, CsvForm::Csv,
            QLocale(QStringLiteral("it_IT")));
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

} // namespace
