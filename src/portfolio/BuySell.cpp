#include "BuySell.h"

#include "ChartScaling.h"
#include "DMQuotazioni.h"
#include "ULinguaggi.h"

namespace {

std::optional<int> readInteger(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const int value = locale.toInt(text.trimmed(), &ok);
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
    return { GeneralNumberText(*value, locale), TextColour::Black };
}

} // namespace

PurchaseRecalc RecalcPurchase(const PurchaseTexts &texts, const QLocale &locale)
{
    const auto q = readInteger(texts[PQuantita], locale);
    const auto p = ReadUserNumber(texts[PValuta], locale);
    const auto maxPerd = ReadUserNumber(texts[PMaxPerd], locale);
    const auto maxGua = ReadUserNumber(texts[PMaxGua], locale);
    const bool position = q && p;

    PurchaseRecalc r;
    r.guadagno = blackValue(
        position && maxGua ? std::optional((100 + *maxGua) / 100 * *q * *p) : std::nullopt, locale);
    r.perdita = blackValue(
        position && maxPerd ? std::optional((100 - *maxPerd) / 100 * *q * *p) : std::nullopt,
        locale);
    r.investimento = blackValue(position ? std::optional(double(*q) * *p) : std::nullopt, locale);
    r.bad[PQuantita] = !q;
    r.bad[PValuta] = !p;
    r.bad[PMaxPerd] = !maxPerd;
    r.bad[PMaxGua] = !maxGua;
    r.bad[PStop] = !ReadUserNumber(texts[PStop], locale);
    return r;
}

PurchaseCheck CheckPurchase(const PurchaseTexts &texts, bool disposal, const QLocale &locale)
{
    PurchaseCheck check;
    const auto q = readInteger(texts[PQuantita], locale);
    if (!q) {
        check.badField = PQuantita;
        return check;
    }
    std::array<double, PurchaseFieldCount> numbers {};
    for (int f = PValuta; f < PurchaseFieldCount; ++f) {
        const auto value = ReadUserNumber(texts[f], locale);
        if (!value) {
            check.badField = PurchaseField(f);
            return check;
        }
        numbers[f] = *value;
    }
    // a disposal is the typed quantity with a minus in front
    check.values = PurchaseValues { disposal ? -*q : *q, numbers[PValuta], numbers[PMaxPerd],
        numbers[PMaxGua], numbers[PStop] };
    return check;
}

SaleRecalc RecalcSaleGain(
    const QString &quantita, const QString &valuta, const QString &acquisto, const QLocale &locale)
{
    SaleRecalc r;
    const auto price = ReadUserNumber(valuta, locale);
    r.valutaBad = !price;
    const auto q = readInteger(quantita, locale);
    const auto bought = ReadUserNumber(acquisto, locale);
    if (!price || !q || !bought) {
        r.guadagno = errorValue();
        return r;
    }
    r.gain = *q * (*price - *bought);
    r.guadagno.text = GeneralNumberText(*r.gain, locale);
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
    const auto row = quotes.QuoteOn(day);
    return row ? UserNumberText(row->Chiusura, locale) : QStringLiteral("0");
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
