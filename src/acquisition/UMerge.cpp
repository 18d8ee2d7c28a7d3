/*
 * Writes downloaded price lines into a stock's quote file and derives from them the day's
 * variation and the holding's alerts. MergeHistory upserts parsed history lines in one transaction
 * with kHistoryUpsert; MergeQuotes does the same for current quotes with kQuoteUpsert, then reads
 * back the two newest closes for Variation and runs EvaluateAlerts after each stored line. Both
 * depend on the unique index on Data so that a day already present is updated in place, and both
 * call ApplySplits when a stored row predates the newest split. Alert strings are gathered into a
 * report appended to DownloadErrorLog.
 */
#include "UMerge.h"

#include "DbTransaction.h"
#include "DownloadErrorLog.h"
#include "PreparedStatement.h"
#include "RegistryStamps.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "ULinguaggi.h"
#include "URecordParser.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Hand-fixed rows keep their prices; the unique index on Data finds the day's row.
const QString kHistoryUpsert = QStringLiteral(
    "INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, Data, Volume) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (Data) DO UPDATE SET id_azione = excluded.id_azione, Nazione = excluded.Nazione, "
    "Massimo = CASE WHEN Imposto THEN Massimo ELSE excluded.Massimo END, "
    "Minimo = CASE WHEN Imposto THEN Minimo ELSE excluded.Minimo END, "
    "Apertura = CASE WHEN Imposto THEN Apertura ELSE excluded.Apertura END, "
    "Chiusura = CASE WHEN Imposto THEN Chiusura ELSE excluded.Chiusura END, "
    "Volume = CASE WHEN Imposto THEN Volume ELSE excluded.Volume END");

// Unlike the history upsert, this one overwrites every price of the day, hand-fixed or not, and
// also sets the time.
const QString kQuoteUpsert = QStringLiteral(
    "INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, Data, Ora, "
    "Volume) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (Data) DO UPDATE SET id_azione = excluded.id_azione, Nazione = excluded.Nazione, "
    "Massimo = excluded.Massimo, Minimo = excluded.Minimo, Apertura = excluded.Apertura, "
    "Chiusura = excluded.Chiusura, Ora = excluded.Ora, Volume = excluded.Volume");

// split-adjusted closes of the latest row and of the one before it (the same when alone)
std::pair<double, double> latestCloses(const QSqlDatabase &db)
{
    QSqlQuery q = RunSql(
        db, QStringLiteral("SELECT Chiusura, Split FROM Valute ORDER BY Data DESC LIMIT 2"));
    // With no rows both closes stay 0, which Variation turns into 0; with one row it is compared
    // with itself, also 0.
    double closes[2] = { 0, 0 };
    int n = 0;
    while (n < 2 && q.next()) {
        QuoteRow r;
        r.Chiusura = DoubleFromSql(q.value(0));
        r.Split = DoubleFromSql(q.value(1));
        // Each close is adjusted through QuoteRow::ChiusuraSplit, so both sides of the variation
        // share the same units.
        closes[n++] = r.ChiusuraSplit();
    }
    return { closes[0], n == 2 ? closes[1] : closes[0] };
}

// split-adjusted, as the closes it is compared with
double highestSince(const QSqlDatabase &db, const QDate &purchase)
{
    // an empty purchase date stands for the earliest day there is
    QSqlQuery q = purchase.isValid()
        ? RunSql(db, QStringLiteral("SELECT Max(Massimo * (1 + IFNULL(Split, 0) / 100.0)) FROM Valute WHERE Data >= ?"),
            { SqlDate(purchase) })
        : RunSql(db, QStringLiteral("SELECT Max(Massimo * (1 + IFNULL(Split, 0) / 100.0)) FROM Valute"));
    // Each high is scaled by 1 + Split/100: a high of 40 on a row with Split 100 counts as 80.
    return q.next() ? DoubleFromSql(q.value(0)) : 0.0;
}

// the newest split's day; invalid when the stock has none
QDate newestSplit(const TQuotazioni &quotes)
{
    // The first entry of Splits() is taken as the newest.
    const QList<SplitRow> splits = quotes.Splits();
    return splits.isEmpty() ? QDate() : splits.first().Data;
}

} // namespace

HistoryMerge MergeHistory(
    TQuotazioni &quotes, int stockId, const QString &country, const QStringList &lines)
{
    HistoryMerge merge;
    DbTransaction transaction(quotes.database());
    PreparedStatement upsert(quotes.database(), kHistoryUpsert);
    // every row is the stock's: bound once for them all
    upsert.bind(1, QVariant(stockId));
    upsert.bind(2, QVariant(country));
    QDate oldest;
    for (const QString &line : lines) {
        const HistoryRecord r = ParseHistoryLine(line);
        // A partial line is counted as skipped and writes nothing; stored counts every upsert, so
        // a repeated day counts twice.
        if (!r.complete()) {
            ++merge.skipped;
            continue;
        }
        upsert.bind(3, r.high);
        upsert.bind(4, r.low);
        upsert.bind(5, r.open);
        upsert.bind(6, r.close);
        upsert.bind(7, r.date);
        upsert.bind(8, r.volume);
        upsert.run();
        ++merge.stored;
        if (!oldest.isValid() || r.date < oldest)
            oldest = r.date;
    }
    // rows stored before a split come unadjusted: the split list's rewrite gives them theirs
    const QDate split = newestSplit(quotes);
    // Only a batch reaching back before the newest split triggers the rewrite; one whose oldest
    // day is on or after the split needs none.
    if (oldest.isValid() && split.isValid() && oldest < split)
        quotes.ApplySplits();
    // Nothing is committed until every line has been written.
    transaction.commit();
    return merge;
}

