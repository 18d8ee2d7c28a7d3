/*
 * Turns newest-first quote rows into the oldest-first series of the analysis chart, and holds the
 * window's plain arithmetic: pane percentages, bottom-axis texts, indicator ranges, cursor steps
 * and number and date texts. LoadChartData walks the rows backwards, drops any row with a price at
 * or below 0, and keeps prices, volumes and labels aligned by index. The "yyyymmdd" labels it
 * builds are what CandleAxisText and CursorDate later cut by character position, so both depend on
 * that eight-character layout.
 */
#include "AnalysisScaling.h"

#include <QDate>
#include <qnamespace.h>

#include <algorithm>
#include <cmath>

namespace {

// "yyyymmdd" written digit by digit: it runs once per candle of the longest histories
QString DayLabel(const QDate &day)
{
    int year = 0, month = 0, date = 0;
    day.getDate(&year, &month, &date);
    // The digit loop below only writes four non-negative year digits, so any other year goes
    // through the formatter.
    if (year < 0 || year > 9999)
        return QString::asprintf("%04d%02d%02d", year, month, date);
    QChar text[8];
    // Fills the year from its last digit backwards: 2023 puts '3' at index 3, then '2', '0', '2'.
    for (int i = 3; i >= 0; --i, year /= 10)
        text[i] = QLatin1Char(char('0' + year % 10));
    text[4] = QLatin1Char(char('0' + month / 10));
    text[5] = QLatin1Char(char('0' + month % 10));
    text[6] = QLatin1Char(char('0' + date / 10));
    text[7] = QLatin1Char(char('0' + date % 10));
    return QString(text, 8);
}

} // namespace

AnalysisData LoadChartData(const QList<QuoteRow> &newestFirst)
{
    AnalysisData data;
    const auto n = static_cast<std::size_t>(newestFirst.size());
    // Reserves for every row even though rows with a bad price are skipped later.
    for (auto *series : { &data.open, &data.high, &data.low, &data.close, &data.volume })
        series->reserve(n);
    data.labels.reserve(newestFirst.size());
    double sum = 0;
    int rows = 0;
    // the query gives the newest first; the candles run from the oldest
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it) {
        const QuoteRow &row = *it;
        // A skipped row adds nothing to any series or label, so index i means the same candle in
        // all of them.
        if (!(row.Apertura > 0 && row.Chiusura > 0 && row.Massimo > 0 && row.Minimo > 0))
            continue;
        data.open.push_back(RoundTo4(row.AperturaSplit()));
        data.high.push_back(RoundTo4(row.MassimoSplit()));
        data.low.push_back(RoundTo4(row.MinimoSplit()));
        data.close.push_back(RoundTo4(row.ChiusuraSplit()));
        // Shares become millions: 2,500,000 shares is stored as 2.5.
        data.volume.push_back(row.Volume / 1000000.0);
        data.labels << DayLabel(row.Data);
        sum += row.Volume / 1000000.0;
        ++rows;
    }
    // The sum and the count cover only the kept rows, so skipped rows do not lower the mean.
    data.volumeScale = VolumeAxisMax(sum, rows);
    return data;
}

PaneLayout LayOutPanes(int indicator, bool volumesShown)
{
    PaneLayout layout;
    // These five get a pane and an axis of their own; EMA and Bollinger do not.
    layout.indicatorPane = indicator == IMacd || indicator == IAdx || indicator == IRsi
        || indicator == IStocastico || indicator == IObv;
    // With MACD and volumes shown, prices take 0–50, the indicator 50–80 and volumes 80–100.
    layout.priceEnd = layout.indicatorPane ? 50 : 80;
    layout.volumeStart = 80;
    // hidden volumes give their 20 to the panes above
    if (!volumesShown) {
        layout.priceEnd += 20;
        layout.volumeStart += 20;
    }
    // The indicator pane always starts where prices end and runs 30 from there, whether or not a
    // pane is used.
    layout.indicatorStart = layout.priceEnd;
    layout.indicatorEnd = layout.priceEnd + 30;
    return layout;
}

QString CandleAxisText(const QStringList &labels, int i, double axisSpan, const QLocale &locale)
{
    if (i < 0 || i >= labels.size())
        return {};
    const QString &label = labels[i];
    if (label.size() != 8)
        return {};
    // A prefix that differs from the previous label marks a change, and candle 0 always counts as
    // one.
    const auto changes = [&](int length) {
        return i == 0 || QStringView(labels[i - 1]).left(length) != QStringView(label).left(length);
    };
    // With 600 candles in view, only the first candle of each year is labelled, for example
    // "2023".
    if (axisSpan > kYearsOnlySpan)
        return changes(4) ? label.left(4) : QString();
    if (axisSpan > 60) {
        // only the first candle of a month names it, with its year: months alone over a long
        // history read like time running backwards at each new year
        if (!changes(6))
            return {};
        // Characters 4–5 hold the month: "20230315" gives month 3 and, in an English locale, "Mar
        // 2023".
        const int month = QStringView(label).mid(4, 2).toInt();
        return month >= 1 && month <= 12
            ? locale.monthName(month, QLocale::ShortFormat) + QLatin1Char(' ') + label.left(4)
            : QString();
    }
    // "20230315" gives "15/03".
    return label.mid(6, 2) + QLatin1Char('/') + label.mid(4, 2);
}

AxisRange FitIndicatorRange(
    const std::vector<const std::vector<double> *> &lines, int first, int last)
{
    // The sentinels start inverted, so if nothing is scanned the swap at the end yields lower
    // -10000 and upper 10000.
    double hi = -10000;
    double lo = 10000;
    if (lines.empty() || !lines.front())
        return { hi, lo };
    const auto &main = *lines.front();
    first = std::max(first, 0);
    // Clamps to the main line only; if first ends up past last, nothing is counted.
    last = std::min(last, static_cast<int>(main.size()) - 1);
    // the indicator's points start where it is defined
    int shown = 0;
    for (int i = first; i <= last; ++i)
        shown += std::isnan(main[i]) ? 0 : 1;
    // Only the main line's points decide the count; companion lines are read only up to their own
    // length.
    if (shown >= 2) {
        for (const auto *line : lines) {
            for (int i = first; i <= last && i < static_cast<int>(line->size()); ++i) {
                if (std::isnan((*line)[i]))
                    continue;
                hi = std::max(hi, (*line)[i]);
                lo = std::min(lo, (*line)[i]);
            }
        }
    }
    return { std::min(lo, hi), std::max(lo, hi) };
}

int CursorAfterKey(double line, int key)
{
    if (key == Qt::Key_Left)
        line -= 1;
    else if (key == Qt::Key_Right)
        line += 1;
    // lround rounds halves away from zero (2.5 gives 3); Left from 0.4 gives -0.6, which rounds to
    // -1 and is raised to 0.
    return std::max(0, static_cast<int>(std::lround(line)));
}

QString CursorDate(const QString &label)
{
    // "20230315" gives "15/03/2023"; the label's length is not checked.
    return label.mid(6, 2) + QLatin1Char('/') + label.mid(4, 2) + QLatin1Char('/') + label.left(4);
}

QString VolumeText(double millions, const QLocale &locale)
{
    QLocale grouped = locale;
    // Clears OmitGroupSeparator so the grouping shows even when the given locale had it switched
    // off.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    // 1.234567 million becomes 1234567 shares, written as "1,234,567" in an English locale.
    return grouped.toString(static_cast<qlonglong>(std::llround(millions * 1000000.0)));
}
