#pragma once

#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "SplitUnits.h"

#include <QList>
#include <QString>
#include <QStringList>

class RegistryStamps;

#include <functional>

// What a history merge made of its lines.
struct HistoryMerge
{
    int stored = 0; // lines written, a day given twice counted twice
    int skipped = 0; // lines read only in part
};

// Stores the lines of a history download in the open quote file: one row per day, found by
// its date; rows fixed by hand (Imposto) keep their prices and volume. A line read only in
// part is skipped whole. One transaction; a database error is raised as StoreError.
HistoryMerge MergeHistory(
    TQuotazioni &quotes, int stockId, const QString &country, const QStringList &lines);

// Stores the lines of a current-quote download in the open quote file, overwriting the day's
// row whatever Imposto says, writes the stock's Variazione into the registry (into stamps when
// given, which the download writes at its end) and appends the holding's alert block to
// DownloadErrorLog. A line that is read only in part or whose date
// cannot be read is skipped. One transaction for the quotes; StoreError on a database error.
void MergeQuotes(TQuotazioni &quotes, TArchivio &registry, const StockWithIndexRow &stock,
    const PortafoglioRow &holding, const QStringList &lines, RegistryStamps *stamps = nullptr);

// The alert strings (51 to 55, in that order) that a split-adjusted close C raises for a
// holding. highestSincePurchase gives the highest split-adjusted high since the purchase, 0 when
// there is none; it is asked only for a held row with a purchase price and a trailing stop.
// The loss, gain and trailing stop compare the prices in the purchase day's share units.
QList<int> EvaluateAlerts(const PortafoglioRow &holding, double close,
    const std::function<double()> &highestSincePurchase, const PurchaseUnits &units = {});

// The day-on-day change in percent, two decimals; 0 against a previous close of 0.
double Variation(double close, double previousClose);
