/*
 * Tracks the dialog's copy of a quote row against the row it opened with. type() writes parsed
 * values and fixes the row, setImposto() remembers any fixed state, and refusal() compares both
 * rows to decide whether QuoteValuesRefusal applies.
 */
#include "QuoteEditState.h"

#include "ChartScaling.h"

QuoteEditState::QuoteEditState(const QuoteRow &row)
    : m_original(row)
    , m_row(row)
    , m_wasFixed(row.Imposto)
{ }

bool QuoteEditState::type(int field, const QString &text, const QLocale &locale)
{
    // The row is fixed before the text is read, so a refused text still leaves it fixed.
    setImposto(true);
    const auto value = ReadUserNumber(text, locale);
    if (!value)
        return false;
    double *const fields[]
        = { &m_row.Massimo, &m_row.Minimo, &m_row.Apertura, &m_row.Chiusura, &m_row.Volume };
    *fields[field] = *value;
    return true;
}

void QuoteEditState::setImposto(bool fixed)
{
    m_row.Imposto = fixed;
    // Once true it stays true, so fixing and then releasing counts as releasing a fixed row.
    m_wasFixed = m_wasFixed || fixed;
}

std::optional<ValueRefusal> QuoteEditState::refusal() const
{
    const bool changed = m_row.Massimo != m_original.Massimo || m_row.Minimo != m_original.Minimo
        || m_row.Apertura != m_original.Apertura || m_row.Chiusura != m_original.Chiusura
        || m_row.Volume != m_original.Volume;
    if (!m_row.Imposto && !changed)
        return std::nullopt;
    return QuoteValuesRefusal(m_row);
}
