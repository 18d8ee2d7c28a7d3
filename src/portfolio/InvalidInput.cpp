#include "InvalidInput.h"

#include <QLabel>
#include <QWidget>

void MarkInvalid(QWidget *field, QLabel *label)
{
    const QString red = QStringLiteral("color: red;");
    field->setStyleSheet(red + QStringLiteral(" border: 1px solid red;"));
    if (label)
        label->setStyleSheet(red);
    field->setFocus();
}

void ClearInvalid(QWidget *field, QLabel *label)
{
    field->setStyleSheet({});
    if (label)
        label->setStyleSheet({});
}
