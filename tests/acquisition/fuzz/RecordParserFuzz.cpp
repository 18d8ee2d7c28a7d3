// libFuzzer target for the record parsers: any bytes as one response line.
#include "URecordParser.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborting is how a broken check reaches libFuzzer, which then keeps the input that caused it.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

// Invalid UTF-8 still yields a QString, so every input reaches the parsers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const HistoryRecord h = ParseHistoryLine(line);
    // Counts may never pass the number of fields read, and every stored number must be finite,
    // whatever the text.
    require(h.numbersRead >= 0 && h.numbersRead <= 5);
    for (const double v : { h.open, h.high, h.low, h.close, h.volume })
        require(std::isfinite(v));
    require(h.date.isNull() || h.date.isValid());
    if (h.complete())
        require(RoundDecimals(2, h.close) == RoundDecimals(2, h.close));

    static const QLocale italian(QLocale::Italian, QLocale::Italy);
    // Both the C locale and Italian, since quote numbers and dates are read by locale.
    for (const QLocale &locale : { QLocale::c(), italian }) {
        const QuoteRecord q = ParseQuoteLine(line, locale);
        require(q.pricesRead >= 0 && q.pricesRead <= 4);
        for (const double v : { q.price, q.open, q.high, q.low, q.volume })
            require(std::isfinite(v));
        require(q.time.isNull() || q.time.isValid());
    }
    // Its result is ignored; only a crash or sanitizer report matters.
    ParseServiceDate(line);
    return 0;
}
