#include "ElencoAzioni.h"

#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QFont>
#include <QStandardItemModel>

#include <algorithm>

namespace {

struct IndexGroup
{
    QString name;
    QList<ElencoRow> rows;
};

struct CountryGroup
{
    QString name;
    QList<IndexGroup> indices;
};

template <typename Group> Group &groupNamed(QList<Group> &groups, const QString &name)
{
    for (Group &g : groups) {
        if (g.name == name)
            return g;
    }
    groups.append(Group { name, {} });
    return groups.last();
}

template <typename Group> void sortByName(QList<Group> &groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
}

QList<QStandardItem *> groupRow(const QString &caption)
{
    auto *item = new QStandardItem(caption);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    item->setEditable(false);
    auto *rest = new QStandardItem;
    rest->setEditable(false);
    return { item, rest };
}

QList<QStandardItem *> stockRow(const ElencoRow &row)
{
    auto *name = new QStandardItem(row.NomeAzione);
    auto *code = new QStandardItem(row.NomeDown);
    for (QStandardItem *item : { name, code }) {
        item->setEditable(false);
        item->setData(row.id, ElencoIdRole);
        item->setData(row.Nazione, ElencoCountryRole);
    }
    name->setData(row.NomePadre, ElencoIndexRole);
    return { name, code };
}

// the first index of that name, without regard to case
std::optional<int> indexNamed(const TArchivio &archivio, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt; // no index chosen
    for (const IndexRow &index : archivio.AzionePadre()) {
        if (QString::compare(index.NomePadre, name, Qt::CaseInsensitive) == 0)
            return index.id;
    }
    return std::nullopt;
}

} // namespace

QList<ElencoRow> QElencoAzioni(const TArchivio &archivio)
{
    QStringList parts;
    QVariantList countries;
    for (const QString &c : CountryList()) {
        parts << QStringLiteral(
            "SELECT %1.id, %1.NomeAzione, %1.NomeDown, %1Padre.NomePadre, ? AS Nazione "
            "FROM %1 LEFT JOIN %1Padre ON (%1.Id_Padre = %1Padre.Id)")
                     .arg(c);
        countries << c;
    }
    QSqlQuery q = RunSql(archivio.database(),
        parts.join(QStringLiteral(" UNION ALL "))
            + QStringLiteral(" ORDER BY NomeAzione, NomePadre"),
        countries);
    QList<ElencoRow> rows;
    while (q.next())
        rows << ElencoRow { q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString() };
    return rows;
}

void FillElencoModel(QStandardItemModel &model, const QList<ElencoRow> &rows)
{
    model.removeRows(0, model.rowCount());
    QList<CountryGroup> countries;
    for (const ElencoRow &row : rows)
        groupNamed(groupNamed(countries, row.Nazione).indices, row.NomePadre).rows << row;
    sortByName(countries);
    for (CountryGroup &country : countries) {
        sortByName(country.indices);
        const QList<QStandardItem *> countryRow
            = groupRow(Str(240) + QStringLiteral(": ") + country.name);
        model.appendRow(countryRow);
        for (const IndexGroup &index : country.indices) {
            const QString name = index.name.isEmpty() ? Str(244) : index.name;
            const QList<QStandardItem *> indexRow
                = groupRow(Str(239) + QStringLiteral(": ") + name);
            countryRow.first()->appendRow(indexRow);
            for (const ElencoRow &row : index.rows)
                indexRow.first()->appendRow(stockRow(row));
        }
    }
}

QModelIndex FindElencoRow(const QStandardItemModel &model, int id, const QString &country)
{
    for (int c = 0; c < model.rowCount(); ++c) {
        const QStandardItem *countryItem = model.item(c);
        for (int i = 0; i < countryItem->rowCount(); ++i) {
            const QStandardItem *indexItem = countryItem->child(i);
            for (int s = 0; s < indexItem->rowCount(); ++s) {
                const QStandardItem *stock = indexItem->child(s);
                if (stock->data(ElencoIdRole).toInt() == id
                    && QString::compare(
                           stock->data(ElencoCountryRole).toString(), country, Qt::CaseInsensitive)
                        == 0)
                    return stock->index();
            }
        }
    }
    return {};
}

std::optional<ElencoRow> ElencoRowAt(const QModelIndex &index)
{
    const QModelIndex first = index.siblingAtColumn(0);
    if (!first.isValid() || first.data(ElencoIdRole).isNull())
        return std::nullopt;
    return ElencoRow { first.data(ElencoIdRole).toInt(), first.data().toString(),
        index.siblingAtColumn(1).data().toString(), first.data(ElencoIndexRole).toString(),
        first.data(ElencoCountryRole).toString() };
}

std::optional<StockRow> PositionOn(TArchivio &archivio, const ElencoRow &row)
{
    archivio.BindCountry(row.Nazione);
    return archivio.stock(row.id);
}

int AppendStockDetails(TArchivio &archivio, const StockDetails &details)
{
    archivio.BindCountry(details.country);
    StockRow stock;
    stock.NomeAzione = details.name;
    stock.NomeDown = details.code;
    stock.TipoDown = 0;
    stock.id_padre = indexNamed(archivio, details.indexName).value_or(0);
    return archivio.AppendStock(stock);
}

void UpdateStockDetails(TArchivio &archivio, int id, const StockDetails &details)
{
    archivio.BindCountry(details.country);
    auto stock = archivio.stock(id);
    if (!stock)
        throw StoreError(
            QStringLiteral("%1: %2 %3 - %4").arg(ArchivioPath(), details.country).arg(id).arg(Str(251)));
    stock->NomeAzione = details.name;
    stock->NomeDown = details.code;
    if (const auto index = indexNamed(archivio, details.indexName))
        stock->id_padre = *index;
    archivio.UpdateStock(*stock);
}

std::optional<int> DeleteStockRow(TArchivio &archivio, const ElencoRow &row)
{
    if (!PositionOn(archivio, row))
        return std::nullopt;
    const QList<StockRow> rows = archivio.Azione();
    const auto at
        = std::find_if(rows.begin(), rows.end(), [&](const StockRow &r) { return r.id == row.id; });
    archivio.DeleteStock(row.id);
    if (at + 1 != rows.end())
        return (at + 1)->id;
    if (at != rows.begin())
        return (at - 1)->id;
    return std::nullopt;
}

DetailsField InvalidDetailsField(const QString &name, const QString &code)
{
    if (name.trimmed().isEmpty())
        return DetailsField::Name;
    if (code.trimmed().isEmpty())
        return DetailsField::Code;
    return DetailsField::None;
}
