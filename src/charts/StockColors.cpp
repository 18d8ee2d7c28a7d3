/*
 * A stock's key text is hashed with stableHash, and the 64-bit hash seeds a QRandomGenerator that
 * draws red, green and blue in that order.
 */
#include "StockColors.h"

#include "ProgramData.h"

#include <QRandomGenerator>

namespace {

// FNV-1a: the same value on every machine and every run, unlike the library's hashes
quint64 stableHash(const QByteArray &bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

QColor drawColor(quint64 seed)
{
    // Both halves seed the generator, so all 64 bits count.
    const quint32 seeds[2] = { quint32(seed), quint32(seed >> 32) };
    QRandomGenerator generator(seeds, 2);
    const int red = int(generator.bounded(255));
    const int green = int(generator.bounded(255));
    const int blue = int(generator.bounded(255));
    return QColor(red, green, blue);
}

} // namespace

QColor StockColor(const QString &country, int stockId)
{
    // A country CanonicalCountry does not match falls back to its trimmed text.
    const QString name = CanonicalCountry(country).value_or(country.trimmed());
    return drawColor(stableHash((name + QLatin1Char('/') + QString::number(stockId)).toUtf8()));
}

QColor CashColor()
{
    return drawColor(stableHash(QByteArrayLiteral("Contanti")));
}
