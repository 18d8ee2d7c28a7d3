/*
 * Groups writes so they land together or not at all: construction begins a transaction, or a named
 * savepoint when the connection is already inside one. commit releases or commits it, and the
 * destructor undoes whatever was not committed.
 */
#include "DbTransaction.h"

#include "SqlUtil.h"
#include "SqliteEngine.h"

#include <QSqlQuery>

#include <sqlite3.h>

namespace {

bool insideTransaction(const QSqlDatabase &db)
{
    sqlite3 *engine = EngineOf(db);
    // SQLite leaves autocommit off only while a transaction is open; a connection without an
    // engine counts as outside one.
    return engine && sqlite3_get_autocommit(engine) == 0;
}

// a name of its own per level, so that nested savepoints never release each other
QString nextSavepoint()
{
    static quint64 counter = 0;
    return QStringLiteral("tavrel_%1").arg(++counter);
}

} // namespace

DbTransaction::DbTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (insideTransaction(m_db)) {
        m_savepoint = nextSavepoint();
        RunSql(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
        return;
    }
    if (!m_db.transaction())
        throw SqlFailure(m_db.databaseName(), m_db.lastError());
}

DbTransaction::~DbTransaction()
{
    if (m_done)
        return;
    if (m_savepoint.isEmpty()) {
        m_db.rollback();
        return;
    }
    QSqlQuery undo(m_db);
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE is still needed to
    // drop it.
    undo.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
    undo.exec(QStringLiteral("RELEASE ") + m_savepoint);
}

void DbTransaction::commit()
{
    if (!m_savepoint.isEmpty()) {
        RunSql(m_db, QStringLiteral("RELEASE ") + m_savepoint);
        m_done = true;
        return;
    }
    if (!m_db.commit()) {
        const StoreError failure = SqlFailure(m_db.databaseName(), m_db.lastError());
        // A failed commit is rolled back here and marked done, so the destructor does nothing
        // more.
        m_db.rollback();
        m_done = true;
        throw failure;
    }
    m_done = true;
}
