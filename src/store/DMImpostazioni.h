#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct ImpRow
{
    int id = 0;
    QString Portafoglio;
    QString NomeFile;
};

// The list of portfolios, Archivio/Impostazioni.tvr.
class TImpostazioni
{
public:
    // connects to the list of portfolios; throws StoreError naming the file when it cannot
    TImpostazioni();
    ~TImpostazioni();
    TImpostazioni(const TImpostazioni &) = delete;
    TImpostazioni &operator=(const TImpostazioni &) = delete;

    QList<ImpRow> Imp() const; // in id order
    int count() const;
    std::optional<ImpRow> row(int id) const;

    // Appends a row named as typed, names its file after the new id and copies the template
    // there, never over an existing file; when the copy fails the row is removed again and
    // nothing is returned.
    std::optional<ImpRow> NewPortfolio(const QString &name);
    // Removes the row and, when its name is a plain file name, its portfolio file; a failed
    // file deletion is not reported.
    void DeletePortfolio(int id);

    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
};
