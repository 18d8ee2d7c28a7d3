#pragma once

#include <QDate>
#include <QList>

class TQuotazioni;
struct OperazioneRow;

// A position's prices are compared in the share units of its purchase day: a split after the
// purchase changes the prices of the quote history, never the worth or the gain of the shares
// held. A day's units are given by the Split of its quote row (the row on or before the day).

// 1 + split / 100, or 1 where that is no usable factor (not finite, or not above 0)
double SplitFactor(double split);

struct PurchaseUnits
{
    double purchaseFactor = 1; // SplitFactor of the purchase day

    // a split-adjusted price (a close as shown, of any day)
    double fromAdjusted(double adjusted) const { return adjusted / purchaseFactor; }
    // a price stored or typed for a day whose quote row carries daySplit
    double fromDay(double price, double daySplit) const
    {
        return price * SplitFactor(daySplit) / purchaseFactor;
    }
    // a price of the purchase day on the split-adjusted scale of the charts
    double toAdjusted(double price) const { return price * purchaseFactor; }
};

// The units of a purchase on the day, from the open quote file.
PurchaseUnits PurchaseUnitsOn(const TQuotazioni &quotes, const QDate &purchase);

// The operations with every sale price in its purchase day's units, read from the stocks' quote
// files; an operation without a quote file, or a file that cannot be read, keeps its prices.
// Nothing is written.
QList<OperazioneRow> SalesInPurchaseUnits(QList<OperazioneRow> operations);
