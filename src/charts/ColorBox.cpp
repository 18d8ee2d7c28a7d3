#include "ColorBox.h"

#include "StoredColor.h"
#include "ULinguaggi.h"

#include <QPainter>
#include <QPixmap>

namespace {

// the standard colours, then a few extended ones, in the stored encoding
constexpr int kColors[] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
};

struct NamedColor
{
    QRgb rgb;
    int text;
};

// the standard colours and their names in the language table
constexpr NamedColor kNames[] = {
    {0x000000, 278}, {0x000080, 279}, {0x008000, 280}, {0x008080, 281}, {0x800000, 282},
    {0x800080, 283}, {0x808000, 284}, {0x808080, 285}, {0xC0C0C0, 286}, {0x0000FF, 287},
    {0x00FF00, 288}, {0x00FFFF, 289}, {0xFF0000, 290}, {0xFF00FF, 291}, {0xFFFF00, 292},
    {0xFFFFFF, 293}, {0xC0DCC0, 294}, {0xA6CAF0, 295}, {0xFFFBF0, 296}, {0xA0A0A4, 297},
};

QIcon swatch(int stored)
{
    QPixmap pixmap(28, 14);
    pixmap.fill(ColorFromStored(stored));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

} // namespace

QString ColorName(const QColor &color)
{
    const auto distance = [&color](QRgb rgb) {
        const int r = qRed(rgb) - color.red();
        const int g = qGreen(rgb) - color.green();
        const int b = qBlue(rgb) - color.blue();
        return r * r + g * g + b * b;
    };
    const NamedColor *nearest = &kNames[0];
    for (const NamedColor &named : kNames) {
        if (distance(named.rgb) < distance(nearest->rgb))
            nearest = &named;
    }
    if (distance(nearest->rgb) == 0)
        return Str(nearest->text);
    return Str(nearest->text) + QStringLiteral(" (") + color.name() + QLatin1Char(')');
}

ColorBox::ColorBox(QWidget *parent)
    : QComboBox(parent)
{
    setIconSize(QSize(28, 14));
    for (int stored : kColors)
        addItem(swatch(stored), ColorName(ColorFromStored(stored)), stored);
    connect(this, &QComboBox::activated, this, [this](int) { emit colorChanged(storedColor()); });
}

void ColorBox::setStoredColor(int stored)
{
    int at = findData(stored);
    if (at < 0) {
        addItem(swatch(stored), ColorName(ColorFromStored(stored)), stored);
        at = count() - 1;
    }
    setCurrentIndex(at);
}

int ColorBox::storedColor() const
{
    return currentData().toInt();
}
