/*
 * Draws the logo at any size: a dark blue rounded square holding three rising green candles with
 * white wicks, every coordinate a fraction of the size. LogoPixmap wraps the same image.
 */
#include "Artwork.h"

#include <QPainter>

QImage LogoImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x3a, 0x6e));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);

    // three candles climbing
    const double w = size / 7.0;
    const struct { double x, low, high, open, close; } candles[] = {
        {1.2, 0.70, 0.35, 0.62, 0.45}, {3.0, 0.62, 0.25, 0.52, 0.36}, {4.8, 0.48, 0.12, 0.40, 0.20}};
    for (const auto &c : candles) {
        const double cx = (c.x + 0.5) * w;
        p.setPen(QPen(Qt::white, qMax(1.0, size / 40.0)));
        p.drawLine(QPointF(cx, c.low * size + size * 0.1), QPointF(cx, c.high * size));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3c, 0xc8, 0x5a));
        // Each body starts at close and runs down by open minus close, plus a tenth of the size.
        // At size 100, the first spans 45 to 72.
        p.drawRect(QRectF(c.x * w, c.close * size, w, (c.open - c.close) * size + size * 0.1));
    }
    p.end();
    return image;
}

QPixmap LogoPixmap(int size)
{
    return QPixmap::fromImage(LogoImage(size));
}
