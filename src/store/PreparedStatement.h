#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A statement prepared once and run for many rows; failures throw StoreError naming the file.
class PreparedStatement
{
public:
    PreparedStatement(const QSqlDatabase &db, const QString &sql);

    void run(const QVariantList &values);

private:
    [[noreturn]] void fail() const;

    QSqlQuery m_query;
    QString m_file;
};
