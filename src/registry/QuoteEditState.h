#pragma once

#include "DMQuotazioni.h"
#include "ManualQuotes.h"

#include <QLocale>

// The row the edit dialog works on. Typing a value fixes the row; a row that was fixed when the
// dialog opened, or became fixed while it was open, and is released at the end makes the
// stock's whole history download again, so the service's values come back.
class QuoteEditState
{
public:
    explicit QuoteEditState(const QuoteRow &row);

    const QuoteRow &row() const { return m_row; }
    // a value typed in field 0 high, 1 low, 2 open, 3 close, 4 volume; the row becomes fixed.
    // False for a text that is no number: the row keeps its value.
    bool type(int field, const QString &text, const QLocale &locale = QLocale::system());
    // the fixed-by-hand box
    void setImposto(bool fixed);
    bool releasesFixedRow() const { return m_wasFixed && !m_row.Imposto; }
    // Why OK may not store the row (QuoteValuesRefusal), or nothing. Held to it: a row fixed
    // by hand and values the user changed. A row left to the service, values untouched, is not:
    // its release must stay possible, and the next download replaces it.
    std::optional<ValueRefusal> refusal() const;

private:
    QuoteRow m_original;
    QuoteRow m_row;
    bool m_wasFixed;
};
