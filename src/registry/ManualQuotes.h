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

// What keeps five values from making a quote row: the field to correct (0 high, 1 low, 2 open,
// 3 close, 4 volume) and the message.
struct ValueRefusal
{
    int field = 0;
    QString message;
};

// Why the row's values cannot be stored, or nothing: every price must be above 0, the volume
// not negative and the high not below the low.
std::optional<ValueRefusal> QuoteValuesRefusal(const QuoteRow &row);

// The five texts in the order high, low, open, close, volume, read in the user's format and
// then held to QuoteValuesRefusal; the day may not be later than today nor one the quote file
// already holds (dayStored).
NewQuoteChecks CheckNewQuote(const QStringList &texts, const QDate &day, const QDate &today,
    const std::function<bool(const QDate &)> &dayStored, const QLocale &locale = QLocale::system());

// The language entries of the five value fields' labels: high, low, open, close, volume.
inline constexpr int kValueLabels[] = { 8, 9, 10, 11, 12 };

// Why a split cannot be kept, or nothing: -100 % or below would make every earlier price zero
// or negative, and the stock's splits as they would be with it (splits, it included) must
// compound into adjustments that can be stored (SplitsCompound).
std::optional<QString> SplitRefusal(double split, const QList<SplitRow> &splits);
