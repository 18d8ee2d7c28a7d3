#include "DMArchivio.h"

#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QSqlRecord>

namespace {

const QString kStockColumns =
    QStringLiteral("id, NomeAzione, NomeDown, TipoDown, id_padre, Variazione, UltimoStorico");

StockRow stockFrom(const QSqlQuery &q, int first = 0)
{
    StockRow r;
    r.id = q.value(first).toInt();
    r.NomeAzione = q.value(first + 1).toString();
    r.NomeDown = q.value(first + 2).toString();
    r.TipoDown = q.value(first + 3).toInt();
    r.id_padre = q.value(first + 4).toInt();
    if (!q.value(first + 5).isNull())
        r.Variazione = q.value(first + 5).toDouble();
    r.UltimoStorico = DateFromSql(q.value(first + 6));
    return r;
}

IndexRow indexFrom(const QSqlQuery &q, int first = 0)
{
    return {q.value(first).toInt(), q.value(first + 1).toString(), q.value(first + 2).toString(),
            q.value(first + 3).toInt()};
}

} // namespace

TArchivio::TArchivio()
    : m_db(OpenDatabaseFile(ArchivioPath(), {QStringLiteral("Italia"), QStringLiteral("ItaliaPadre")}))
{
}

TArchivio::~TArchivio()
{
    CloseDatabase(m_db);
}

QString TArchivio::BindCountry(const QString &country)
{
    const auto canonical = CanonicalCountry(country);
    if (!canonical)
        throw StoreError(QStringLiteral("%1: %2 \"%3\"")
                             .arg(m_db.databaseName(), StrOr(247, QStringLiteral("unknown country")), country));
    // fails with the engine's message when either table is missing
    RunSql(m_db, QStringLiteral("SELECT id FROM %1 LIMIT 0").arg(*canonical));
    RunSql(m_db, QStringLiteral("SELECT id FROM %1Padre LIMIT 0").arg(*canonical));
    m_country = *canonical;
    return m_country;
}

void TArchivio::requireBound() const
{
    if (m_country.isEmpty())
        throw StoreError(QStringLiteral("%1: no country bound").arg(m_db.databaseName()));
}

QList<StockRow> TArchivio::Azione() const
{
    requireBound();
    QList<StockRow> rows;
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(kStockColumns, m_country));
    while (q.next())
        rows << stockFrom(q);
    return rows;
}

QList<IndexRow> TArchivio::AzionePadre() const
{
    requireBound();
    QList<IndexRow> rows;
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT id, NomePadre, NomeDown, TipoDown FROM %1Padre ORDER BY id")
                                   .arg(m_country));
    while (q.next())
        rows << indexFrom(q);
    return rows;
}

std::optional<StockRow> TArchivio::stock(int id) const
{
    requireBound();
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE id=?").arg(kStockColumns, m_country), {id});
    if (!q.next())
        return std::nullopt;
    return stockFrom(q);
}

std::optional<IndexRow> TArchivio::index(int id) const
{
    requireBound();
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT id, NomePadre, NomeDown, TipoDown FROM %1Padre WHERE id=?")
                                   .arg(m_country), {id});
    if (!q.next())
        return std::nullopt;
    return indexFrom(q);
}

int TArchivio::AppendStock(const StockRow &row)
{
    requireBound();
    QSqlQuery q = RunSql(m_db,
                         QStringLiteral("INSERT INTO %1 (NomeAzione, NomeDown, TipoDown, id_padre, Variazione, "
                                        "UltimoStorico) VALUES (?, ?, ?, ?, ?, ?)")
                             .arg(m_country),
                         {row.NomeAzione, row.NomeDown, row.TipoDown, row.id_padre,
                          row.Variazione ? QVariant(*row.Variazione) : QVariant(QMetaType(QMetaType::Double)),
                          SqlDate(row.UltimoStorico)});
    return q.lastInsertId().toInt();
}

