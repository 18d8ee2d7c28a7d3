#pragma once

#include <QColor>
#include <QString>

// A stock's colour in the portfolio's charts: each component drawn from 0 to 254 by a generator
// seeded from the stock itself, so a stock keeps its colour from one opening to the next and
// from one chart to another. The country is matched without regard to case.
QColor StockColor(const QString &country, int stockId);
// The colour of the cash in the same charts.
QColor CashColor();
