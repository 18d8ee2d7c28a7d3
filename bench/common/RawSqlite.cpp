#include "RawSqlite.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

RawSqliteRead::RawSqliteRead(const QString &path, const char *sql)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
        throw std::runtime_error("raw read: " + why);
    }
}

RawSqliteRead::~RawSqliteRead()
{
    sqlite3_finalize(m_statement);
    sqlite3_close(m_db);
}

int RawSqliteRead::run(double *sum)
{
    int rows = 0;
    double total = 0;
    const int columns = sqlite3_column_count(m_statement);
    while (sqlite3_step(m_statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(m_statement, c)) {
            case SQLITE_INTEGER:
                total += double(sqlite3_column_int64(m_statement, c));
                break;
            case SQLITE_FLOAT:
                total += sqlite3_column_double(m_statement, c);
                break;
            case SQLITE_TEXT:
                total += sqlite3_column_bytes(m_statement, c);
                total += sqlite3_column_text(m_statement, c)[0];
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_reset(m_statement);
    if (sum)
        *sum = total;
    return rows;
}
