#include "ManualQuotes.h"

#include "ChartScaling.h"
#include "ULinguaggi.h"

NewQuoteChecks CheckNewQuote(const QStringList &texts, const QDate &day, const QDate &today,
    const std::function<bool(const QDate &)> &dayStored, const QLocale &locale)
{
    NewQuoteChecks out;
    double values[5] = {};
    for (int i = 0; i < 5; ++i) {
        const auto value = ReadUserNumber(texts.value(i), locale);
        if (!value) {
            out.messages << Str(236) + Str(kValueLabels[i]);
            out.badField = i;
            break;
        }
        values[i] = *value;
    }
    if (day > today)
        out.messages << Str(237);
    if (dayStored(day))
        out.messages << Str(235);
    if (!out.messages.isEmpty())
        return out;
    QuoteRow row;
    row.Massimo = values[0];
    row.Minimo = values[1];
    row.Apertura = values[2];
    row.Chiusura = values[3];
    row.Volume = values[4];
    row.Data = day;
    row.Imposto = true;
    out.row = row;
    return out;
}

std::optional<QString> SplitRefusal(double split)
{
    if (split <= -100)
        return Str(134);
    return std::nullopt;
}
