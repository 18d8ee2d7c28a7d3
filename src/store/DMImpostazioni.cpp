#include "DMImpostazioni.h"

#include "DbTransaction.h"
#include "ProgramData.h"
#include "SqlUtil.h"

#include <QFile>

TImpostazioni::TImpostazioni()
    : m_db(OpenDatabaseFile(ImpostazioniPath(), {QStringLiteral("Imp")}))
{
}

TImpostazioni::~TImpostazioni()
{
    CloseDatabase(m_db);
}

QList<ImpRow> TImpostazioni::Imp() const
{
    QList<ImpRow> rows;
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT id, Portafoglio, NomeFile FROM Imp ORDER BY id"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return rows;
}

int TImpostazioni::count() const
{
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT COUNT(*) FROM Imp"));
    return q.next() ? q.value(0).toInt() : 0;
}

std::optional<ImpRow> TImpostazioni::row(int id) const
{
    QSqlQuery q = RunSql(m_db, QStringLiteral("SELECT id, Portafoglio, NomeFile FROM Imp WHERE id=?"), {id});
    if (!q.next())
        return std::nullopt;
    return ImpRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
}

std::optional<ImpRow> TImpostazioni::NewPortfolio(const QString &name)
{
    // the row and its file name come together or not at all
    DbTransaction transaction(m_db);
    QSqlQuery insert = RunSql(m_db, QStringLiteral("INSERT INTO Imp (Portafoglio) VALUES (?)"), {name});
    const int id = insert.lastInsertId().toInt();
    const QString nomeFile = QString::number(id);
    RunSql(m_db, QStringLiteral("UPDATE Imp SET NomeFile=? WHERE id=?"), {nomeFile, id});
    transaction.commit();

    const QString target = PortfolioFilePath(nomeFile + QStringLiteral(".por"));
    // QFile::copy never replaces an existing file
    if (QFile::exists(target) || !QFile::copy(SeedPortfolioPath(), target)) {
        RunSql(m_db, QStringLiteral("DELETE FROM Imp WHERE id=?"), {id});
        return std::nullopt;
    }
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return ImpRow{id, name, nomeFile};
}

void TImpostazioni::DeletePortfolio(int id)
{
    if (const auto r = row(id)) {
        if (const auto file = PortfolioFileName(r->NomeFile))
            QFile::remove(PortfolioFilePath(*file));
    }
    RunSql(m_db, QStringLiteral("DELETE FROM Imp WHERE id=?"), {id});
}
