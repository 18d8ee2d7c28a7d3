#include "TradeCommands.h"

#include "DMArchivio.h"
#include "Dialogs.h"
#include "FAcquisti.h"
#include "FVendite.h"
#include "IMainWindow.h"
#include "StoreError.h"

namespace {

ImpostazioniRow settingsOf(const TProgetto &progetto)
{
    try {
        if (const auto settings = progetto.Impostazioni())
            return *settings;
    } catch (const StoreError &) { }
    return ImpostazioniRow::Defaults();
}

} // namespace

bool AAcquistareExecute(QWidget *parent, IMainWindow &main, TProgetto &progetto,
    const TArchivio &archivio, const TQuotazioni &quotes, const PortafoglioRow &holding,
    const QString &treeCountry)
{
    TimerSuspension suspension(main);
    bool bought = false;
    try {
        OperazioneRow operation;
        operation.NomeNAzione = treeCountry;
        operation.Id_Azione = holding.id_Azione;
        if (const auto stock = archivio.stock(holding.id_Azione)) {
            operation.NomeAzione = stock->NomeAzione;
            if (const auto index = archivio.index(stock->id_padre))
                operation.NomeIndice = index->NomePadre;
        }
        TAcquisti dialog(settingsOf(progetto), quotes, parent);
        if (RunModal(dialog) == QDialog::Accepted && dialog.values()) {
            const PurchaseValues v = *dialog.values();
            operation.DataAcquisto = dialog.day();
            operation.ValutaAcquisto = v.valuta;
            operation.Quantita = v.quantita;
            bought = progetto.CommitPurchase(holding.id, operation, v.maxPerd, v.maxGua, v.stop)
                         .has_value();
        }
    } catch (const StoreError &e) {
        ShowMessage(parent, QMessageBox::Critical, e.message());
    }
    main.TCMainChange();
    return bought;
}

bool AVendereExecute(QWidget *parent, IMainWindow &main, TProgetto &progetto,
    const TQuotazioni &quotes, const PortafoglioRow &holding)
{
    TimerSuspension suspension(main);
    bool sold = false;
    try {
        TVendite dialog(holding, quotes, parent);
        if (RunModal(dialog) == QDialog::Accepted)
            sold = progetto.CommitSale(holding.id, dialog.day(), dialog.price(), dialog.units());
    } catch (const StoreError &e) {
        ShowMessage(parent, QMessageBox::Critical, e.message());
    }
    main.TCMainChange();
    return sold;
}
