#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class TQuotazioni;

// The arithmetic of the buy and sell dialogs on the texts the user typed, apart from any widget.

enum class TextColour { Black, Green, Red };

// A computed value as a read-only label shows it: the number, or the error text in red.
struct ShownValue
{
    QString text;
    TextColour colour = TextColour::Black;
    bool operator==(const ShownValue &) const = default;
};

// The typed fields of the purchase dialog, in the order the OK button checks them.
enum PurchaseField { PQuantita, PValuta, PMaxPerd, PMaxGua, PStop, PurchaseFieldCount };
using PurchaseTexts = std::array<QString, PurchaseFieldCount>;

struct PurchaseRecalc
{
    ShownValue investimento; // q x p
    ShownValue perdita; // the position at the maximum loss
    ShownValue guadagno; // the position at the maximum gain
    std::array<bool, PurchaseFieldCount> bad {}; // fields (and their labels) drawn red
};

PurchaseRecalc RecalcPurchase(
    const PurchaseTexts &texts, const QLocale &locale = QLocale::system());

// What an accepted purchase stores; the quantity carries the disposal sign.
struct PurchaseValues
{
    int quantita = 0;
    double valuta = 0;
    double maxPerd = 0;
    double maxGua = 0;
    double stop = 0;
};

// The values of the dialog, or the first field in checking order that does not parse.
struct PurchaseCheck
{
    std::optional<PurchaseValues> values;
    std::optional<PurchaseField> badField;
};
PurchaseCheck CheckPurchase(
    const PurchaseTexts &texts, bool disposal, const QLocale &locale = QLocale::system());

struct SaleRecalc
{
    bool valutaBad = false;
    ShownValue guadagno;
    std::optional<double> gain; // nothing when a value does not parse
};

// quantita and acquisto are the texts the dialog shows for the holding; units turns the typed
// price of the sale day into the purchase day's share units (PurchaseUnits::fromDay). A price
// that is not above 0, or a gain or proceeds that are not finite, mark the price bad.
SaleRecalc RecalcSaleGain(const QString &quantita, const QString &valuta, const QString &acquisto,
    double units = 1.0, const QLocale &locale = QLocale::system());

// The texts the sale dialog shows for the holding: quantity and purchase price.
QString HeldQuantityText(int quantita, const QLocale &locale = QLocale::system());

// The price proposed for the day: the day's close as stored (not split-adjusted); for a
// purchase the latest row's close when the day has none, for a sale the close of the nearest
// earlier day. Empty when there is no such row.
QString PurchasePriceText(
    const TQuotazioni &quotes, const QDate &day, const QLocale &locale = QLocale::system());
QString SalePriceText(
    const TQuotazioni &quotes, const QDate &day, const QLocale &locale = QLocale::system());

// One click of the sale day's arrows: day by day until a day with a quote. Later stops at today
// at the latest; earlier stops at the earliest stored day at the latest (after one day when
// nothing is stored), so the walk always ends.
enum class StepDirection { Later, Earlier };
QDate StepSaleDay(const QDate &from, StepDirection direction, const QDate &today,
    const std::optional<QDate> &earliest, const std::function<bool(const QDate &)> &hasQuote);
