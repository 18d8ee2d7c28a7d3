#include "OperationsReport.h"

#include "ChartScaling.h"
#include "SplitUnits.h"

#include <algorithm>
#include <tuple>

namespace {

const QString kDateMask = QStringLiteral("__/__/____");
const QString kValueMask = QStringLiteral("_________");

QString dateText(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QList<OperazioneRow> ReportOrder(QList<OperazioneRow> operations)
{
    // an empty date is less than every real one, as a missing value sorts first in the store
    std::stable_sort(
        operations.begin(), operations.end(), [](const OperazioneRow &a, const OperazioneRow &b) {
            return std::tie(a.DataVendita, a.DataAcquisto)
                < std::tie(b.DataVendita, b.DataAcquisto);
        });
    return operations;
}

bool IsOpenOperation(const OperazioneRow &operation, const QList<PortafoglioRow> &portafoglio)
{
    return std::any_of(portafoglio.cbegin(), portafoglio.cend(),
        [&](const PortafoglioRow &row) { return row.id_Trans == operation.id && row.Acquistate; });
}

QColor GainColour(const QString &printedGain, const QLocale &locale)
{
    // the printed amount carries thousands separators
    bool ok = false;
    const double value = locale.toDouble(printedGain.trimmed(), &ok);
    const std::optional<double> gain = ok ? std::optional(value) : std::nullopt;
    if (gain && *gain < 0)
        return Qt::red;
    if (gain && *gain > 0)
        return Qt::darkGreen; // green that reads on white paper
    return Qt::black;
}

ReportBand MakeReportBand(const OperazioneRow &operation, bool open, const QLocale &locale)
{
    ReportBand band;
    band.NomeAzione = operation.NomeAzione;
    band.NomeNAzione = operation.NomeNAzione;
    band.NomeIndice = operation.NomeIndice;
    band.DataAcquisto = dateText(operation.DataAcquisto);
    band.ValutaAcquisto = PriceText(operation.ValutaAcquisto, locale);
    band.QuantitaAcquisto = GeneralNumberText(operation.Quantita, locale);
    band.InvAcquisto = MoneyText(operation.InvAcquisto(), locale);
    if (open) {
        band.DataVendita = kDateMask;
        band.ValutaVendita = kValueMask;
        band.QuantitaVendita = kValueMask;
        band.InvVendita = kValueMask;
        band.Guadagno = kValueMask;
    } else {
        band.DataVendita = dateText(operation.DataVendita);
        band.ValutaVendita = PriceText(operation.ValutaVendita, locale);
        band.QuantitaVendita = GeneralNumberText(operation.Quantita, locale);
        band.InvVendita = MoneyText(operation.InvVendita(), locale);
        band.Guadagno = MoneyText(operation.Guadagno(), locale);
    }
    band.gainColour = GainColour(band.Guadagno, locale);
    return band;
}

OperationsReport BuildOperationsReport(const QList<OperazioneRow> &operations,
    const QList<PortafoglioRow> &portafoglio, const QLocale &locale)
{
    OperationsReport report;
    report.title = OperationStatisticsTexts(OperationStatistics(operations), locale);
    for (const OperazioneRow &operation : ReportOrder(operations))
        report.bands << MakeReportBand(operation, IsOpenOperation(operation, portafoglio), locale);
    return report;
}

OperationsReport ReadOperationsReport(const TProgetto &progetto, const QLocale &locale)
{
    // a sale after a split shows in the share units of its purchase, as its gain counts it
    return BuildOperationsReport(
        SalesInPurchaseUnits(progetto.Operazioni()), progetto.Portafoglio(), locale);
}

QList<BandPlace> PlaceBands(int count, double pageHeight, double titleHeight, double bandHeight)
{
    // sums of tenths of a millimetre are not exact in binary
    constexpr double slack = 1e-6;
    QList<BandPlace> places;
    BandPlace next { 0, titleHeight };
    for (int i = 0; i < count; ++i) {
        if (next.top > 0 && next.top + bandHeight > pageHeight + slack)
            next = { next.page + 1, 0 };
        places << next;
        next.top += bandHeight;
    }
    return places;
}
