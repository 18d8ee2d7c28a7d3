#include "StockColors.h"

#include <cstdint>
#include <random>

namespace {

// FNV-1a: stable across runs and machines, where Qt's hashes are seeded per process
std::uint32_t stableHash(const QByteArray &bytes)
{
    std::uint32_t h = 2166136261u;
    for (const char c : bytes) {
        h ^= std::uint8_t(c);
        h *= 16777619u;
    }
    return h;
}

QColor drawColor(std::uint32_t seed)
{
    std::mt19937 generator(seed);
    // the generator's raw output, reduced by hand: the standard distributions may differ
    // between libraries
    auto component = [&generator] { return int(generator() % 255); };
    const int r = component();
    const int g = component();
    const int b = component();
    return QColor(r, g, b);
}

} // namespace

QColor StockColor(const QString &country, int stockId)
{
    return drawColor(stableHash(country.trimmed().toUpper().toUtf8() + ':' + QByteArray::number(stockId)));
}

QColor CashColor()
{
    return drawColor(stableHash(QByteArrayLiteral("cash")));
}
