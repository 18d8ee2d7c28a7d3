#include "PreparedStatement.h"

#include "SqlUtil.h"

PreparedStatement::PreparedStatement(const QSqlDatabase &db, const QString &sql)
    : m_query(db)
    , m_file(db.databaseName())
{
    if (!m_query.prepare(sql))
        fail();
}

void PreparedStatement::run(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        fail();
}

void PreparedStatement::fail() const
{
    throw SqlFailure(m_file, m_query.lastError());
}
