#pragma once

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

class TArchivio;
class TProgetto;

// The portfolio's stocks as the tree shows them: country, index, stock.
struct StockEntry
{
    QString name;
    int id = 0;
    double change = 0;
    bool held = false;
};

struct IndexEntry
{
    QString name; // upper-cased
    QList<StockEntry> stocks;
};

struct CountryEntry
{
    QString name; // upper-cased
    QList<IndexEntry> indices;
};

// Only the letters a to z change.
QString UpperAZ(const QString &text);

// Groups the portfolio's rows by country and index, leaving out rows whose stock or index is
// missing (and the rows of a country whose tables cannot be read), each level in byte-wise ascending order of its
// names, equal names in the order they came. A registry in use by another program or damaged
// ends the build: StoreError.
QList<CountryEntry> BuildStockTree(const TProgetto &progetto, const TArchivio &archivio);

// The colour of a stock leaf's caption: up, down, or blue when unchanged.
QColor StockNodeColour(double change, int colAzioniUp, int colAzioniDown);

// The marked-up caption of a stock leaf: its change coloured, bold when held.
QString StockNodeCaption(double change, bool held, const QString &name, int colAzioniUp,
                         int colAzioniDown, const QLocale &locale = QLocale::system());
