#pragma once

#include "DMQuotazioni.h"

#include <QTemporaryDir>

#include <functional>

// A program root of its own with one stock's quote file of many days from 1966 on: high and low
// one above and below the day's price, open at it, close half above; the older half of the rows
// carries a split of -50 %.
struct LongQuoteFile
{
    LongQuoteFile(int rows, const std::function<double(int)> &priceOfDay);

    QTemporaryDir dir;
    QString path;
    TQuotazioni quotes;
};
