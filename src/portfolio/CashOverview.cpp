#include "CashOverview.h"

#include "DMArchivio.h"
#include "DMQuotazioni.h"
#include "DbTransaction.h"
#include "ProgramData.h"
#include "SplitUnits.h"
#include "StoreError.h"
#include "URecordParser.h"

#include <algorithm>

namespace {

std::optional<double> roundedRatio(double numerator, int divisor)
{
    if (divisor == 0)
        return std::nullopt;
    return RoundDecimals(2, numerator / divisor);
}

QString shareText(const std::optional<double> &value, const QLocale &locale)
{
    return value ? GeneralNumberText(*value, locale) : QStringLiteral("0");
}

// the registry's name of the stock, the registry bound to its country
std::optional<QString> registryName(TArchivio &archivio, const PortafoglioRow &row)
{
    try {
        archivio.BindCountry(row.Nazione);
        if (const auto stock = archivio.stock(row.id_Azione))
            return stock->NomeAzione;
    } catch (const StoreError &) {
        // a country outside the list or without its table: the cached name stays
    }
    return std::nullopt;
}

} // namespace

std::optional<double> OperationStats::positivePercent() const
{
    return roundedRatio(positives * 100.0, count());
}

std::optional<double> OperationStats::negativePercent() const
{
    const auto positive = positivePercent();
    if (!positive)
        return std::nullopt;
    return 100.0 - *positive;
}

std::optional<double> OperationStats::averageGain() const
{
    return roundedRatio(totalPositive, positives);
}

std::optional<double> OperationStats::averageLoss() const
{
    return roundedRatio(totalNegative, negatives);
}

OperationStats OperationStatistics(const QList<OperazioneRow> &operations)
{
    OperationStats stats;
    for (const OperazioneRow &op : operations) {
        if (!op.DataVendita.isValid())
            continue;
        const double gain = op.Guadagno();
        if (gain >= 0) {
            ++stats.positives;
            stats.totalPositive += gain;
        } else {
            ++stats.negatives;
            stats.totalNegative += gain;
        }
    }
    return stats;
}

OperationStatsTexts OperationStatisticsTexts(const OperationStats &stats, const QLocale &locale)
{
    OperationStatsTexts t;
    t.count = QString::number(stats.count());
    t.positives = QString::number(stats.positives);
    t.negatives = QString::number(stats.negatives);
    t.positivePercent = shareText(stats.positivePercent(), locale);
    t.negativePercent = shareText(stats.negativePercent(), locale);
    // amounts of money in cents; a sum of gains carries binary noise in its last digits
    t.totalPositive = MoneyText(stats.totalPositive, locale);
    t.totalNegative = MoneyText(stats.totalNegative, locale);
    t.averageGain = MoneyText(stats.averageGain().value_or(0), locale);
    t.averageLoss = MoneyText(stats.averageLoss().value_or(0), locale);
    return t;
}

double LastStoredClose(const QString &country, int stockId, const QDate &purchase)
{
    const auto path = ExistingQuoteFilePath(country, stockId);
    if (!path)
        return 0;
    try {
        TQuotazioni quotes;
        quotes.OpenQuoteFile(*path);
        const auto latest = quotes.LatestQuote();
        return latest ? PurchaseUnitsOn(quotes, purchase).fromAdjusted(latest->ChiusuraSplit()) : 0.0;
    } catch (const StoreError &) {
        return 0;
    }
}

HeldStocks RefreshHeldStocks(TProgetto &progetto, TArchivio &archivio)
{
    progetto.RecomputeCashBalances();
    HeldStocks held;
    for (const PortafoglioRow &row : progetto.Portafoglio()) {
        if (row.Acquistate)
            held.rows << row;
    }
    // a row without a purchase day sorts first, as an empty value does in the file
    std::stable_sort(
        held.rows.begin(), held.rows.end(), [](const PortafoglioRow &a, const PortafoglioRow &b) {
            return a.DataAcquisto < b.DataAcquisto;
        });

    const QString bound = archivio.boundCountry();
    for (PortafoglioRow &row : held.rows) {
        if (const auto name = registryName(archivio, row))
            row.NomeAzione = *name;
        row.ValutaAzione = LastStoredClose(row.Nazione, row.id_Azione, row.DataAcquisto);
        held.marketValue += row.Quantita * row.ValutaAzione;
    }
    try {
        if (!bound.isEmpty() && archivio.boundCountry() != bound)
            archivio.BindCountry(bound);
    } catch (const StoreError &) {
        // the main window binds the registry again when its tree is rebuilt
    }

    try {
        DbTransaction transaction(progetto.database());
        for (const PortafoglioRow &row : held.rows)
            progetto.UpdatePortafoglio(row);
        transaction.commit();
    } catch (const StoreError &) {
        // only a cache of what is shown: the window still shows the fresh values
    }
    return held;
}
