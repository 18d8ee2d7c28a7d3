#pragma once

#include "DMQuotazioni.h"

#include <QLocale>
#include <QStringList>

// What the add dialog's OK found: the messages of the failed checks in their order, the first
// edit that holds no number, and the row to store when every check passed.
struct NewQuoteChecks
{
    QStringList messages;
    int badField = -1; // 0 high, 1 low, 2 open, 3 close, 4 volume
    std::optional<QuoteRow> row;
};

// The five texts in the order high, low, open, close, volume, read in the user's format; the
// day may not be later than today nor one the quote file already holds (dayStored).
NewQuoteChecks CheckNewQuote(const QStringList &texts, const QDate &day, const QDate &today,
    const std::function<bool(const QDate &)> &dayStored, const QLocale &locale = QLocale::system());

// The language entries of the five value fields' labels: high, low, open, close, volume.
inline constexpr int kValueLabels[] = { 8, 9, 10, 11, 12 };

// Why a split cannot be kept, or nothing: -100 % or below would make every earlier price zero
// or negative.
std::optional<QString> SplitRefusal(double split);
