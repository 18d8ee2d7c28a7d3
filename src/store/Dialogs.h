#pragma once

// Header only, for the window folders: store itself never links the widgets.
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>

#include <functional>

// How modal windows and message boxes are run. Tests put their own answers here, so a
// command that asks the user runs without a person.
struct DialogHooks
{
    std::function<int(QDialog &)> runModal;
    std::function<QMessageBox::StandardButton(QMessageBox &)> runMessage;
};

inline DialogHooks &dialogHooks()
{
    static DialogHooks hooks;
    return hooks;
}

// A dialog whose owner is not on screen (the start-up runs before the main window shows)
// would open in a corner: it is centred on the screen instead.
inline void PlaceDialog(QDialog &dialog)
{
    const QWidget *owner = dialog.parentWidget();
    if (owner && owner->isVisible())
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog.adjustSize();
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
}

inline int RunModal(QDialog &dialog)
{
    PlaceDialog(dialog);
    return dialogHooks().runModal ? dialogHooks().runModal(dialog) : dialog.exec();
}

// A message box with the program's caption.
inline QMessageBox::StandardButton ShowMessage(QWidget *parent, QMessageBox::Icon icon,
                                               const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    // a box is never stacked over the same box, as when a timer meets the failure again while
    // the first one waits for the user: the second asking gets the default answer
    static QStringList showing;
    if (showing.contains(text))
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    showing.append(text);
    struct Shown
    {
        const QString &text;
        ~Shown() { showing.removeOne(text); }
    } shown{text};
    QMessageBox box(icon, QStringLiteral("Tavrel"), text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (dialogHooks().runMessage)
        return dialogHooks().runMessage(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
