#include "PickerTree.h"

#include "DMArchivio.h"
#include "ProgramData.h"
#include "Progress.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QSet>
#include <QStandardItemModel>

namespace {

struct PickerRow
{
    int id = 0;
    QString NomeAzione;
    QString NomePadre; // empty for a stock without an index
};

QList<PickerRow> countryRows(const TArchivio &archivio, const QString &country)
{
    const auto c = CanonicalCountry(country);
    if (!c)
        throw StoreError(QStringLiteral("%1: %2 \"%3\"").arg(ArchivioPath(), Str(247), country));
    QSqlQuery q = RunSql(archivio.database(),
        QStringLiteral("SELECT %1.id, %1.NomeAzione, %1Padre.NomePadre FROM %1 LEFT JOIN %1Padre "
                       "ON (%1.Id_Padre = %1Padre.Id) ORDER BY NomePadre, NomeAzione")
            .arg(*c));
    QList<PickerRow> rows;
    while (q.next())
        rows << PickerRow { q.value(0).toInt(), q.value(1).toString(), q.value(2).toString() };
    return rows;
}

QStandardItem *checkableNode(const QString &text)
{
    auto *node = new QStandardItem(text);
    node->setCheckable(true);
    node->setCheckState(Qt::Unchecked);
    node->setEditable(false);
    return node;
}

// "ITALIA#13": the key of a followed stock, the country without regard to case or to the
// spaces around it
QString followKey(const QString &country, int id)
{
    return country.trimmed().toUpper() + QLatin1Char('#') + QString::number(id);
}

bool isHeld(const QStandardItem *node)
{
    return node->data(HeldRole).toBool();
}

void tickFromChildren(QStandardItem *node)
{
    bool anyTicked = false;
    for (int r = 0; r < node->rowCount() && !anyTicked; ++r)
        anyTicked = node->child(r)->checkState() == Qt::Checked;
    node->setCheckState(anyTicked ? Qt::Checked : Qt::Unchecked);
}

void updateParents(QStandardItem *node)
{
    for (QStandardItem *parent = node->parent(); parent; parent = parent->parent())
        tickFromChildren(parent);
}

void updateChildren(QStandardItem *node)
{
    if (!node->hasChildren())
        return;
    for (int r = 0; r < node->rowCount(); ++r) {
        QStandardItem *child = node->child(r);
        child->setCheckState(isHeld(child) ? Qt::Checked : node->checkState());
        updateChildren(child);
    }
    // a held stock below keeps the node ticked
    tickFromChildren(node);
}

void collect(const QStandardItem *node, QList<TSelez> &selection)
{
    for (int r = 0; r < node->rowCount(); ++r) {
        const QStandardItem *child = node->child(r);
        const int id = child->data(StockIdRole).toInt();
        const QStandardItem *index = child->parent();
        const QStandardItem *country = index ? index->parent() : nullptr;
        if (id >= 1 && child->checkState() == Qt::Checked && country)
            selection << TSelez { country->text(), id };
        collect(child, selection);
    }
}

} // namespace

void BuildPickerTree(QStandardItemModel &model, const QStringList &countries,
    const TArchivio &archivio, const QList<PortafoglioRow> &portafoglio, IProgress &progress)
{
    model.clear();
    QSet<QString> followed;
    QSet<QString> held;
    for (const PortafoglioRow &row : portafoglio) {
        followed.insert(followKey(row.Nazione, row.id_Azione));
        if (row.Acquistate)
            held.insert(followKey(row.Nazione, row.id_Azione));
    }

    progress.setOuterText({});
    progress.setInnerText({});
    progress.setOuterRange(int(CountryList().size()));
    progress.setOuterPosition(0);
    progress.setInnerPosition(0);
    progress.show();

    for (const QString &country : countries) {
        progress.keepAlive();
        progress.setOuterText(country);
        const QList<PickerRow> rows = countryRows(archivio, country);
        progress.setInnerRange(int(rows.size()));
        progress.setInnerPosition(0);

        QStandardItem *countryNode = nullptr;
        QStandardItem *indexNode = nullptr;
        QStandardItem *noIndexNode = nullptr;
        QString currentIndex;
        for (const PickerRow &row : rows) {
            progress.setInnerText(row.NomeAzione);
            if (!countryNode) {
                countryNode = checkableNode(country);
                model.appendRow(countryNode);
            }
            QStandardItem *parent = nullptr;
            if (row.NomePadre.isEmpty()) {
                // such rows come first; their node goes last, after the named indices
                if (!noIndexNode)
                    noIndexNode = checkableNode(Str(244));
                parent = noIndexNode;
            } else {
                if (!indexNode || row.NomePadre != currentIndex) {
                    indexNode = checkableNode(row.NomePadre);
                    countryNode->appendRow(indexNode);
                    currentIndex = row.NomePadre;
                }
                parent = indexNode;
            }
            QStandardItem *stockNode = checkableNode(row.NomeAzione);
            stockNode->setData(row.id, StockIdRole);
            parent->appendRow(stockNode);
            if (held.contains(followKey(country, row.id))) {
                stockNode->setData(true, HeldRole);
                stockNode->setFlags(stockNode->flags() & ~Qt::ItemIsUserCheckable);
                stockNode->setToolTip(Str(268));
            }
            if (followed.contains(followKey(country, row.id))) {
                stockNode->setCheckState(Qt::Checked);
                updateParents(stockNode);
            }
            progress.stepInner();
        }
        if (noIndexNode) {
            countryNode->appendRow(noIndexNode);
            updateParents(noIndexNode); // it was ticked on its own while it stood apart
        }
        progress.stepOuter();
    }
}

void ETVAzioniItemChecked(QStandardItem *node)
{
    if (isHeld(node))
        node->setCheckState(Qt::Checked);
    updateChildren(node);
    updateParents(node);
}

QList<TSelez> CollectSelection(const QStandardItemModel &model)
{
    QList<TSelez> selection;
    collect(model.invisibleRootItem(), selection);
    return selection;
}
