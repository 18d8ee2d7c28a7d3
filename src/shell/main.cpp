#include "Dialogs.h"
#include "FPrincipale.h"
#include "ProgramData.h"
#include "Startup.h"
#include "StoreError.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetProgramFolder(ProgramFolderFromExecutable(QCoreApplication::applicationFilePath()));
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    // no display name: Qt would append it to every caption the program sets
    // while the window sits in the tray, closing a message box must not end the program
    QApplication::setQuitOnLastWindowClosed(false);

    DataModules modules;
    const std::unique_ptr<RootClaim> claim = OpenProgramRoot(modules);
    if (!claim)
        return 1;

    std::unique_ptr<TPrincipale> window = StartUp(modules);
    if (!window)
        return 0;
    window->showMaximized();
    const int result = QApplication::exec();
    window.reset();
    return result;
}
