#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The arithmetic of the quote chart's axes and alert lines, apart from any chart.

struct AxisRange
{
    double lower = 0;
    double upper = 0;
    bool operator==(const AxisRange &) const = default;
};

// Zooming by p percent: [a, b] becomes [a + d, b - d] with d = (b - a)(p - 100)/100, so p below
// 100 widens the range and p above narrows it.
AxisRange ZoomRange(const AxisRange &range, double percent);

// The price range for the closes in view: a tenth of the span above the highest, then a tenth
// of that widened span below the lowest. Nothing with fewer than two candles in view.
std::optional<AxisRange> FitCloses(const QList<double> &closesInView);

// The range widened to hold every shown line.
AxisRange IncludeLines(AxisRange range, const QList<std::optional<double>> &lines);

// 1.5 times the mean volume in millions of the rows loaded; 0 without rows.
double VolumeAxisMax(double sumOfMillions, int rowCount);

double RoundTo4(double value);

// A number typed by the user; nothing for a text that is not one, is not finite or carries a
// group separator.
std::optional<double> ReadUserNumber(const QString &text, const QLocale &locale = QLocale::system());
// A number as the user reads and types it: shortest form, no thousands separators.
QString UserNumberText(double value, const QLocale &locale = QLocale::system());
// A computed number in the general format: up to 15 significant digits, no thousands separators.
QString GeneralNumberText(double value, const QLocale &locale = QLocale::system());

// "#,##0.00": thousands separators and two decimals, in the user's format.
QString MoneyText(double value, const QLocale &locale = QLocale::system());
// "#,##0.00##": a price, thousands separators and two to four decimals, in the user's format.
QString PriceText(double value, const QLocale &locale = QLocale::system());
// "#0.##": at most two decimals, without trailing zeros or thousands separators.
QString ShortDecimalText(double value, const QLocale &locale = QLocale::system());
// "0.00": two decimals without thousands separators.
QString TwoDecimalText(double value, const QLocale &locale = QLocale::system());

// The alert lines of a holding. Each is shown only for a positive number; the loss and gain
// levels only while shares are held.
std::optional<double> GainLevel(bool held, const QString &maxGua, double valutaAcquisto,
                                const QLocale &locale = QLocale::system());
std::optional<double> LossLevel(bool held, const QString &maxPerd, double valutaAcquisto,
                                const QLocale &locale = QLocale::system());
std::optional<double> PriceLevel(const QString &price, const QLocale &locale = QLocale::system());
