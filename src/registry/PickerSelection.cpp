#include "PickerSelection.h"

#include "DMProgetto.h"
#include "DbTransaction.h"
#include "ProgramData.h"

#include <QSet>

#include <algorithm>

namespace {

bool sameStock(const TSelez &picked, const PortafoglioRow &row)
{
    return picked.SelezId == row.id_Azione && SameCountry(picked.SelezCountry, row.Nazione);
}

bool hasOwnThresholds(const PortafoglioRow &row, const ImpostazioniRow &settings)
{
    return row.MaxPerd != settings.MaxPerd || row.MaxGua != settings.MaxGua
        || row.Stop != settings.TrailingStop || row.Massimo != 0 || row.Minimo != 0;
}

// The rows the selection leaves out. A row an open operation points to counts as held even
// when its flag says otherwise: removing it would orphan the operation.
QList<PortafoglioRow> unpickedRows(const TProgetto &progetto, const QList<TSelez> &selection)
{
    QSet<int> open;
    for (const OperazioneRow &op :
        progetto.Operazioni(QStringLiteral("DataVendita IS NULL OR DataVendita = ''")))
        open.insert(op.id);
    QList<PortafoglioRow> out;
    for (const PortafoglioRow &row : progetto.Portafoglio()) {
        const bool held = row.Acquistate || (row.id_Trans > 0 && open.contains(row.id_Trans));
        const bool picked = std::any_of(
            selection.begin(), selection.end(), [&](const TSelez &s) { return sameStock(s, row); });
        if (!held && !picked)
            out << row;
    }
    return out;
}

} // namespace

void ApplyPickerSelection(TProgetto &progetto, const QList<TSelez> &selection, OwnThresholds own)
{
    DbTransaction transaction(progetto.database());
    const ImpostazioniRow settings = progetto.EnsureSettingsRow();

    for (const PortafoglioRow &row : unpickedRows(progetto, selection)) {
        if (own == OwnThresholds::Keep && hasOwnThresholds(row, settings))
            continue;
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

bool DropsOwnThresholds(const TProgetto &progetto, const QList<TSelez> &selection)
{
    const ImpostazioniRow settings = progetto.Impostazioni().value_or(ImpostazioniRow::Defaults());
    const QList<PortafoglioRow> rows = unpickedRows(progetto, selection);
    return std::any_of(rows.begin(), rows.end(),
        [&](const PortafoglioRow &row) { return hasOwnThresholds(row, settings); });
}
