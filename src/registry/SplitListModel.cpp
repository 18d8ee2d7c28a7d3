/*
 * Serves the split list as a two-column table of date and split, read once from the quote store
 * into m_rows. Changes stay in m_rows until ASalva writes the one pending row through SaveSplit.
 * ACancellaSplit either restores that row from m_original or deletes a stored row. setData checks
 * each change against the whole list as it would become, and saves the row being left before
 * another becomes pending. editingChanged fires whenever a pending row starts or ends.
 */
#include "SplitListModel.h"

#include "ChartScaling.h"
#include "ManualQuotes.h"
#include "ULinguaggi.h"

#include <algorithm>

SplitListModel::SplitListModel(TQuotazioni &quotes, QObject *parent)
    : QAbstractTableModel(parent)
    , m_quotes(quotes)
    , m_rows(quotes.Splits())
{ }

int SplitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SplitListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SplitListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SplitRow &r = m_rows.at(index.row());
    // The edit role gives the editor the date as a QDate and the split as text in the user's
    // number format.
    if (role == Qt::EditRole)
        return index.column() == Data ? QVariant(r.Data) : QVariant(UserNumberText(r.Split));
    if (role == Qt::DisplayRole)
        return index.column() == Data
            ? QVariant(QLocale::system().toString(r.Data, QLocale::ShortFormat))
            : QVariant(UserNumberText(r.Split));
    if (role == Qt::TextAlignmentRole && index.column() == Split)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SplitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return Str(section == Data ? 186 : 187);
}

Qt::ItemFlags SplitListModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool SplitListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Cleared first, so an earlier refusal never outlives a later call. An invalid date fails with
    // no refusal text.
    m_refusal.clear();
    SplitRow changed = m_rows.at(index.row());
    if (index.column() == Data) {
        const QDate day = value.toDate();
        if (!day.isValid())
            return false;
        changed.Data = day;
    } else {
        // A string is read in the user's number format; any other variant is taken as a double.
        const auto split = value.typeId() == QMetaType::QString
            ? ReadUserNumber(value.toString())
            : std::optional<double>(value.toDouble());
        if (!split) {
            m_refusal = Str(236) + Str(187);
            return false;
        }
        changed.Split = *split;
    }
    // a new day can change which splits compound, so both columns are checked
    QList<SplitRow> wouldBe = m_rows;
    wouldBe[index.row()] = changed;
    // Nothing is stored or marked pending when the would-be list is refused.
    if (const auto refusal = SplitRefusal(changed.Split, wouldBe)) {
        m_refusal = *refusal;
        return false;
    }
    int row = index.row();
    if (m_pending != row) {
        // one row pending at a time: the one being left is written first, which may move rows
        if (editing()) {
            ASalva();
            row = int(std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const SplitRow &r) {
                return r.id == changed.id;
            }) - m_rows.cbegin());
        }
        m_pending = row;
        // Kept as it was before this first change, so ACancellaSplit can restore it.
        m_original = m_rows.at(row);
        emit editingChanged();
    }
    m_rows[row] = changed;
    emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    return true;
}

int SplitListModel::AAggiungiSplit()
{
    // Only one row may be pending, so a second add returns the row already pending.
    if (editing())
        return m_pending;
    beginInsertRows({}, 0, 0);
    // The new row goes on top; its id 0 is what marks it as not yet stored.
    m_rows.prepend(SplitRow { 0, QDate::currentDate(), 0 });
    endInsertRows();
    m_pending = 0;
    m_original = m_rows.first();
    emit editingChanged();
    return 0;
}

void SplitListModel::ACancellaSplit(int row)
{
    // While a row is pending, the argument is ignored and only that row's changes are dropped.
    if (editing()) {
        const int pending = m_pending;
        // Cleared before the row signals fire, so views already see no edit in progress.
        m_pending = -1;
        if (m_original.id == 0) {
            beginRemoveRows({}, pending, pending);
            m_rows.removeAt(pending);
            endRemoveRows();
        } else {
            m_rows[pending] = m_original;
            emit dataChanged(index(pending, 0), index(pending, ColumnCount - 1));
        }
        emit editingChanged();
        return;
    }
    if (row < 0 || row >= m_rows.size())
        return;
    // Deleted from the store before the list, so a StoreError leaves the row shown.
    m_quotes.DeleteSplit(m_rows.at(row).id);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void SplitListModel::ASalva()
{
    if (!editing())
        return;
    SplitRow &row = m_rows[m_pending];
    // The id SaveSplit returns replaces the row's own, which gives an inserted row its stored id.
    // A StoreError here leaves the row pending.
    row.id = m_quotes.SaveSplit(row);
    m_pending = -1;
    sortNewestFirst();
    emit editingChanged();
}

void SplitListModel::sortNewestFirst()
{
    beginResetModel();
    // Later dates come first; on the same day the higher id comes first, so ids 5 and 9 on one day
    // list 9 above 5.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const SplitRow &a, const SplitRow &b) {
        return a.Data != b.Data ? a.Data > b.Data : a.id > b.id;
    });
    endResetModel();
}
