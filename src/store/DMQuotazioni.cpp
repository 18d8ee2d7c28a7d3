#include "DMQuotazioni.h"

#include "DbTransaction.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "SqliteQuery.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QSqlError>

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

const QString kQuoteColumns = QStringLiteral(
    "id, id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, Data, Ora, Volume, Split, Imposto");

} // namespace

TQuotazioni::~TQuotazioni()
{
    CloseQuoteFile();
}

void TQuotazioni::OpenQuoteFile(const QString &path, const std::function<void()> &onCreated)
{
    CloseQuoteFile();
    if (!QFileInfo::exists(path)) {
        // the stock is marked as never downloaded before its file exists: an empty file next to
        // the old stamp would have the next download skip the older years for good. A failure
        // here leaves no file, so the next open tries again.
        if (onCreated)
            onCreated();
        // a failed copy shows as the failed open below
        if (QFile::copy(SeedQuotePath(), path))
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    }
    m_db = OpenDatabaseFile(path, {QStringLiteral("Valute"), QStringLiteral("Split")});
    m_path = path;
    try {
        if (!HasColumn(m_db, QStringLiteral("Valute"), QStringLiteral("Imposto")))
            RunSql(m_db, QStringLiteral("ALTER TABLE Valute ADD COLUMN Imposto bit"));
    } catch (...) {
        CloseQuoteFile();
        throw;
    }
}

void TQuotazioni::CloseQuoteFile()
{
    m_closeQuery.reset();
    CloseDatabase(m_db);
    m_path.clear();
}

double TQuotazioni::CloseOnOrBefore(const QDate &day) const
{
    // prepared once per file: a value-history rebuild asks for every day of every holding;
    // the unique index on Data finds the day or the nearest earlier one at once
    if (!m_closeQuery) {
        m_closeQuery.emplace(m_db);
        if (!m_closeQuery->prepare(QStringLiteral("SELECT Chiusura, Split FROM Valute WHERE Data <= ? "
                                                  "ORDER BY Data DESC LIMIT 1"))) {
            const QString error = m_closeQuery->lastError().text();
            m_closeQuery.reset();
            throw StoreError(QStringLiteral("%1: %2").arg(m_path, error));
        }
    }
    QSqlQuery &q = *m_closeQuery;
    q.bindValue(0, SqlDate(day));
    if (!q.exec())
        throw StoreError(QStringLiteral("%1: %2").arg(m_path, q.lastError().text()));
    QuoteRow r;
    if (q.next()) {
        r.Chiusura = DoubleFromSql(q.value(0));
        r.Split = DoubleFromSql(q.value(1));
    }
    q.finish();
    return r.ChiusuraSplit();
}

QList<QuoteRow> TQuotazioni::select(const QString &tail, const QVariantList &values) const
{
    // straight from the engine: the grid reads a stock's whole history at a click
    const QString sql = QStringLiteral("SELECT %1 FROM Valute %2").arg(kQuoteColumns, tail);
    SqliteQuery q(m_db, sql, values);
    QList<QuoteRow> rows;
    QByteArray nazione;
    QString nazioneText;
    while (q.next()) {
        QuoteRow &r = rows.emplace_back();
        r.id = int(q.integer(0));
        r.id_azione = int(q.integer(1));
        // the rows of a file share their country: one string for them all
        if (const QByteArrayView country = q.text(2); country != nazione) {
            nazione = country.toByteArray();
            nazioneText = QString::fromUtf8(nazione);
        }
        r.Nazione = nazioneText;
        r.Massimo = q.real(3);
        r.Minimo = q.real(4);
        r.Apertura = q.real(5);
        r.Chiusura = q.real(6);
        r.Data = q.isNull(7) ? QDate() : DateFromSqlText(q.text(7));
        r.Ora = q.isNull(8) ? QTime() : TimeFromSqlText(q.text(8));
        r.Volume = q.real(9);
        r.Split = q.real(10);
        r.Imposto = q.integer(11) != 0;
    }
    return rows;
}

QList<QuoteRow> TQuotazioni::Valute() const
{
    return select(QStringLiteral("ORDER BY Data"), {});
}

QList<QuoteRow> TQuotazioni::QuotesSince(const QDate &from) const
{
    if (!from.isValid())
        return select(QStringLiteral("ORDER BY Data DESC, Ora DESC"), {});
    return select(QStringLiteral("WHERE Data >= ? ORDER BY Data DESC, Ora DESC"), {SqlDate(from)});
}

QList<ClosingPrice> TQuotazioni::ClosesBetween(const QDate &from, const QDate &to) const
{
    // one row a day: the index on Data gives the order without a sort
    SqliteQuery q(m_db, QStringLiteral("SELECT Data, Chiusura, Split FROM Valute WHERE Data >= ? AND Data <= ? ORDER BY Data"),
                  {SqlDate(from), SqlDate(to)});
    QList<ClosingPrice> closes;
    while (q.next()) {
        QuoteRow r;
        r.Chiusura = q.real(1);
        r.Split = q.real(2);
        closes.append({q.isNull(0) ? QDate() : DateFromSqlText(q.text(0)), r.ChiusuraSplit()});
    }
    return closes;
}

