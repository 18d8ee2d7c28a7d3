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
    // under a parent's style sheet even an empty one restyles the widget: every reload of the
    // quote view clears five edits
    for (QWidget *w : {field, static_cast<QWidget *>(label)}) {
        if (w && !w->styleSheet().isEmpty())
            w->setStyleSheet({});
    }
}
