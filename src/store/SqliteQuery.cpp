#include "SqliteQuery.h"

#include "StoreError.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!db.isOpen() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StoreError(QStringLiteral("%1: not open").arg(db.databaseName()));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

SqliteQuery::SqliteQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
    : m_db(handleOf(db))
    , m_file(db.databaseName())
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr)
        != SQLITE_OK)
        fail();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        int rc = SQLITE_OK;
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(m_statement, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, i + 1, v.toDouble());
            break;
        default: {
            const QByteArray bound = v.toString().toUtf8();
            rc = sqlite3_bind_text(
                m_statement, i + 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            fail();
    }
}

SqliteQuery::~SqliteQuery()
{
    sqlite3_finalize(m_statement);
}

void SqliteQuery::fail()
{
    const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
    // a failed constructor runs no destructor
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    throw StoreError(QStringLiteral("%1: %2").arg(m_file, error));
}

bool SqliteQuery::next()
{
    switch (sqlite3_step(m_statement)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        fail();
    }
}

bool SqliteQuery::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteQuery::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteQuery::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView SqliteQuery::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}
