/*
 * Runs the cash window modally with the download timer suspended, shows a store failure as a
 * warning, then rebuilds the main window's tree.
 */
#include "CashCommands.h"

#include "Dialogs.h"
#include "FGestEcon.h"
#include "IMainWindow.h"
#include "StoreError.h"

void AGestEconExecute(QWidget *parent, IMainWindow &main, TProgetto &progetto, TArchivio &archivio)
{
    TimerSuspension suspension(main);
    try {
        TGestEcon window(progetto, archivio, parent);
        RunModal(window);
    } catch (const StoreError &e) {
        ShowMessage(parent, QMessageBox::Warning, e.message());
    }
    main.FillStockTree();
}
