// Merging 13,000 history lines into an empty and into a full quote file, against a raw
// prepared insert of the same rows in one transaction (through Qt and through SQLite itself).
// The raw insert gets its rows ready to bind, dates as text included, and a connection without
// SQLite's own locking, as the program's connections are opened: what it measures is the
// insert alone, the floor of any merge.
#include "DMQuotazioni.h"
#include "DbTransaction.h"
#include "ProgramData.h"
#include "QuoteGenerator.h"
#include "SqlUtil.h"
#include "UMerge.h"
#include "URecordParser.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kLines = 13000;

struct Fixture
{
    QTemporaryDir dir;
    QStringList lines;
    QList<HistoryRecord> records;
    QList<QByteArray> days; // of the records, as ISO text

    Fixture()
    {
        SetProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Seed"));
        QDir(dir.path()).mkpath(QStringLiteral("Quotazioni/Italia"));
        QFile::copy(QStringLiteral(TAVREL_STAGE_DIR "/Seed/Quotazioni.tvr"), SeedQuotePath());
        const quotegen::PriceSeries series("ENI.MI",
            quotegen::Date { std::chrono::year(1970), std::chrono::January, std::chrono::day(1) });
        for (const quotegen::Day &d : series.days(series.firstDay(),
                 quotegen::Date {
                     std::chrono::year(2030), std::chrono::January, std::chrono::day(1) })) {
            using quotegen::FixedNumber;
            const std::string line = quotegen::IsoDate(d.date) + ',' + FixedNumber(d.open, 3) + ','
                + FixedNumber(d.high, 3) + ',' + FixedNumber(d.low, 3) + ','
                + FixedNumber(d.close, 3) + ',' + std::to_string(d.volume) + ','
                + FixedNumber(d.close, 3);
            lines << QString::fromStdString(line);
            records << ParseHistoryLine(lines.last());
            days << records.last().date.toString(Qt::ISODate).toLatin1();
            if (lines.size() == kLines)
                break;
        }
    }

    // a quote file of its own for each run
    QString freshFile(int n) const
    {
        const QString path = QuoteFilePath(QStringLiteral("Italia"), n);
        QFile::remove(path);
        QFile::copy(SeedQuotePath(), path);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        return path;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_RawQtPreparedInsert(benchmark::State &state)
{
    Fixture &f = fixture();
    int n = 0;
    TQuotazioni quotes;
    for (auto _ : state) {
        state.PauseTiming();
        quotes.OpenQuoteFile(f.freshFile(++n));
        state.ResumeTiming();
        DbTransaction t(quotes.database());
        QSqlQuery q(quotes.database());
        q.prepare(QStringLiteral(
            "INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, "
            "Data, Volume) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const HistoryRecord &r : f.records) {
            const QVariantList values = { 14, QStringLiteral("Italia"), r.high, r.low, r.open,
                r.close, SqlDate(r.date), r.volume };
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            q.exec();
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RawQtPreparedInsert)->Unit(benchmark::kMillisecond);

void BM_RawSqlitePreparedInsert(benchmark::State &state)
{
    Fixture &f = fixture();
    int n = 100;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray path = f.freshFile(++n).toUtf8();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, Data, "
            "Volume) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &stmt, nullptr);
        for (qsizetype i = 0; i < f.records.size(); ++i) {
            const HistoryRecord &r = f.records.at(i);
            sqlite3_bind_int(stmt, 1, 14);
            sqlite3_bind_text(stmt, 2, "Italia", -1, SQLITE_STATIC);
            sqlite3_bind_double(stmt, 3, r.high);
            sqlite3_bind_double(stmt, 4, r.low);
            sqlite3_bind_double(stmt, 5, r.open);
            sqlite3_bind_double(stmt, 6, r.close);
            sqlite3_bind_text(stmt, 7, f.days.at(i).constData(), int(f.days.at(i).size()),
                SQLITE_STATIC);
            sqlite3_bind_double(stmt, 8, r.volume);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("insert");
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RawSqlitePreparedInsert)->Unit(benchmark::kMillisecond);

void BM_MergeHistoryIntoEmptyFile(benchmark::State &state)
{
    Fixture &f = fixture();
    int n = 200;
    TQuotazioni quotes;
    for (auto _ : state) {
        state.PauseTiming();
        quotes.OpenQuoteFile(f.freshFile(++n));
        state.ResumeTiming();
        MergeHistory(quotes, 14, QStringLiteral("Italia"), f.lines);
    }
    if (quotes.Valute().size() != kLines)
        state.SkipWithError("row count");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_MergeHistoryIntoEmptyFile)->Unit(benchmark::kMillisecond);

void BM_MergeHistoryIntoFullFile(benchmark::State &state)
{
    Fixture &f = fixture();
    TQuotazioni quotes;
    quotes.OpenQuoteFile(f.freshFile(300));
    MergeHistory(quotes, 14, QStringLiteral("Italia"), f.lines);
    for (auto _ : state)
        MergeHistory(quotes, 14, QStringLiteral("Italia"), f.lines);
    if (quotes.Valute().size() != kLines)
        state.SkipWithError("row count");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_MergeHistoryIntoFullFile)->Unit(benchmark::kMillisecond);

} // namespace
