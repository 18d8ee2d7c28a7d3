#include "DbTransaction.h"

#include "SqlUtil.h"

DbTransaction::DbTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (!m_db.transaction())
        throw SqlFailure(m_db.databaseName(), m_db.lastError());
}

DbTransaction::~DbTransaction()
{
    if (!m_done)
        m_db.rollback();
}

void DbTransaction::commit()
{
    if (!m_db.commit()) {
        const StoreError failure = SqlFailure(m_db.databaseName(), m_db.lastError());
        m_db.rollback();
        m_done = true;
        throw failure;
    }
    m_done = true;
}
