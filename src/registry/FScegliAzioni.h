#pragma once

#include "PickerTree.h"

#include <QDialog>

class IProgress;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class TArchivio;

// The stock picker: the stocks of the chosen countries by index, each with a check box,
// those the portfolio follows ticked. Building the tree shows the progress window.
class TScegliAzioni : public QDialog
{
    Q_OBJECT
public:
    // throws StoreError when a country's stocks cannot be read
    TScegliAzioni(const QStringList &countries, const TArchivio &archivio,
        const QList<PortafoglioRow> &portafoglio, IProgress &progress, QWidget *parent = nullptr);

    QStandardItemModel *model() const { return m_model; }
    QTreeView *ETVAzioni() const { return m_tree; }

    // shows the id of a stock node; other nodes show nothing
    void ETVAzioniDblClick(const QModelIndex &index);

private:
    void itemChanged(QStandardItem *item);

    QStandardItemModel *m_model;
    QTreeView *m_tree;
    bool m_propagating = false;
};
