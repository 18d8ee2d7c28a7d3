#include "HeldStocksModel.h"

#include "CashOverview.h"
#include "ULinguaggi.h"

#include <QColor>
#include <QFont>

#include <numeric>

HeldStocksModel::HeldStocksModel(const QLocale &locale, QObject *parent)
    : QAbstractTableModel(parent)
    , m_locale(locale)
{ }

void HeldStocksModel::setRows(const QList<PortafoglioRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

double HeldStocksModel::gainSum() const
{
    return std::accumulate(m_rows.begin(), m_rows.end(), 0.0,
        [](double sum, const PortafoglioRow &r) { return sum + GuadagnoPErdita(r); });
}

int HeldStocksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HeldStocksModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QColor HeldStocksModel::gainColor(double gain)
{
    return gain >= 0 ? QColor(0, 128, 0) : QColor(255, 0, 0);
}

QString HeldStocksModel::text(const PortafoglioRow &r, int column) const
{
    switch (column) {
    case DataAcquisto:
        return r.DataAcquisto.toString(QStringLiteral("dd/MM/yyyy"));
    case Nazione:
        return r.Nazione;
    case NomeAzione:
        return r.NomeAzione;
    case Quantita:
        return QString::number(r.Quantita);
    // prices keep their decimals, a price divided back to the purchase's units none of its noise
    case ValutaAcquisto:
        return PriceText(r.ValutaAcquisto, m_locale);
    case ValutaAzione:
        return PriceText(r.ValutaAzione, m_locale);
    case GuadagnoPerdita:
        return MoneyText(GuadagnoPErdita(r), m_locale);
    }
    return {};
}

QVariant HeldStocksModel::sortValue(const PortafoglioRow &r, int column) const
{
    switch (column) {
    case DataAcquisto:
        return r.DataAcquisto;
    case Quantita:
        return r.Quantita;
    case ValutaAcquisto:
        return r.ValutaAcquisto;
    case ValutaAzione:
        return r.ValutaAzione;
    case GuadagnoPerdita:
        return GuadagnoPErdita(r);
    }
    return text(r, column);
}

QVariant HeldStocksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PortafoglioRow &r = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(r, column);
    case SortRole:
        return sortValue(r, column);
    case GainRole:
        return GuadagnoPErdita(r);
    case Qt::ForegroundRole:
        return gainColor(GuadagnoPErdita(r));
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::FontRole:
        if (column == NomeAzione || column == GuadagnoPerdita) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column >= Quantita)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

QVariant HeldStocksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const int captions[ColumnCount] = { 82, 221, 191, 141, 151, 16, 158 };
    return section >= 0 && section < ColumnCount ? Str(captions[section]) : QVariant();
}
