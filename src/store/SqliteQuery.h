#pragma once

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A read straight from the engine, on a connection made by OpenDatabaseFile, for reads of a
// whole history: through QSqlQuery every value of every row costs a QVariant and every text a
// UTF-16 copy, more than the read itself. Values are bound in order; failures throw StoreError
// naming the file.
class SqliteQuery
{
public:
    SqliteQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery &) = delete;
    SqliteQuery &operator=(const SqliteQuery &) = delete;

    // the next row; false after the last
    bool next();

    bool isNull(int column) const;
    qint64 integer(int column) const; // NULL reads as 0
    double real(int column) const; // NULL reads as 0
    // UTF-8, valid until the next row
    QByteArrayView text(int column) const;

private:
    [[noreturn]] void fail();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_file;
};
