#pragma once

#include "ULinguaggi.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

// The OK and Cancel buttons of a dialog, captioned from the language table.
inline QDialogButtonBox *OkCancelButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Str(77));
    buttons->button(QDialogButtonBox::Cancel)->setText(Str(78));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
