/*
 * Parses the text lines of the price service into records and supplies the number helpers they
 * need. FieldCursor walks a line one separator at a time. readNumber, readInt, readTime and
 * readQuoteDate turn single fields into values, giving nothing or an invalid value rather than
 * guessing. ParseHistoryLine reads comma-separated fields with a dot decimal, ParseQuoteLine
 * semicolon-separated fields with a comma decimal and a locale date, and each counts the numbers
 * it read, stopping at the first that fails. RoundDecimals rounds to a given number of decimals.
 */
#include "URecordParser.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace {

// The remaining text of a line, taken a field at a time.
class FieldCursor
{
public:
    explicit FieldCursor(QStringView text)
        : m_rest(text)
    { }

    // the text before the next separator; empty, and nothing consumed, when none is left
    QStringView take(QChar separator)
    {
        const qsizetype at = m_rest.indexOf(separator);
        // Because the last field has no separator after it, take cannot return it; rest() gives
        // it.
        if (at < 0)
            return {};
        const QStringView field = m_rest.left(at);
        m_rest = m_rest.mid(at + 1);
        return field;
    }
    QStringView rest() const { return m_rest; }

private:
    QStringView m_rest;
};

// An optional sign, digits with one decimal separator, an optional exponent; blanks around
// it are allowed, thousands separators are not.
std::optional<double> readNumber(QStringView field, QChar decimalSeparator)
{
    const QStringView text = field.trimmed();
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Any character other than digits, signs, exponent letters and the decimal separator
        // rejects the field: with a comma separator, "1.234,5" fails on its dot.
        if (c == decimalSeparator)
            ascii += '.';
        else if ((u >= u'0' && u <= u'9') || u == u'-' || u == u'+' || u == u'e' || u == u'E')
            ascii += char(u);
        else
            return std::nullopt;
    }
    // std::from_chars refuses a leading "+", so one sign is stripped here and applied again on
    // return; "--5" or "+-5" is refused.
    size_t start = (!ascii.empty() && (ascii[0] == '+' || ascii[0] == '-')) ? 1 : 0;
    if (start == ascii.size() || ascii[start] == '+' || ascii[start] == '-')
        return std::nullopt;
    double value = 0;
    const char *begin = ascii.data() + start;
    const char *end = ascii.data() + ascii.size();
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // Trailing text, a value out of range and an infinite result are all refused.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return ascii[0] == '-' ? -value : value;
}

std::optional<int> readInt(QStringView text)
{
    // At most nine digits keep the value within an int; signs and blanks are refused.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// hours:minutes[:seconds]
QTime readTime(QStringView field)
{
    const auto parts = field.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    const auto h = readInt(parts[0]);
    const auto m = readInt(parts[1]);
    const auto s = parts.size() == 3 ? readInt(parts[2]) : std::optional<int>(0);
    if (!h || !m || !s)
        return {};
    return QTime(*h, *m, *s); // null when out of range
}

QDate readQuoteDate(QStringView field, const QLocale &locale)
{
    const QString text = field.trimmed().toString();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QDate local = locale.toDate(text, format);
    if (local.isValid()) {
        if (format.contains(QStringLiteral("yyyy")) || !format.contains(QStringLiteral("yy")))
            return local;
        // a two-digit year reads as 19xx: put it within fifty years of now instead
        const int now = QDate::currentDate().year();
        // The year lands within 49 years ahead and 50 behind: with the current year ending in 30,
        // "85" would be 55 years ahead and moves back a century, while "79" stays.
        int year = now - now % 100 + local.year() % 100;
        if (year > now + 49)
            year -= 100;
        else if (year <= now - 50)
            year += 100;
        return local.addYears(year - local.year());
    }
    // A date the locale cannot read is tried once more as day/month/four-digit year.
    return QDate::fromString(text, QStringLiteral("d/M/yyyy"));
}

} // namespace

