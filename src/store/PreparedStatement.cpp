#include "PreparedStatement.h"

#include "SqlUtil.h"
#include "SqliteEngine.h"

#include <sqlite3.h>

PreparedStatement::PreparedStatement(const QSqlDatabase &db, const QString &sql)
    : m_db(EngineOf(db))
    , m_file(db.databaseName())
{
    if (!m_db)
        throw EngineFailure(m_file, m_db);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr)
        != SQLITE_OK) {
        const StoreError error = EngineFailure(m_file, m_db);
        // a failed constructor runs no destructor
        sqlite3_finalize(m_statement);
        throw error;
    }
}

PreparedStatement::~PreparedStatement()
{
    sqlite3_finalize(m_statement);
}

void PreparedStatement::run(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    run();
}

void PreparedStatement::bind(int place, const QVariant &value)
{
    if (BindEngineValue(m_statement, place, value) != SQLITE_OK)
        fail();
}

void PreparedStatement::bind(int place, double value)
{
    if (sqlite3_bind_double(m_statement, place, value) != SQLITE_OK)
        fail();
}

void PreparedStatement::bind(int place, const QDate &day)
{
    char text[kSqlDateSize];
    if (!SqlDateText(day, text)) {
        bind(place, SqlDate(day));
        return;
    }
    if (sqlite3_bind_text(m_statement, place, text, kSqlDateSize, SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void PreparedStatement::run()
{
    if (sqlite3_step(m_statement) != SQLITE_DONE)
        fail();
    // no lock held between rows
    sqlite3_reset(m_statement);
}

void PreparedStatement::fail()
{
    const StoreError error = EngineFailure(m_file, m_db);
    // the next run starts clean, with nothing of this row bound
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    throw error;
}
