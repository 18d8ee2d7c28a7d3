#pragma once

#include "DMQuotazioni.h"

#include <QAbstractTableModel>

// The quote rows of the period for the grid: the visible columns first, then the hidden ones.
class QuoteTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Data, MassimoSplit, MinimoSplit, AperturaSplit, ChiusuraSplit, Volume, Id, IdAzione, Nazione, Ora, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<QuoteRow> rows);
    const QList<QuoteRow> &rows() const { return m_rows; }
    void setHeaders(const QStringList &headers);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "#0.####": at most four decimals, no trailing zeros, the user's separator
    static QString priceText(double value, const QLocale &locale = QLocale::system());

private:
    QList<QuoteRow> m_rows;
    QStringList m_headers;
};
