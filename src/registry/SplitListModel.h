#pragma once

#include "DMQuotazioni.h"

#include <QAbstractTableModel>

// The stock's splits for the split list, newest first. One row at a time is being edited or
// inserted; it is written when saved (or when the list leaves it) and dropped when cancelled.
// Store failures are raised as StoreError.
class SplitListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Data, Split, ColumnCount };

    explicit SplitListModel(TQuotazioni &quotes, QObject *parent = nullptr);

    const QList<SplitRow> &rows() const { return m_rows; }
    // the row being edited or inserted, -1 for none
    int pendingRow() const { return m_pending; }
    bool editing() const { return m_pending >= 0; }
    // why the last setData refused its value
    QString refusal() const { return m_refusal; }

    // a new row dated today with no change, ready for editing; returns its row
    int AAggiungiSplit();
    // drops the pending changes, or deletes the row when none are pending
    void ACancellaSplit(int row);
    // writes the pending row
    void ASalva();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // a split may be given as a number or as text in the user's format
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void editingChanged();

private:
    void sortNewestFirst();

    TQuotazioni &m_quotes;
    QList<SplitRow> m_rows;
    int m_pending = -1;
    SplitRow m_original; // the pending row as stored, id 0 for an inserted one
    QString m_refusal;
};
