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
    {0x000000, 283}, {0x000080, 284}, {0x008000, 285}, {0x008080, 286}, {0x800000, 287},
    {0x800080, 288}, {0x808000, 289}, {0x808080, 290}, {0xC0C0C0, 291}, {0x0000FF, 292},
    {0x00FF00, 293}, {0x00FFFF, 294}, {0xFF0000, 295}, {0xFF00FF, 296}, {0xFFFF00, 297},
    {0xFFFFFF, 298}, {0xC0DCC0, 299}, {0xA6CAF0, 300}, {0xFFFBF0, 301}, {0xA0A0A4, 302},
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
    for (int stored : kColors)
        addItem(ColorName(ColorFromStored(stored)), stored);
    connect(this, &QComboBox::activated, this, [this](int) { emit colorChanged(storedColor()); });
}

void ColorBox::setStoredColor(int stored)
{
    int at = findData(stored);
    if (at < 0) {
        addItem(m_swatches ? swatch(stored) : QIcon(), ColorName(ColorFromStored(stored)), stored);
        at = count() - 1;
    }
    setCurrentIndex(at);
}

void ColorBox::showEvent(QShowEvent *event)
{
    // the swatches, and the list that shows them, are made when the box is first shown: the
    // analysis window holds a dozen boxes on pages that may never be opened
    if (!m_swatches) {
        m_swatches = true;
        setIconSize(QSize(28, 14));
        for (int i = 0; i < count(); ++i)
            setItemIcon(i, swatch(itemData(i).toInt()));
    }
    QComboBox::showEvent(event);
}

int ColorBox::storedColor() const
{
    return currentData().toInt();
}
