#include "TextPaint.h"

#include <QLabel>
#include <QWidget>

void PaintText(QWidget *widget, TextColour colour)
{
    // "green" is (0, 128, 0)
    switch (colour) {
    case TextColour::Black:
        widget->setStyleSheet(QStringLiteral("color: black;"));
        break;
    case TextColour::Green:
        widget->setStyleSheet(QStringLiteral("color: green;"));
        break;
    case TextColour::Red:
        widget->setStyleSheet(QStringLiteral("color: red;"));
        break;
    }
}

void ShowValue(QLabel *label, const ShownValue &value)
{
    label->setText(value.text);
    PaintText(label, value.colour);
}
