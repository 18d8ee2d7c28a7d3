/*
 * Chart arithmetic apart from any chart: axis ranges for zooming, for fitting the closes in view
 * and for holding the alert lines, locale-aware reading and writing of numbers, and alert levels
 * from a holding's percentages. Most of the formatters avoid showing a minus sign on zero.
 */
#include "ChartScaling.h"

#include <algorithm>
#include <cmath>

namespace {

// "-0.00" is shown as "0.00": a loss too small to show is no loss
QString withoutNegativeZero(QString text, const QLocale &locale)
{
    const QString sign = locale.negativeSign();
    if (!text.startsWith(sign))
        return text;
    // Any nonzero digit after the sign marks a real negative value; only all-zero digits, as in
    // "-0.00", lose the sign.
    for (const QChar c : text.mid(sign.size())) {
        if (c.isDigit() && c != locale.zeroDigit())
            return text;
    }
    return text.mid(sign.size());
}

QLocale withoutGrouping(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

AxisRange ZoomRange(const AxisRange &range, double percent)
{
    // For [10, 20] at 80 %, d = 10 × (−20)/100 = −2, giving [8, 22]; at 125 %, d = 2.5, giving
    // [12.5, 17.5].
    const double d = (range.upper - range.lower) * (percent - 100.0) / 100.0;
    return {range.lower + d, range.upper - d};
}

std::optional<AxisRange> FitCloses(const QList<double> &closesInView)
{
    if (closesInView.size() < 2)
        return std::nullopt;
    double hi = -1000000.0;
    double lo = 1000000.0;
    for (double c : closesInView) {
        hi = std::max(hi, c);
        lo = std::min(lo, c);
    }
    if (hi == -1000000.0 || lo == 1000000.0)
        return std::nullopt;
    // Closes from 90 to 110 give hiWide = 110 + 2 = 112 and loWide = 90 − 2.2 = 87.8.
    const double hiWide = hi + (hi - lo) / 10.0;
    // the lower margin is a tenth of the already widened span
    const double loWide = lo - (hiWide - lo) / 10.0;
    return AxisRange{std::min(loWide, hiWide), std::max(loWide, hiWide)};
}

AxisRange IncludeLines(AxisRange range, const QList<std::optional<double>> &lines)
{
    // Empty lines are skipped; a line outside the range moves the nearer bound, so [90, 110] with
    // a line at 120 becomes [90, 120].
    for (const auto &line : lines) {
        if (!line)
            continue;
        range.lower = std::min(range.lower, *line);
        range.upper = std::max(range.upper, *line);
    }
    return range;
}

double VolumeAxisMax(double sumOfMillions, int rowCount)
{
    // Ten rows totalling 40 million give 4 × 1.5 = 6; a row count of zero or less gives 0 instead
    // of dividing.
    return rowCount > 0 ? sumOfMillions / rowCount * 1.5 : 0.0;
}

double RoundTo4(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

std::optional<double> ReadUserNumber(const QString &text, const QLocale &locale)
{
    // the program never writes a group separator into a field, so a typed one is a mistake:
    // in Italian "73.056" would otherwise read as seventy-three thousand
    QLocale strict = locale;
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    // Surrounding spaces are ignored, and a value that parses but is not finite is refused.
    const double value = strict.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString UserNumberText(double value, const QLocale &locale)
{
    QLocale plain = locale;
    // The options are set outright rather than added to, so any other number options of the locale
    // are dropped as well.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString GeneralNumberText(double value, const QLocale &locale)
{
    // −0.0 compares equal to 0, so this assignment turns it into +0.0.
    if (value == 0)
        value = 0; // no "-0"
    return withoutGrouping(locale).toString(value, 'g', 15);
}

QString MoneyText(double value, const QLocale &locale)
{
    QLocale grouped = locale;
    // Group separators are forced on even where the locale's options omit them.
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return withoutNegativeZero(grouped.toString(value, 'f', 2), grouped);
}

QString PriceText(double value, const QLocale &locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = grouped.toString(value, 'f', 4);
    // the third and fourth decimals only where they hold something
    const QString zero = grouped.zeroDigit();
    // At most two zeros go, so 12.5000 becomes 12.50 and 12.3450 becomes 12.345: never fewer than
    // two decimals.
    for (int i = 0; i < 2 && text.endsWith(zero); ++i)
        text.chop(zero.size());
    return withoutNegativeZero(text, grouped);
}

QString ShortDecimalText(double value, const QLocale &locale)
{
    const QLocale plain = withoutGrouping(locale);
    QString text = plain.toString(value, 'f', 2);
    const QString point = plain.decimalPoint();
    // Trimming stops at the point, which then goes too: 100.00 becomes 100 and 2.50 becomes 2.5.
    if (text.contains(point)) {
        while (text.endsWith(plain.zeroDigit()))
            text.chop(plain.zeroDigit().size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return withoutNegativeZero(text, plain);
}

QString TwoDecimalText(double value, const QLocale &locale)
{
    const QLocale plain = withoutGrouping(locale);
    return withoutNegativeZero(plain.toString(value, 'f', 2), plain);
}

std::optional<double> GainLevel(bool held, const QString &maxGua, double valutaAcquisto, const QLocale &locale)
{
    const auto percent = ReadUserNumber(maxGua, locale);
    // A zero, negative or unreadable percentage gives no line; 10 on a purchase value of 50 puts
    // the line at 50 + 5 = 55.
    if (!held || !percent || *percent <= 0)
        return std::nullopt;
    return valutaAcquisto + *percent * valutaAcquisto / 100.0;
}

std::optional<double> LossLevel(bool held, const QString &maxPerd, double valutaAcquisto, const QLocale &locale)
{
    const auto percent = ReadUserNumber(maxPerd, locale);
    if (!held || !percent || *percent <= 0)
        return std::nullopt;
    // 20 on a purchase value of 50 puts the loss line at 50 − 10 = 40.
    return valutaAcquisto - *percent * valutaAcquisto / 100.0;
}

std::optional<double> PriceLevel(const QString &price, const QLocale &locale)
{
    const auto value = ReadUserNumber(price, locale);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}
