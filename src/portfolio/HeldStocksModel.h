#pragma once

#include "DMProgetto.h"

#include <QAbstractTableModel>
#include <QLocale>

// The held stocks for the cash window's grid: read-only, each row coloured by its gain.
class HeldStocksModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        DataAcquisto,
        Nazione,
        NomeAzione,
        Quantita,
        ValutaAcquisto,
        ValutaAzione,
        GuadagnoPerdita,
        ColumnCount
    };
    // the value a column sorts by
    static constexpr int SortRole = Qt::UserRole;
    // the row's gain, whatever the column
    static constexpr int GainRole = Qt::UserRole + 1;

    explicit HeldStocksModel(const QLocale &locale = QLocale::system(), QObject *parent = nullptr);

    void setRows(const QList<PortafoglioRow> &rows);
    const QList<PortafoglioRow> &rows() const { return m_rows; }
    double gainSum() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // zero or above green, below zero red
    static QColor gainColor(double gain);

private:
    QString text(const PortafoglioRow &row, int column) const;
    QVariant sortValue(const PortafoglioRow &row, int column) const;

    QLocale m_locale;
    QList<PortafoglioRow> m_rows;
};
