#pragma once

#include <QColor>
#include <QString>

// The colour of a stock in the portfolio's charts, each component drawn from 0 to 254 by a
// generator seeded with the stock: the same stock has the same colour on every opening and in
// every chart, so the user recognises it.
QColor StockColor(const QString &country, int stockId);
// the colour of the cash, drawn the same way from a seed of its own
QColor CashColor();
