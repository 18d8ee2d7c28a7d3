/*
 * Runs the two registry windows from the main window. Each keeps the download timer suspended for
 * its whole run and rebuilds the stock tree once its windows close normally.
 */
#include "RegistryCommands.h"

#include "DMArchivio.h"
#include "DMProgetto.h"
#include "Dialogs.h"
#include "FElencoAzioni.h"
#include "FScegliAzioni.h"
#include "FSceltaNazioni.h"
#include "IMainWindow.h"
#include "PickerSelection.h"
#include "StoreError.h"
#include "ULinguaggi.h"

void ApriElencoCompletoExecute(
    QWidget *parent, IMainWindow &main, TArchivio &archivio, TProgetto &progetto)
{
    // The suspension lasts to the end of the function, across every return below, including cancel
    // and error.
    TimerSuspension suspension(main);
    try {
        // new rows take their thresholds from it
        progetto.EnsureSettingsRow();

        TSceltaNazioni chooser(parent);
        if (RunModal(chooser) != QDialog::Accepted)
            return;

        // The progress window serves only while the picker is built, and it is released before the
        // picker is shown modal.
        auto progress = main.createProgress();
        TScegliAzioni picker(
            chooser.checkedCountries(), archivio, progetto.Portafoglio(), *progress, parent);
        progress.reset();
        if (RunModal(picker) != QDialog::Accepted)
            return;

        const QList<TSelez> selection = CollectSelection(*picker.model());
        // thresholds set by hand are not lost without a word; No keeps those stocks followed
        OwnThresholds own = OwnThresholds::Drop;
        // Asked only when the selection would drop stocks with thresholds of their own. Any answer
        // but Yes keeps them, and No is the default button.
        if (DropsOwnThresholds(progetto, selection)
            && ShowMessage(parent, QMessageBox::Question, Str(267),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
            own = OwnThresholds::Keep;
        ApplyPickerSelection(progetto, selection, own);
    } catch (const StoreError &e) {
        ShowMessage(parent, QMessageBox::Critical, e.message());
        return;
    }
    main.FillStockTree();
}

void AMostraElencoAzioniExecute(
    QWidget *parent, IMainWindow &main, TArchivio &archivio, TProgetto &)
{
    TimerSuspension suspension(main);
    try {
        TElencoAzioni list(archivio, parent);
        // The tree is rebuilt however the list closed.
        RunModal(list);
        main.FillStockTree();
    } catch (...) {
        // nothing here may stop the main window
    }
}
