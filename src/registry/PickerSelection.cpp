#include "PickerSelection.h"

#include "DMProgetto.h"
#include "DbTransaction.h"
#include "ProgramData.h"

#include <algorithm>

namespace {

bool sameStock(const TSelez &picked, const PortafoglioRow &row)
{
    return picked.SelezId == row.id_Azione && SameCountry(picked.SelezCountry, row.Nazione);
}

} // namespace

void ApplyPickerSelection(TProgetto &progetto, const QList<TSelez> &selection)
{
    DbTransaction transaction(progetto.database());
    const ImpostazioniRow settings = progetto.EnsureSettingsRow();

    for (const PortafoglioRow &row : progetto.Portafoglio()) {
        const bool picked = std::any_of(
            selection.begin(), selection.end(), [&](const TSelez &s) { return sameStock(s, row); });
        if (!picked)
            progetto.DeletePortafoglio(row.id);
    }

    const QList<PortafoglioRow> kept = progetto.Portafoglio();
    for (const TSelez &s : selection) {
        if (std::any_of(kept.begin(), kept.end(),
                [&](const PortafoglioRow &row) { return sameStock(s, row); }))
            continue;
        PortafoglioRow row;
        row.Nazione = s.SelezCountry;
        row.id_Azione = s.SelezId;
        row.Acquistate = false;
        row.Quantita = 0;
        row.MaxPerd = settings.MaxPerd;
        row.MaxGua = settings.MaxGua;
        row.Stop = settings.TrailingStop;
        progetto.AppendPortafoglio(row);
    }
    transaction.commit();
}
