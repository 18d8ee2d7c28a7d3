#pragma once

#include "CashOverview.h"
#include "DMProgetto.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

// The printed list of operations as data: what each band shows, apart from painting it.

// One operation as its band prints it; an open operation's sale side and gain are masked.
struct ReportBand
{
    QString NomeAzione;
    QString NomeNAzione;
    QString NomeIndice;
    QString DataAcquisto;
    QString ValutaAcquisto;
    QString QuantitaAcquisto;
    QString InvAcquisto;
    QString DataVendita;
    QString ValutaVendita;
    QString QuantitaVendita;
    QString InvVendita;
    QString Guadagno;
    QColor gainColour;
};

struct OperationsReport
{
    OperationStatsTexts title; // the statistics of the closed operations
    QList<ReportBand> bands;
};

// Open operations (no sale date) first, then by sale date, then by purchase date; rows that
// tie keep the order they came in.
QList<OperazioneRow> ReportOrder(QList<OperazioneRow> operations);

// Open while the portfolio still holds the stock the operation bought: a held row whose id_Trans
// is the operation's id.
bool IsOpenOperation(const OperazioneRow &operation, const QList<PortafoglioRow> &portafoglio);

// Below 0 red, above 0 green, anything else (0, a mask, an empty text) black.
QColor GainColour(const QString &printedGain, const QLocale &locale = QLocale::system());

ReportBand MakeReportBand(
    const OperazioneRow &operation, bool open, const QLocale &locale = QLocale::system());

// The statistics of the closed operations and one band per operation, in report order.
OperationsReport BuildOperationsReport(const QList<OperazioneRow> &operations,
    const QList<PortafoglioRow> &portafoglio, const QLocale &locale = QLocale::system());

// The open portfolio's report: its operations and which of them the portfolio still holds.
// Reads only; no row of the main window moves.
OperationsReport ReadOperationsReport(
    const TProgetto &progetto, const QLocale &locale = QLocale::system());

// Sizes of the page and the bands, in millimetres.
namespace ReportPage {
inline constexpr double Width = 190; // A4 portrait less 10 mm on each side
inline constexpr double Height = 277;
inline constexpr double Margin = 10;
inline constexpr double TitleHeight = 65.1;
inline constexpr double BandHeight = 52.1;
} // namespace ReportPage

// Where a detail band prints: its page (from 0) and its top on that page.
struct BandPlace
{
    int page = 0;
    double top = 0;
    bool operator==(const BandPlace &) const = default;
};

// The title takes the top of the first page only; a band that no longer fits starts the next
// page, so none is ever split.
QList<BandPlace> PlaceBands(int count, double pageHeight = ReportPage::Height,
    double titleHeight = ReportPage::TitleHeight, double bandHeight = ReportPage::BandHeight);
