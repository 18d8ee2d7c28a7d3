#include "SqliteQuery.h"

#include "SqliteEngine.h"

#include <sqlite3.h>

SqliteQuery::SqliteQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
    : m_db(EngineOf(db))
    , m_file(db.databaseName())
{
    if (!m_db)
        throw EngineFailure(m_file, m_db);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr)
        != SQLITE_OK)
        fail();
    for (int i = 0; i < values.size(); ++i) {
        if (BindEngineValue(m_statement, i + 1, values.at(i)) != SQLITE_OK)
            fail();
    }
}

SqliteQuery::~SqliteQuery()
{
    sqlite3_finalize(m_statement);
}

void SqliteQuery::fail()
{
    const StoreError error = EngineFailure(m_file, m_db);
    // a failed constructor runs no destructor
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    throw error;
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
