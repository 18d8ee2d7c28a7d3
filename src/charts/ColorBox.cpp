#include "ColorBox.h"

#include "StoredColor.h"

#include <QPainter>
#include <QPixmap>

namespace {

// the standard colours, then a few extended ones, in the stored encoding
constexpr int kColors[] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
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

ColorBox::ColorBox(QWidget *parent)
    : QComboBox(parent)
{
    setIconSize(QSize(28, 14));
    for (int stored : kColors)
        addItem(swatch(stored), ColorFromStored(stored).name(), stored);
    connect(this, &QComboBox::activated, this, [this](int) { emit colorChanged(storedColor()); });
}

void ColorBox::setStoredColor(int stored)
{
    int at = findData(stored);
    if (at < 0) {
        addItem(swatch(stored), ColorFromStored(stored).name(), stored);
        at = count() - 1;
    }
    setCurrentIndex(at);
}

int ColorBox::storedColor() const
{
    return currentData().toInt();
}
