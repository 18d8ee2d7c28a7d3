#include "DMQuotazioni.h"

#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"

#include <QSqlError>

#include <QFile>
#include <QFileInfo>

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
    QList<QuoteRow> rows;
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT %1 FROM Valute %2").arg(kQuoteColumns, tail), values);
    while (q.next()) {
        QuoteRow r;
        r.id = q.value(0).toInt();
        r.id_azione = q.value(1).toInt();
        r.Nazione = q.value(2).toString();
        r.Massimo = DoubleFromSql(q.value(3));
        r.Minimo = DoubleFromSql(q.value(4));
        r.Apertura = DoubleFromSql(q.value(5));
        r.Chiusura = DoubleFromSql(q.value(6));
        r.Data = DateFromSql(q.value(7));
        r.Ora = TimeFromSql(q.value(8));
        r.Volume = DoubleFromSql(q.value(9));
        r.Split = DoubleFromSql(q.value(10));
        r.Imposto = q.value(11).toBool();
        rows << r;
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

std::optional<QuoteRow> TQuotazioni::QuoteOn(const QDate &day) const
{
    const auto rows = select(QStringLiteral("WHERE Data = ?"), {SqlDate(day)});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<QuoteRow> TQuotazioni::PricedRows() const
{
    return select(QStringLiteral("WHERE Apertura > 0 AND Chiusura > 0 AND Massimo > 0 AND Minimo > 0 "
                                 "ORDER BY Data DESC, Ora DESC"),
                  {});
}

QList<QuoteRow> TQuotazioni::Newest(int count, int idAzione, const QString &nazione) const
{
    return select(QStringLiteral("WHERE id_azione=? AND Nazione=? ORDER BY Data DESC, Ora DESC LIMIT ?"),
                  {idAzione, nazione, count});
}
