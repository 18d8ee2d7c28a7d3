#include "TextPaint.h"

#include <QLabel>
#include <QVariant>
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

namespace {

const char *const kCaption = "valueCaption";

void refreshName(QLabel *label)
{
    const QString caption = label->property(kCaption).toString();
    if (!caption.isEmpty())
        label->setAccessibleName(QString(caption + QLatin1Char(' ') + label->text()).trimmed());
}

} // namespace

void ShowValue(QLabel *label, const ShownValue &value)
{
    label->setText(value.text);
    PaintText(label, value.colour);
    refreshName(label);
}

void NameValueLabel(QLabel *label, const QString &caption)
{
    label->setProperty(kCaption, caption);
    refreshName(label);
}

void SetValueText(QLabel *label, const QString &text)
{
    label->setText(text);
    refreshName(label);
}

QLabel *CaptionFor(QWidget *field, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    if (auto *value = qobject_cast<QLabel *>(field))
        NameValueLabel(value, text);
    else
        field->setAccessibleName(text);
    return label;
}
