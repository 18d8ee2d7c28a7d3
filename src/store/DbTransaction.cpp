#include "DbTransaction.h"

#include "StoreError.h"

#include <QSqlError>

DbTransaction::DbTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (!m_db.transaction())
        throw StoreError(QStringLiteral("%1: %2").arg(m_db.databaseName(), m_db.lastError().text()));
}

DbTransaction::~DbTransaction()
{
    if (!m_done)
        m_db.rollback();
}

void DbTransaction::commit()
{
    if (!m_db.commit()) {
        const QString text = m_db.lastError().text();
        m_db.rollback();
        m_done = true;
        throw StoreError(QStringLiteral("%1: %2").arg(m_db.databaseName(), text));
    }
    m_done = true;
}