double Variation(double close, double previousClose)
{
    if (previousClose == 0)
        return 0;
    // Close 105 against 100 gives 5.00; against 0 the early return gives 0 instead of dividing.
    return RoundDecimals(2, (close - previousClose) * 100 / previousClose);
}

QList<int> EvaluateAlerts(const PortafoglioRow &holding, double close,
    const std::function<double()> &highestSincePurchase, const PurchaseUnits &units)
{
    QList<int> alerts;
    const double v = holding.ValutaAcquisto;
    if (holding.Acquistate && v != 0) {
        const double held = units.fromAdjusted(close);
        // Purchase price 50 and a held-units close of 40 give a loss of 20%, raising 51 when
        // MaxPerd is 15; a close of 60 gives -20%, raising 52 when MaxGua is 10.
        const double loss = (v - held) / v * 100;
        if (holding.MaxPerd > 0 && loss > holding.MaxPerd)
            alerts << 51;
        if (holding.MaxGua > 0 && loss < -holding.MaxGua)
            alerts << 52;
        if (holding.Stop > 0) {
            const double highest = units.fromAdjusted(highestSincePurchase());
            // A highest of 80 and a close of 60 give 25% given back, raising 53 when Stop is 20; a
            // highest of 0 gives back nothing.
            const double givenBack = highest == 0 ? 0 : (highest - held) * 100 / highest;
            if (givenBack > holding.Stop)
                alerts << 53;
        }
    }
    // The price bounds use the adjusted close as given and apply to followed stocks as well as
    // held ones.
    if (holding.Massimo > 0 && close >= holding.Massimo)
        alerts << 54;
    if (holding.Minimo > 0 && close <= holding.Minimo)
        alerts << 55;
    return alerts;
}

void MergeQuotes(TQuotazioni &quotes, TArchivio &registry, const StockWithIndexRow &stock,
    const PortafoglioRow &holding, const QStringList &lines, RegistryStamps *stamps)
{
    const QSqlDatabase db = quotes.database();
    // The title line starts and ends with a carriage return so it stands apart from the preceding
    // report text.
    const QString header = QLatin1Char('\r') + stock.stock.NomeAzione + QStringLiteral(" - ")
        + stock.country + QStringLiteral(" - ") + stock.index.NomePadre + QLatin1Char('\r');
    QString report;
    bool headerWritten = false;
    // Stays empty when no line is complete, and then the registry is left untouched.
    std::optional<double> variation;

    DbTransaction transaction(db);
    PreparedStatement upsert(db, kQuoteUpsert);
    const QDate split = newestSplit(quotes);
    for (const QString &line : lines) {
        const QuoteRecord r = ParseQuoteLine(line);
        if (!r.complete())
            continue;
        upsert.run({ stock.stock.id, stock.country, r.high, r.low, r.open, r.price, SqlDate(r.date),
            SqlTime(r.time), r.volume });
        // a late quote of a day before a split needs that split's adjustment, the variation too
        if (split.isValid() && r.date < split)
            quotes.ApplySplits();
        // Read after the upsert and any split rewrite, so the new row and its adjustment are
        // included.
        const auto [close, previous] = latestCloses(db);
        variation = Variation(close, previous);

        // a held stock gets a title line for every quote line, a followed one only once
        if (holding.Acquistate)
            headerWritten = false;
        // A lambda, so the highest-high query runs only when EvaluateAlerts asks for it.
        const auto highest = [&] { return highestSince(db, holding.DataAcquisto); };
        const PurchaseUnits units = holding.Acquistate
            ? PurchaseUnitsOn(quotes, holding.DataAcquisto)
            : PurchaseUnits {};
        for (const int alert : EvaluateAlerts(holding, close, highest, units)) {
            if (!headerWritten) {
                report += header;
                headerWritten = true;
            }
            report += Str(alert) + QLatin1Char('\r');
        }
    }
    transaction.commit();

    // With stamps the variation waits for the download's final write; without, it goes straight
    // into the registry for the stock's country.
    if (variation && stamps)
        stamps->setVariazione(stock.country, stock.stock.id, *variation);
    else if (variation) {
        registry.BindCountry(stock.country);
        registry.SetVariazione(stock.stock.id, *variation);
    }
    DownloadErrorLog() += report;
}