std::optional<QuoteRow> TQuotazioni::QuoteOn(const QDate &day) const
{
    const auto rows = select(QStringLiteral("WHERE Data = ?"), {SqlDate(day)});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QuoteRow> TQuotazioni::QuoteOnOrBefore(const QDate &day) const
{
    // the bound on the next day also takes in a day stored with a time of day
    const auto rows = select(QStringLiteral("WHERE Data < ? ORDER BY Data DESC LIMIT 1"),
                             {SqlDate(day.addDays(1))});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

double TQuotazioni::SplitOnOrBefore(const QDate &day) const
{
    if (!day.isValid())
        return 0;
    const auto row = QuoteOnOrBefore(day);
    return row ? row->Split : 0.0;
}

std::optional<QuoteRow> TQuotazioni::LatestQuote() const
{
    const auto rows = select(QStringLiteral("WHERE Data IS NOT NULL ORDER BY Data DESC LIMIT 1"), {});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QDate> TQuotazioni::FirstQuoteDay() const
{
    const auto rows = select(QStringLiteral("WHERE Data IS NOT NULL ORDER BY Data LIMIT 1"), {});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().Data;
}

QList<QuoteRow> TQuotazioni::PricedRows() const
{
    return select(QStringLiteral("WHERE Apertura > 0 AND Chiusura > 0 AND Massimo > 0 AND Minimo > 0 "
                                 "ORDER BY Data DESC, Ora DESC"),
                  {});
}

QList<QuoteRow> TQuotazioni::Newest(int count, int idAzione, const QString &nazione) const
{
    // By Data, then Ora. Data is unique, so only rows without a date can tie; ordering the
    // dated ones by Data alone walks the index backwards, where Ora made the engine sort a
    // whole history. The undated rows come last, as they would by Data DESC.
    QList<QuoteRow> rows = select(QStringLiteral("WHERE id_azione=? AND Nazione=? "
                                                 "AND Data IS NOT NULL ORDER BY Data DESC LIMIT ?"),
                                  {idAzione, nazione, count});
    if (rows.size() < count)
        rows << select(QStringLiteral("WHERE id_azione=? AND Nazione=? AND Data IS NULL "
                                      "ORDER BY Ora DESC LIMIT ?"),
                       {idAzione, nazione, count - rows.size()});
    return rows;
}

int TQuotazioni::InsertFixedQuote(const QuoteRow &row)
{
    const QSqlQuery q = RunSql(
        m_db,
        QStringLiteral("INSERT INTO Valute (Data, Massimo, Minimo, Apertura, Chiusura, Volume, Nazione, id_azione, "
                       "Split, Imposto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 1)"),
        {SqlDate(row.Data), row.Massimo, row.Minimo, row.Apertura, row.Chiusura, row.Volume, row.Nazione,
         row.id_azione});
    return q.lastInsertId().toInt();
}

void TQuotazioni::UpdateQuote(const QuoteRow &row)
{
    RunSql(m_db,
           QStringLiteral("UPDATE Valute SET Massimo=?, Minimo=?, Apertura=?, Chiusura=?, Volume=?, Imposto=? "
                          "WHERE id=?"),
           {row.Massimo, row.Minimo, row.Apertura, row.Chiusura, row.Volume, row.Imposto ? 1 : 0, row.id});
}

void TQuotazioni::DeleteQuote(int id)
{
    RunSql(m_db, QStringLiteral("DELETE FROM Valute WHERE id=?"), {id});
}

QList<SplitRow> TQuotazioni::Splits() const
{
    QList<SplitRow> rows;
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT id, Data, Split FROM Split ORDER BY Data DESC, id DESC"));
    while (q.next())
        rows << SplitRow{q.value(0).toInt(), DateFromSql(q.value(1)), DoubleFromSql(q.value(2))};
    return rows;
}

int TQuotazioni::SaveSplit(const SplitRow &row)
{
    if (row.id > 0) {
        RunSql(m_db, QStringLiteral("UPDATE Split SET Data=?, Split=? WHERE id=?"),
               {SqlDate(row.Data), row.Split, row.id});
        return row.id;
    }
    const QSqlQuery q
        = RunSql(m_db, QStringLiteral("INSERT INTO Split (Data, Split) VALUES (?, ?)"), {SqlDate(row.Data), row.Split});
    return q.lastInsertId().toInt();
}

void TQuotazioni::DeleteSplit(int id)
{
    RunSql(m_db, QStringLiteral("DELETE FROM Split WHERE id=?"), {id});
}

bool SplitsCompound(const QList<double> &splitsInDateOrder)
{
    // the rows before split k get splits k..n applied one after the other, in date order
    for (qsizetype k = 0; k < splitsInDateOrder.size(); ++k) {
        double split = 0;
        for (qsizetype j = k; j < splitsInDateOrder.size(); ++j) {
            const double s = splitsInDateOrder.at(j);
            split = split + s + (s * split) / 100;
            if (!std::isfinite(split))
                return false;
        }
        // no real history compounds its splits beyond this, either way
        constexpr double kMaxFactor = 1e12;
        const double factor = 1 + split / 100;
        if (!(factor >= 1 / kMaxFactor && factor <= kMaxFactor))
            return false;
    }
    return true;
}

void TQuotazioni::ApplySplits()
{
    if (!isOpen())
        return;
    DbTransaction transaction(m_db);
    RunSql(m_db, QStringLiteral("UPDATE Valute SET Split=0"));
    // one statement per split over every earlier row; the split day itself is already on
    // the new basis. Compounding makes the order of the splits irrelevant.
    QSqlQuery splits = RunSql(m_db, QStringLiteral("SELECT Data, Split FROM Split ORDER BY Data"));
    QList<std::pair<QVariant, double>> list;
    QList<double> percents;
    while (splits.next()) {
        list.append({splits.value(0), DoubleFromSql(splits.value(1))});
        percents.append(list.last().second);
    }
    splits.finish();
    if (!SplitsCompound(percents))
        throw StoreError(QStringLiteral("%1: %2").arg(m_path, Str(269)));
    for (const auto &[day, s] : list) {
        RunSql(m_db, QStringLiteral("UPDATE Valute SET Split = Split + ? + (? * Split) / 100 WHERE Data < ?"),
               {s, s, day});
    }
    transaction.commit();
}
