#include "BuySell.h"

#include "ChartScaling.h"
#include "DMQuotazioni.h"
#include "ULinguaggi.h"

#include <cmath>

namespace {

std::optional<int> readInteger(const QString &text, const QLocale &locale)
{
    // as for prices, a group separator is a mistake here
    QLocale strict = locale;
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const int value = strict.toInt(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

ShownValue errorValue()
{
    return { Str(209), TextColour::Red };
}

ShownValue blackValue(const std::optional<double> &value, const QLocale &locale)
{
    if (!value)
        return errorValue();
    return { MoneyText(*value, locale), TextColour::Black };
}

// The typed fields as numbers; a field that does not hold a usable value has none. The quantity
// is a whole number above 0 (the disposal box gives the sign), the price is above 0, and every
// amount computed from them must be finite.
struct PurchaseNumbers
{
    std::optional<int> quantita;
    std::optional<double> valuta, maxPerd, maxGua, stop;
};

std::optional<double> finiteOrNothing(double value)
{
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

PurchaseNumbers readPurchase(const PurchaseTexts &texts, const QLocale &locale)
{
    PurchaseNumbers n;
    n.quantita = readInteger(texts[PQuantita], locale);
    if (n.quantita && *n.quantita <= 0)
        n.quantita.reset();
    n.valuta = ReadUserNumber(texts[PValuta], locale);
    if (n.valuta && !(*n.valuta > 0))
        n.valuta.reset();
    n.maxPerd = ReadUserNumber(texts[PMaxPerd], locale);
    n.maxGua = ReadUserNumber(texts[PMaxGua], locale);
    n.stop = ReadUserNumber(texts[PStop], locale);
    if (n.quantita && n.valuta) {
        const double cost = double(*n.quantita) * *n.valuta;
        if (!std::isfinite(cost))
            n.valuta.reset();
        else {
            if (n.maxPerd && !std::isfinite((100 - *n.maxPerd) / 100 * cost))
                n.maxPerd.reset();
            if (n.maxGua && !std::isfinite((100 + *n.maxGua) / 100 * cost))
                n.maxGua.reset();
        }
    }
    return n;
}

} // namespace

PurchaseRecalc RecalcPurchase(const PurchaseTexts &texts, const QLocale &locale)
{
    const PurchaseNumbers n = readPurchase(texts, locale);
    const auto &q = n.quantita;
    const auto &p = n.valuta;
    const bool position = q && p;

    PurchaseRecalc r;
    r.guadagno = blackValue(position && n.maxGua
            ? finiteOrNothing((100 + *n.maxGua) / 100 * *q * *p)
            : std::nullopt,
        locale);
    r.perdita = blackValue(position && n.maxPerd
            ? finiteOrNothing((100 - *n.maxPerd) / 100 * *q * *p)
            : std::nullopt,
        locale);
    r.investimento = blackValue(position ? std::optional(double(*q) * *p) : std::nullopt, locale);
    r.bad[PQuantita] = !q;
    r.bad[PValuta] = !p;
    r.bad[PMaxPerd] = !n.maxPerd;
    r.bad[PMaxGua] = !n.maxGua;
    r.bad[PStop] = !n.stop;
    return r;
}

PurchaseCheck CheckPurchase(const PurchaseTexts &texts, bool disposal, const QLocale &locale)
{
    PurchaseCheck check;
    const PurchaseNumbers n = readPurchase(texts, locale);
    const std::array<bool, PurchaseFieldCount> present { n.quantita.has_value(),
        n.valuta.has_value(), n.maxPerd.has_value(), n.maxGua.has_value(), n.stop.has_value() };
    for (int f = 0; f < PurchaseFieldCount; ++f) {
        if (!present[f]) {
            check.badField = PurchaseField(f);
            return check;
        }
    }
    // a disposal is the typed quantity with a minus in front
    check.values = PurchaseValues { disposal ? -*n.quantita : *n.quantita, *n.valuta, *n.maxPerd,
        *n.maxGua, *n.stop };
    return check;
}

SaleRecalc RecalcSaleGain(const QString &quantita, const QString &valuta, const QString &acquisto,
    double units, const QLocale &locale)
{
    SaleRecalc r;
    auto price = ReadUserNumber(valuta, locale);
    // nothing is sold for nothing: a price of 0 is what an empty day would give
    if (price && !(*price > 0))
        price.reset();
    const auto q = readInteger(quantita, locale);
    const auto bought = ReadUserNumber(acquisto, locale);
    const double gain = price && q && bought ? *q * (*price * units - *bought) : 0.0;
    r.valutaBad = !price || !std::isfinite(gain) || !std::isfinite(*q * *price * units);
    if (r.valutaBad || !q || !bought) {
        r.guadagno = errorValue();
        return r;
    }
    r.gain = gain;
    r.guadagno.text = MoneyText(*r.gain, locale);
    r.guadagno.colour = *r.gain > 0 ? TextColour::Green
        : *r.gain < 0               ? TextColour::Red
                                    : TextColour::Black;
    return r;
}

QString HeldQuantityText(int quantita, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(quantita);
}

QString PurchasePriceText(const TQuotazioni &quotes, const QDate &day, const QLocale &locale)
{
    auto row = quotes.QuoteOn(day);
    if (!row)
        row = quotes.LatestQuote();
    return row ? UserNumberText(row->Chiusura, locale) : QString();
}

QString SalePriceText(const TQuotazioni &quotes, const QDate &day, const QLocale &locale)
{
    const auto row = quotes.QuoteOnOrBefore(day);
    return row ? UserNumberText(row->Chiusura, locale) : QString();
}

QDate StepSaleDay(const QDate &from, StepDirection direction, const QDate &today,
    const std::optional<QDate> &earliest, const std::function<bool(const QDate &)> &hasQuote)
{
    QDate day = from;
    if (direction == StepDirection::Later) {
        do
            day = day.addDays(1);
        while (day < today && !hasQuote(day));
        return day;
    }
    do
        day = day.addDays(-1);
    while (earliest && day > *earliest && !hasQuote(day));
    return day;
}
