#include "ManualQuotes.h"

#include "ChartScaling.h"
#include "ULinguaggi.h"

#include <algorithm>

std::optional<ValueRefusal> QuoteValuesRefusal(const QuoteRow &row)
{
    const double values[] = { row.Massimo, row.Minimo, row.Apertura, row.Chiusura };
    for (int i = 0; i < 4; ++i) {
        if (!(values[i] > 0))
            return ValueRefusal { i, Str(236) + Str(kValueLabels[i]) };
    }
    if (!(row.Volume >= 0))
        return ValueRefusal { 4, Str(236) + Str(kValueLabels[4]) };
    if (row.Massimo < row.Minimo)
        return ValueRefusal { 0, Str(270) };
    return std::nullopt;
}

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
    QuoteRow row;
    row.Massimo = values[0];
    row.Minimo = values[1];
    row.Apertura = values[2];
    row.Chiusura = values[3];
    row.Volume = values[4];
    if (out.badField < 0) {
        if (const auto refusal = QuoteValuesRefusal(row)) {
            out.messages << refusal->message;
            out.badField = refusal->field;
        }
    }
    if (day > today)
        out.messages << Str(237);
    if (dayStored(day))
        out.messages << Str(235);
    if (!out.messages.isEmpty())
        return out;
    row.Data = day;
    row.Imposto = true;
    out.row = row;
    return out;
}

std::optional<QString> SplitRefusal(double split, const QList<SplitRow> &splits)
{
    if (split <= -100)
        return Str(134);
    QList<SplitRow> byDay = splits;
    std::stable_sort(byDay.begin(), byDay.end(),
        [](const SplitRow &a, const SplitRow &b) { return a.Data < b.Data; });
    QList<double> percents;
    for (const SplitRow &s : byDay)
        percents << s.Split;
    if (!SplitsCompound(percents))
        return Str(269);
    return std::nullopt;
}