void TArchivio::UpdateStock(const StockRow &row)
{
    requireBound();
    RunSql(m_db,
           QStringLiteral("UPDATE %1 SET NomeAzione=?, NomeDown=?, TipoDown=?, id_padre=?, Variazione=?, "
                          "UltimoStorico=? WHERE id=?")
               .arg(m_country),
           {row.NomeAzione, row.NomeDown, row.TipoDown, row.id_padre,
            row.Variazione ? QVariant(*row.Variazione) : QVariant(QMetaType(QMetaType::Double)),
            SqlDate(row.UltimoStorico), row.id});
}

void TArchivio::DeleteStock(int id)
{
    requireBound();
    RunSql(m_db, QStringLiteral("DELETE FROM %1 WHERE id=?").arg(m_country), {id});
}

void TArchivio::SetUltimoStorico(int stockId, const QDate &day)
{
    requireBound();
    RunSql(m_db, QStringLiteral("UPDATE %1 SET UltimoStorico=? WHERE id=?").arg(m_country), {SqlDate(day), stockId});
}

void TArchivio::SetVariazione(int stockId, double variazione)
{
    requireBound();
    RunSql(m_db, QStringLiteral("UPDATE %1 SET Variazione=? WHERE id=?").arg(m_country), {variazione, stockId});
}

int TArchivio::AppendIndex(const IndexRow &row)
{
    requireBound();
    QSqlQuery q = RunSql(m_db, QStringLiteral("INSERT INTO %1Padre (NomePadre, NomeDown, TipoDown) VALUES (?, ?, ?)")
                                   .arg(m_country),
                         {row.NomePadre, row.NomeDown, row.TipoDown});
    return q.lastInsertId().toInt();
}

void TArchivio::UpdateIndex(const IndexRow &row)
{
    requireBound();
    RunSql(m_db, QStringLiteral("UPDATE %1Padre SET NomePadre=?, NomeDown=?, TipoDown=? WHERE id=?").arg(m_country),
           {row.NomePadre, row.NomeDown, row.TipoDown, row.id});
}

namespace {

// every stock of the country joined with its index; the columns both tables hold come back
// named by their table
QString stocksWithIndexSelect(const QString &canonical)
{
    return QStringLiteral(
               "SELECT %1.id AS \"%1.id\", %1.NomeAzione, %1.NomeDown AS \"%1.NomeDown\", "
               "%1.TipoDown AS \"%1.TipoDown\", %1.id_padre, %1.Variazione, %1.UltimoStorico, "
               "%2.id AS \"%2.id\", %2.NomePadre, %2.NomeDown AS \"%2.NomeDown\", "
               "%2.TipoDown AS \"%2.TipoDown\" "
               "FROM %1 INNER JOIN %2 ON (%1.id_padre = %2.id)")
        .arg(canonical, canonical + QStringLiteral("Padre"));
}

} // namespace

std::optional<QString> TArchivio::StockWithIndexQuery(const QString &country)
{
    const auto c = CanonicalCountry(country);
    if (!c)
        return std::nullopt;
    return stocksWithIndexSelect(*c) + QStringLiteral(" WHERE %1.id=?").arg(*c);
}

std::optional<StockWithIndexRow> TArchivio::StockWithIndex(const QString &country, int id) const
{
    const auto sql = StockWithIndexQuery(country);
    if (!sql)
        return std::nullopt;
    QSqlQuery q = RunSql(m_db, *sql, {id});
    if (!q.next())
        return std::nullopt;
    return StockWithIndexRow{*CanonicalCountry(country), stockFrom(q, 0), indexFrom(q, 7)};
}

QHash<int, StockWithIndexRow> TArchivio::StocksWithIndex(const QString &country) const
{
    QHash<int, StockWithIndexRow> rows;
    const auto c = CanonicalCountry(country);
    if (!c)
        return rows;
    QSqlQuery q = RunSql(m_db, stocksWithIndexSelect(*c));
    while (q.next()) {
        StockWithIndexRow row{*c, stockFrom(q, 0), indexFrom(q, 7)};
        rows.insert(row.stock.id, std::move(row));
    }
    return rows;
}

QString SanitizeFileName(const QString &text)
{
    QString out = text;
    for (const QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        out.remove(c);
    return out;
}
