#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// One trading day of the history endpoint. A parse stops at the first field it cannot read:
// the numbers after it stay unread.
struct HistoryRecord
{
    QDate date; // null when the date field cannot be read
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    int numbersRead = 0; // of open, high, low, close, volume, in that order

    bool complete() const { return date.isValid() && numbersRead == 5; }
};

// One line of the quotes endpoint. The prices are required; the service writes "N/A" for
// the time and the volume of some lines (an index's volume above all), read as no time and 0.
struct QuoteRecord
{
    QString symbol;
    double price = 0;
    QTime time; // null when the service gives none
    QDate
        date; // null when the date field cannot be read; the fields after it are read all the same
    double open = 0;
    double high = 0;
    double low = 0;
    double volume = 0; // 0 when the field holds no number
    int pricesRead = 0; // of price, open, high, low, in that order

    bool complete() const { return date.isValid() && pricesRead == 4; }
};

// "2005-06-30" or "2005-6-3"; a null date for anything else, impossible days included.
QDate ParseServiceDate(QStringView text);
// date,open,high,low,close,volume,... with "." as decimal separator
HistoryRecord ParseHistoryLine(const QString &line);
// The first line of a history answer: Date,Open,High,Low,Close,Volume,..., in any letter case.
bool IsHistoryHeader(const QString &line);
// symbol;price;[one more field when the symbol begins with
// "^";]time;date;change;open;high;low;volume with "," as decimal separator and the date in the
// user's short format or, failing that, as day/month/four-digit year
QuoteRecord ParseQuoteLine(const QString &line, const QLocale &locale = QLocale::system());
// Rounded to the digits, an exact half to the even neighbour; a value whose scaled form does
// not fit 64 bits comes back as it is.
double RoundDecimals(int digits, double value);
