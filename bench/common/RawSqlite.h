#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// The baseline of every read a window or a routine makes: one statement prepared once through
// SQLite's own C interface, stepped through with each column fetched in its stored type. Reads
// through Qt's driver cost about twice as much and would flatter every ratio taken against them.
class RawSqliteRead
{
public:
    // a connection of its own on the file, read-only and without the engine's mutex, as the
    // program's connections are; the statement is checked at once
    RawSqliteRead(const QString &path, const char *sql);
    ~RawSqliteRead();
    RawSqliteRead(const RawSqliteRead &) = delete;
    RawSqliteRead &operator=(const RawSqliteRead &) = delete;

    // every row once; the rows read, and in sum what was read (numbers added, texts counted by
    // their bytes) so that nothing can be left unread
    int run(double *sum);

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};
