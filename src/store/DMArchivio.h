#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// A row of a country's stock table.
struct StockRow
{
    int id = 0;
    QString NomeAzione;
    QString NomeDown;
    int TipoDown = 0;
    int id_padre = 0;
    std::optional<double> Variazione;
    QDate UltimoStorico; // invalid when the history was never downloaded
};

// A row of a country's index table.
struct IndexRow
{
    int id = 0;
    QString NomePadre;
    QString NomeDown;
    int TipoDown = 0;
};

struct StockWithIndexRow
{
    QString country; // canonical spelling
    StockRow stock;
    IndexRow index;
};

// The stock registry, Archivio/Archivio.tvr: a stock table and an index table per country.
class TArchivio
{
public:
    // connects to the registry; throws StoreError naming the file when it cannot
    TArchivio();
    ~TArchivio();
    TArchivio(const TArchivio &) = delete;
    TArchivio &operator=(const TArchivio &) = delete;

    // Points the module at a country's two tables, the name in any letter case; returns its
    // canonical spelling. Throws StoreError for a name outside the country list or tables
    // that are missing.
    QString BindCountry(const QString &country);
    QString boundCountry() const { return m_country; }

    // the bound country's rows, in storage order
    QList<StockRow> Azione() const;
    QList<IndexRow> AzionePadre() const;
    std::optional<StockRow> stock(int id) const;
    std::optional<IndexRow> index(int id) const;

    int AppendStock(const StockRow &row);
    void UpdateStock(const StockRow &row);
    void DeleteStock(int id);
    void SetUltimoStorico(int stockId, const QDate &day); // an invalid day empties it
    void SetVariazione(int stockId, double variazione);

    int AppendIndex(const IndexRow &row);
    void UpdateIndex(const IndexRow &row);

    // The statement that fetches one stock with its index: one positional value, the id.
    // Nothing when the country is not in the list.
    static std::optional<QString> StockWithIndexQuery(const QString &country);
    // The stock with its index, or nothing when the stock is missing or its index is.
    std::optional<StockWithIndexRow> StockWithIndex(const QString &country, int id) const;
    // Every stock of the country that has its index, by id, in one statement; nothing when the
    // country is not in the list.
    QHash<int, StockWithIndexRow> StocksWithIndex(const QString &country) const;

    QSqlDatabase database() const { return m_db; }

private:
    void requireBound() const;

    QSqlDatabase m_db;
    QString m_country;
};

// The text without the characters a file name may not hold: \ / : * ? " < > |
QString SanitizeFileName(const QString &text);
