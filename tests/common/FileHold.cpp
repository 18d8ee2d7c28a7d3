#include "FileHold.h"

#include "SqlUtil.h"

#include <QSqlDriver>

#include <gtest/gtest.h>
#include <sqlite3.h>

FileHold::FileHold(const QString &path, Kind kind)
    : m_db(OpenDatabaseFile(path, {}))
{
    RunSql(m_db,
        kind == Exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
}

FileHold::~FileHold()
{
    CloseDatabase(m_db); // the transaction rolls back with the connection
}

namespace {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") != 0) {
        ADD_FAILURE() << "not an SQLite connection";
        return nullptr;
    }
    return *static_cast<sqlite3 *const *>(v.constData());
}

} // namespace

LockEncounters::LockEncounters(const QSqlDatabase &db)
    : m_handle(handleOf(db))
{
    if (m_handle)
        sqlite3_busy_handler(static_cast<sqlite3 *>(m_handle), &LockEncounters::encountered, this);
}

LockEncounters::~LockEncounters()
{
    if (m_handle)
        sqlite3_busy_handler(static_cast<sqlite3 *>(m_handle), nullptr, nullptr);
}

int LockEncounters::encountered(void *self, int attempt)
{
    if (attempt == 0)
        ++static_cast<LockEncounters *>(self)->m_count;
    return 0; // give up: the statement fails as it would once its time-out ran out
}
