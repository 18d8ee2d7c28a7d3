#pragma once

#include "ChartScaling.h" // the number formats of the window

#include "DMProgetto.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class TArchivio;

// The closed operations summed up; a gain of exactly 0 counts as positive.
struct OperationStats
{
    int positives = 0;
    int negatives = 0;
    double totalPositive = 0;
    double totalNegative = 0; // zero or below

    int count() const { return positives + negatives; }
    // to two decimals, halves to the even neighbour; nothing while the divisor is 0
    std::optional<double> positivePercent() const;
    // 100 minus the rounded positive share, so the two always add up to 100
    std::optional<double> negativePercent() const;
    std::optional<double> averageGain() const;
    std::optional<double> averageLoss() const;
};

// The texts shown for the statistics: counts as integers, shares as general decimal text ("0"
// without a divisor), amounts of money in cents with thousands separators (0 without a divisor).
struct OperationStatsTexts
{
    QString count;
    QString positives;
    QString negatives;
    QString positivePercent;
    QString negativePercent;
    QString totalPositive;
    QString totalNegative;
    QString averageGain;
    QString averageLoss;
};

// Open operations (no DataVendita) are left out. The sale prices are taken as given: callers
// pass the operations through SalesInPurchaseUnits.
OperationStats OperationStatistics(const QList<OperazioneRow> &operations);
OperationStatsTexts OperationStatisticsTexts(
    const OperationStats &stats, const QLocale &locale = QLocale::system());

// The current gain of a held row at its cached last price.
inline double GuadagnoPErdita(const PortafoglioRow &row)
{
    return (row.ValutaAzione - row.ValutaAcquisto) * row.Quantita;
}

// The last split-adjusted close in the stock's quote file, in the share units of a purchase on
// the day (as stored for a day without a purchase); 0 when the file is missing, empty or
// unreadable or the country is unknown. Never creates a file.
double LastStoredClose(const QString &country, int stockId, const QDate &purchase = {});

// The held stocks as the cash window shows them, oldest purchase first.
struct HeldStocks
{
    QList<PortafoglioRow> rows;
    double marketValue = 0; // sum of Quantita x ValutaAzione
};

// The balances recomputed, then every held row given the registry's current name (a stock gone
// from the registry keeps its cached one) and its last close, both stored back into Portafoglio
// as the cache of what was last shown. The registry is left bound to the country it was on.
HeldStocks RefreshHeldStocks(TProgetto &progetto, TArchivio &archivio);
