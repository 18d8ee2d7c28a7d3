/*
 * Checks that statistics over a list of operations count, total and average only the closed ones,
 * and that their texts and the cash number formats follow the given locale. Each test walks a
 * table of cases. OperationStatistics turns the rows into figures, and OperationStatisticsTexts
 * formats those figures as nine strings. The format helpers each take a value and a locale and
 * return one string.
 */
#include "CashOverview.h"

#include <gtest/gtest.h>

namespace {

// a closed operation of one share bought at 100 with the given gain, or an open one
OperazioneRow operation(double gain, bool closed = true)
{
    OperazioneRow op;
    op.Quantita = 1;
    op.ValutaAcquisto = 100;
    op.DataAcquisto = QDate(2026, 1, 5);
    if (closed) {
        // With a quantity of 1 and a purchase price of 100, the gain is the sale price minus 100.
        // An open operation gets no sale price or sale date.
        op.ValutaVendita = 100 + gain;
        op.DataVendita = QDate(2026, 2, 5);
    }
    return op;
}

// Every row built here is closed, so each gain counts toward the statistics.
QList<OperazioneRow> operations(const QList<double> &gains)
{
    QList<OperazioneRow> out;
    for (double g : gains)
        out << operation(g);
    return out;
}

} // namespace

TEST(OperationStatistics, CountsSharesTotalsAndAveragesOfClosedOperationsOnly)
{
    struct Case
    {
        const char *what;
        QList<OperazioneRow> ops;
        QLocale locale;
        // count, positives, negatives, positive %, negative %, totals +/-, averages +/-
        QStringList texts;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // Traced: three closed gains give a count of 3. The gains 10 and 0 are positives and -4 is the
    // one negative, so the shares are 2 of 3 = 66.67 % and 33.33 %. The positive average is (10 +
    // 0) / 2 = 5.
    QList<OperazioneRow> mixed = operations({ 10, 0, -4 });
    mixed << operation(-50, false); // still held: left out
    // One gain of 0.125 against 31 losses of 1 gives 1/32 = 3.125 % and 31/32 = 96.875 %. Both
    // percentages sit exactly on a half.
    QList<OperazioneRow> oneOf32 = operations({ 0.125 });
    for (int i = 0; i < 31; ++i)
        oneOf32 << operation(-1);
    // 1.1 - 1 is a hair above 0.1: in cents it is 0.10
    OperazioneRow tenth;
    // This row has no purchase date, only a sale date, yet it still counts as closed.
    tenth.Quantita = 1;
    tenth.ValutaAcquisto = 1;
    tenth.ValutaVendita = 1.1;
    tenth.DataVendita = QDate(2026, 2, 5);

    const Case cases[] = {
        { "a gain of 0 counts as positive", mixed, english,
            { "3", "2", "1", "66.67", "33.33", "10.00", "-4.00", "5.00", "-4.00" } },
        { "the user's decimal separator", mixed, italian,
            { "3", "2", "1", "66,67", "33,33", "10,00", "-4,00", "5,00", "-4,00" } },
        { "nothing closed", { operation(5, false) }, english,
            { "0", "0", "0", "0", "0", "0.00", "0.00", "0.00", "0.00" } },
        { "no operation at all", {}, english,
            { "0", "0", "0", "0", "0", "0.00", "0.00", "0.00", "0.00" } },
        // 3.125 % and an average of 0.125: exact halves go to the even neighbour
        { "halves to even", oneOf32, english,
            { "32", "1", "31", "3.12", "96.88", "0.13", "-31.00", "0.12", "-1.00" } },
        { "only losses", operations({ -2, -3 }), english,
            { "2", "0", "2", "0", "100", "0.00", "-5.00", "0.00", "-2.50" } },
        { "money in cents", { tenth }, english,
            { "1", "1", "0", "100", "0", "0.10", "0.00", "0.10", "0.00" } },
        // sums of gains carry binary noise, and large ones their thousands separators
        { "no binary noise", operations({ -837.7, 0.1, 0.2 }), italian,
            { "3", "2", "1", "66,67", "33,33", "0,30", "-837,70", "0,15", "-837,70" } },
        { "thousands", operations({ 210582562.324 }), english,
            { "1", "1", "0", "100", "0", "210,582,562.32", "0.00", "210,582,562.32", "0.00" } },
    };
    // Each case runs the full path from rows to figures to texts, all formatted in that case's
    // locale.
    for (const Case &c : cases) {
        const OperationStatsTexts t
            = OperationStatisticsTexts(OperationStatistics(c.ops), c.locale);
        const QStringList shown = { t.count, t.positives, t.negatives, t.positivePercent,
            t.negativePercent, t.totalPositive, t.totalNegative, t.averageGain, t.averageLoss };
        // On failure the message names the case and prints every shown text on one line.
        EXPECT_EQ(shown, c.texts) << c.what << ": " << shown.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CashFormats, FollowTheUsersNumberFormat)
{
    struct Case
    {
        double value;
        QLocale locale;
        const char *money; // "#,##0.00"
        const char *shortDecimal; // "#0.##"
        const char *twoDecimals; // "0.00"
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // A value of -0.001 rounds to zero and must show no minus sign.
    const Case cases[] = {
        { 1234567.891, english, "1,234,567.89", "1234567.89", "1234567.89" },
        { 1234567.891, italian, "1.234.567,89", "1234567,89", "1234567,89" },
        { -2.5, english, "-2.50", "-2.5", "-2.50" },
        { 3, italian, "3,00", "3", "3,00" },
        { 0, english, "0.00", "0", "0.00" },
        { -0.001, english, "0.00", "0", "0.00" },
        // the C locale leaves out thousands separators unless asked
        { 1000, QLocale::c(), "1,000.00", "1000", "1000.00" },
    };
    // a price: two to four decimals, with thousands separators
    const struct
    {
        double value;
        QLocale locale;
        const char *text;
    } prices[] = {
        { 58.896, italian, "58,896" },
        { 2.5, english, "2.50" },
        { 1234.56789, english, "1,234.5679" },
        { 100, italian, "100,00" },
        { 0.00001, english, "0.00" },
    };
    // Prices keep up to four decimals but never fewer than two. So 1234.56789 rounds to
    // 1,234.5679, and 0.00001 becomes 0.00.
    for (const auto &p : prices)
        EXPECT_EQ(PriceText(p.value, p.locale), QString::fromUtf8(p.text)) << p.value;
    // Every case checks all three formats, so a single value is compared in each style for its
    // locale.
    for (const Case &c : cases) {
        EXPECT_EQ(MoneyText(c.value, c.locale), QString::fromUtf8(c.money)) << c.value;
        EXPECT_EQ(ShortDecimalText(c.value, c.locale), QString::fromUtf8(c.shortDecimal))
            << c.value;
        EXPECT_EQ(TwoDecimalText(c.value, c.locale), QString::fromUtf8(c.twoDecimals)) << c.value;
    }
}
