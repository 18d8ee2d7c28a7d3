#pragma once

#include <QDate>
#include <QJsonDocument>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// Translation of the chart endpoint's JSON answers into the lines the history and quote parsers
// read, so that everything after the transport stays as it is with either source. Nothing comes
// back for an answer that is no quote table: an error set, no result, an empty or unreadable
// body.

// The header line and one line date,open,high,low,close,volume,adjusted close per day, newest
// first. A day is the exchange's calendar day of its time stamp (with only the offset known, a
// stamp in the last hour before midnight counts for the next day); a day with a price missing is
// left out. A result without time stamps is a period without trading: the header alone.
std::optional<QStringList> ChartHistoryLines(const QJsonDocument &answer);

// symbol;price;[N/A when the symbol begins with "^";]time;date;change;open;high;low;volume with
// decimal commas and the date in the locale's short format, the time and date the exchange's.
std::optional<QString> ChartQuoteLine(
    const QJsonDocument &answer, const QString &symbol, const QLocale &locale = QLocale::system());

// A split the answer reports: the exchange's calendar day and the ratio, 2 and 1 for "2:1".
struct ChartSplit
{
    QDate day;
    double numerator = 0;
    double denominator = 0;
    bool operator==(const ChartSplit &) const = default;
};

// The split events of an answer, oldest first; none for an answer that is no quote table or
// an event without a day or a ratio.
QList<ChartSplit> ChartSplits(const QJsonDocument &answer);
// "2:1"
QString SplitRatioText(const ChartSplit &split);

// The JSON of a body; a null document for anything else, an HTML page or nothing included.
QJsonDocument ChartAnswer(const QByteArray &body);
