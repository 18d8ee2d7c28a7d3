#include "QuoteTableModel.h"

#include <cmath>

void QuoteTableModel::setRows(QList<QuoteRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void QuoteTableModel::setHeaders(const QStringList &headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int QuoteTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int QuoteTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString QuoteTableModel::priceText(double value, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(std::round(value * 10000.0) / 10000.0, 'f', 4);
    const QString point = plain.decimalPoint();
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(point))
        text.chop(point.size());
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

QVariant QuoteTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QuoteRow &r = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == Data ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const QLocale locale;
    switch (index.column()) {
    case Data:
        return locale.toString(r.Data, QLocale::ShortFormat);
    case MassimoSplit:
        return priceText(r.MassimoSplit(), locale);
    case MinimoSplit:
        return priceText(r.MinimoSplit(), locale);
    case AperturaSplit:
        return priceText(r.AperturaSplit(), locale);
    case ChiusuraSplit:
        return priceText(r.ChiusuraSplit(), locale);
    case Volume:
        return locale.toString(r.Volume, 'f', 0);
    case Id:
        return r.id;
    case IdAzione:
        return r.id_azione;
    case Nazione:
        return r.Nazione;
    case Ora:
        return r.Ora.isValid() ? locale.toString(r.Ora, QLocale::ShortFormat) : QString();
    }
    return {};
}

QVariant QuoteTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
