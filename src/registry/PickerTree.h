#pragma once

#include "DMProgetto.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

class IProgress;
class QStandardItem;
class QStandardItemModel;
class TArchivio;

// The picker's tree: country, index and stock nodes, each with a two-state check box. A stock
// node holds its id under StockIdRole; country and index nodes hold none.
inline constexpr int StockIdRole = Qt::UserRole + 1;
// True on the node of a stock the portfolio holds: it stays ticked, since only a sale may end
// the holding.
inline constexpr int HeldRole = Qt::UserRole + 2;

// One picked stock.
struct TSelez
{
    QString SelezCountry;
    int SelezId = 0;

    bool operator==(const TSelez &) const = default;
};

// Fills the model with the stocks of the given countries, in the order given: per country its
// indices and their stocks, by index name then stock name; a country without stocks gets no
// node. Stocks without an index sit under a node of their own, last in their country. A stock
// starts ticked when the portfolio follows it; a held one cannot be unticked. Throws StoreError
// when a country's tables cannot be read.
void BuildPickerTree(QStandardItemModel &model, const QStringList &countries,
    const TArchivio &archivio, const QList<PortafoglioRow> &portafoglio, IProgress &progress);

// After the user changes one node's tick: parents show ticked while any child is, children
// take the node's state, except held stocks, which stay ticked and keep their parents ticked.
void ETVAzioniItemChecked(QStandardItem *node);

// The ticked stocks in tree order, each with the country of its grandparent node.
QList<TSelez> CollectSelection(const QStandardItemModel &model);
