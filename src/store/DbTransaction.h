#pragma once

#include <QSqlDatabase>

// One multi-row write: begun on construction, rolled back on destruction unless committed.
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
    bool m_done = false;
};
