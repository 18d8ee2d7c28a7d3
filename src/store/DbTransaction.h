#pragma once

#include <QSqlDatabase>
#include <QString>

// One multi-row write: begun on construction, rolled back on destruction unless committed.
// Begun while the connection is already inside a transaction, it is a savepoint of that one:
// its own failure undoes only its own writes, and nothing is kept until the outer one commits.
class DbTransaction
{
public:
    explicit DbTransaction(const QSqlDatabase &db);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    void commit(); // throws StoreError

private:
    QSqlDatabase m_db;
    QString m_savepoint; // empty for an outermost transaction
    bool m_done = false;
};
