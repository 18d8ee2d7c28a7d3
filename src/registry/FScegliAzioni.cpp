#include "FScegliAzioni.h"

#include "Dialogs.h"
#include "OkCancel.h"
#include "ULinguaggi.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TScegliAzioni::TScegliAzioni(const QStringList &countries, const TArchivio &archivio,
    const QList<PortafoglioRow> &portafoglio, IProgress &progress, QWidget *parent)
    : QDialog(parent)
    , m_model(new QStandardItemModel(this))
    , m_tree(new QTreeView(this))
{
    setWindowTitle(Str(39));
    m_tree->setAccessibleName(Str(39));
    BuildPickerTree(*m_model, countries, archivio, portafoglio, progress);

    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // a double click shows an id here, so it must not also fold the node
    m_tree->setExpandsOnDoubleClick(false);
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_tree->expand(m_model->index(r, 0));
    connect(m_model, &QStandardItemModel::itemChanged, this, &TScegliAzioni::itemChanged);
    connect(m_tree, &QTreeView::doubleClicked, this, &TScegliAzioni::ETVAzioniDblClick);

    auto *buttons = OkCancelButtons(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    resize(420, 560);
}

void TScegliAzioni::itemChanged(QStandardItem *item)
{
    // the rule itself changes other nodes, which must not start it again
    if (m_propagating)
        return;
    m_propagating = true;
    ETVAzioniItemChecked(item);
    m_propagating = false;
}

void TScegliAzioni::ETVAzioniDblClick(const QModelIndex &index)
{
    const int id = index.data(StockIdRole).toInt();
    if (id >= 1)
        ShowMessage(this, QMessageBox::NoIcon, QString::number(id));
}
