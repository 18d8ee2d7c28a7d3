#pragma once

#include "DMArchivio.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QtCore/qnamespace.h>

#include <optional>

class QStandardItemModel;

// A row of the list of every country's stocks. Ids repeat across countries: a row is known by
// its id and its country.
struct ElencoRow
{
    int id = 0;
    QString NomeAzione;
    QString NomeDown;
    QString NomePadre; // empty for a stock without an index
    QString Nazione;
};

// What the detail dialog gives back.
struct StockDetails
{
    QString country;
    QString indexName;
    QString name;
    QString code;
};

// Every stock of every country with its index name, by name then index name. Throws StoreError.
QList<ElencoRow> QElencoAzioni(const TArchivio &archivio);

// Groups the rows by country, then index, both ascending, the stocks by name within them.
// Stock rows carry their id, country and index name under the roles below.
inline constexpr int ElencoIdRole = Qt::UserRole + 1;
inline constexpr int ElencoCountryRole = Qt::UserRole + 2;
inline constexpr int ElencoIndexRole = Qt::UserRole + 3;
void FillElencoModel(QStandardItemModel &model, const QList<ElencoRow> &rows);
// the stock row of that id and country (any case); invalid when there is none
QModelIndex FindElencoRow(const QStandardItemModel &model, int id, const QString &country);
// the list row a model index stands for; nothing for a group row
std::optional<ElencoRow> ElencoRowAt(const QModelIndex &index);

// Binds the row's country and finds its stock; nothing when the stock is gone.
std::optional<StockRow> PositionOn(TArchivio &archivio, const ElencoRow &row);

// Appends a stock to the chosen country, with the index of that name (any case) when there is
// one; returns its id. Throws StoreError.
int AppendStockDetails(TArchivio &archivio, const StockDetails &details);
// Changes name, code and, when the named index exists, the index of a stock of the bound
// country; the other columns keep their values. Throws StoreError.
void UpdateStockDetails(TArchivio &archivio, int id, const StockDetails &details);
// Deletes the registry row only (its quote file and portfolio rows stay) and returns the id
// of the row that followed it in its table, or of the new last row. Throws StoreError.
std::optional<int> DeleteStockRow(TArchivio &archivio, const ElencoRow &row);

// The field an OK must send the user back to: the name, then the code, when blank.
enum class DetailsField { None, Name, Code };
DetailsField InvalidDetailsField(const QString &name, const QString &code);
