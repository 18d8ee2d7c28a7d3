#pragma once

#include "Dialogs.h"

#include <QStringList>

#include <functional>

// Answers the program's modal windows and message boxes in tests. Each modal window is handed
// to onModal (which returns the dialog's result); each message box is logged and answered.
class DialogScript
{
public:
    DialogScript();
    ~DialogScript();

    std::function<int(QDialog &)> onModal = [](QDialog &) { return int(QDialog::Rejected); };
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList messages; // texts of the message boxes shown
    QStringList modalTitles; // captions of the modal windows shown
};
