#include "StockTree.h"

#include "ChartScaling.h"
#include "DMArchivio.h"
#include "DMProgetto.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "StoredColor.h"

#include <algorithm>

QString UpperAZ(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return out;
}

namespace {

// byte-wise, as the names are stored: upper-case letters before lower-case ones
bool nameLess(const QString &a, const QString &b)
{
    return a.toUtf8() < b.toUtf8();
}

// stable, so equal names keep the order in which they were appended
template<typename T>
void sortByName(QList<T> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const T &a, const T &b) { return nameLess(a.name, b.name); });
}

QString rrggbb(int stored)
{
    return QStringLiteral("%1%2%3")
        .arg(stored & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((stored >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((stored >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

QList<CountryEntry> BuildStockTree(const TProgetto &progetto, const TArchivio &archivio)
{
    QList<CountryEntry> countries;
    // each country's stocks read once, in one statement, whatever the number of rows
    QHash<QString, std::optional<QHash<int, StockWithIndexRow>>> registry;
    const auto stocksOf = [&](const QString &canonical) -> const std::optional<QHash<int, StockWithIndexRow>> & {
        auto known = registry.find(canonical);
        if (known == registry.end()) {
            try {
                known = registry.insert(canonical, archivio.StocksWithIndex(canonical));
            } catch (const StoreError &e) {
                // a country whose tables cannot be read stays out of the tree; a registry that is
                // in use or damaged would fail every country alike, so such a failure ends the build
                if (e.fileFailed())
                    throw;
                known = registry.insert(canonical, std::nullopt);
            }
        }
        return *known;
    };
    QSqlQuery rows = RunSql(progetto.database(),
                            QStringLiteral("SELECT Nazione, id_Azione, Acquistate FROM Portafoglio "
                                           "ORDER BY Nazione, ID_Azione"));
    while (rows.next()) {
        const auto canonical = CanonicalCountry(rows.value(0).toString());
        if (!canonical)
            continue;
        const auto &stocks = stocksOf(*canonical);
        const int id = rows.value(1).toInt();
        const auto found = stocks ? stocks->constFind(id) : QHash<int, StockWithIndexRow>::const_iterator();
        if (!stocks || found == stocks->constEnd())
            continue;
        // the country as the list spells it, so " italia " and "ITALIA" are one root
        const QString countryName = UpperAZ(found->country);
        auto country = std::find_if(countries.begin(), countries.end(),
            [&](const CountryEntry &c) { return c.name == countryName; });
        if (country == countries.end())
            country = countries.insert(countries.end(), CountryEntry{countryName, {}});
        const QString indexName = UpperAZ(found->index.NomePadre);
        auto index = std::find_if(country->indices.begin(), country->indices.end(),
                                  [&](const IndexEntry &i) { return i.name == indexName; });
        if (index == country->indices.end())
            index = country->indices.insert(country->indices.end(), IndexEntry{indexName, {}});
        index->stocks.append({found->stock.NomeAzione, id, found->stock.Variazione.value_or(0.0),
                              rows.value(2).toBool()});
    }
    sortByName(countries);
    for (CountryEntry &c : countries) {
        sortByName(c.indices);
        for (IndexEntry &i : c.indices)
            sortByName(i.stocks);
    }
    return countries;
}

QColor StockNodeColour(double change, int colAzioniUp, int colAzioniDown)
{
    if (change > 0)
        return ColorFromStored(colAzioniUp);
    if (change < 0)
        return ColorFromStored(colAzioniDown);
    return QColor(0, 0, 255);
}

QString StockNodeCaption(double change, bool held, const QString &name, int colAzioniUp, int colAzioniDown,
                         const QLocale &locale)
{
    const QString colour
        = change > 0 ? rrggbb(colAzioniUp) : change < 0 ? rrggbb(colAzioniDown) : QStringLiteral("0000FF");
    QString caption = QStringLiteral("<FONT color=\"#") + colour + QStringLiteral("\">");
    if (held)
        caption += QStringLiteral("<b>");
    // a name such as "AT&T" must show as written, not as mark-up
    caption += name.toHtmlEscaped() + QStringLiteral("    ");
    if (held)
        caption += QStringLiteral("</b>");
    caption += GeneralNumberText(change, locale);
    caption += QStringLiteral("</FONT>");
    return caption;
}