QDate ParseServiceDate(QStringView text)
{
    const qsizetype first = text.indexOf(QLatin1Char('-'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('-'), first + 1);
    if (second < 0)
        return {};
    const QStringView view = text;
    const auto y = readInt(view.left(first));
    const auto m = readInt(view.mid(first + 1, second - first - 1));
    const auto d = readInt(view.mid(second + 1));
    // Signs are refused by readInt, so "-5-1-2" fails; a day field holding another dash fails too.
    if (!y || !m || !d || *y < 1 || *y > 9999)
        return {};
    return QDate(*y, *m, *d); // null for an impossible day
}

HistoryRecord ParseHistoryLine(const QString &line)
{
    HistoryRecord r;
    FieldCursor cursor(line);
    r.date = ParseServiceDate(cursor.take(QLatin1Char(',')));
    // Each number must be followed by a comma; the first field that is missing or unreadable ends
    // the loop, and numbersRead says how far it got.
    for (double *target : { &r.open, &r.high, &r.low, &r.close, &r.volume }) {
        const auto value = readNumber(cursor.take(QLatin1Char(',')), QLatin1Char('.'));
        if (!value)
            break;
        *target = *value;
        ++r.numbersRead;
    }
    return r;
}

bool IsHistoryHeader(const QString &line)
{
    static const QLatin1String names[]
        = { QLatin1String("Date"), QLatin1String("Open"), QLatin1String("High"),
              QLatin1String("Low"), QLatin1String("Close"), QLatin1String("Volume") };
    const QList<QStringView> fields = QStringView(line).split(QLatin1Char(','));
    // Extra columns after the six names are allowed; the names match case-insensitively, blanks
    // ignored.
    if (fields.size() < qsizetype(std::size(names)))
        return false;
    for (size_t i = 0; i < std::size(names); ++i) {
        if (fields.at(qsizetype(i)).trimmed().compare(names[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QuoteRecord ParseQuoteLine(const QString &line, const QLocale &locale)
{
    QuoteRecord r;
    const QChar sep(QLatin1Char(';'));
    const QChar comma(QLatin1Char(','));
    FieldCursor cursor(line);
    // the service may quote the symbol, as it does in its member lists
    r.symbol = cursor.take(sep).toString().remove(QLatin1Char('"'));
    const auto price = readNumber(cursor.take(sep), comma);
    // A line without a readable price returns with pricesRead at 0.
    if (!price)
        return r;
    r.price = *price;
    ++r.pricesRead;
    // A symbol starting with "^" has one more field before the time, skipped here.
    if (r.symbol.startsWith(QLatin1Char('^')))
        cursor.take(sep);
    // "N/A" when the service knows no time; any other text there is a line out of step
    const QStringView time = cursor.take(sep);
    if (time.trimmed().compare(QLatin1String("N/A"), Qt::CaseInsensitive) != 0) {
        r.time = readTime(time);
        if (!r.time.isValid())
            return r;
    }
    // An unreadable date leaves the date invalid, but the prices are still read.
    r.date = readQuoteDate(cursor.take(sep), locale);
    cursor.take(sep); // the change
    for (double *target : { &r.open, &r.high, &r.low }) {
        const auto value = readNumber(cursor.take(sep), comma);
        if (!value)
            return r;
        *target = *value;
        ++r.pricesRead;
    }
    // The volume is the rest of the line and falls back to 0; it does not count in pricesRead.
    r.volume = readNumber(cursor.rest(), comma).value_or(0);
    return r;
}

double RoundDecimals(int digits, double value)
{
    // With 2 digits, 12.3456 scales to 1234.56, rounds to 1235 and gives 12.35; nearbyint follows
    // the current rounding mode, by default halves to even.
    const double scaled = value * std::pow(10.0, digits);
    // 2^63: the largest magnitude a signed 64-bit integer holds
    if (!(std::fabs(scaled) < 9223372036854775808.0))
        return value;
    return std::nearbyint(scaled) / std::pow(10.0, digits);
}
