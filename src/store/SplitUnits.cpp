#include "SplitUnits.h"

#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "ProgramData.h"
#include "StoreError.h"

#include <QHash>

#include <cmath>
#include <memory>

double SplitFactor(double split)
{
    const double factor = 1.0 + split / 100.0;
    return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

PurchaseUnits PurchaseUnitsOn(const TQuotazioni &quotes, const QDate &purchase)
{
    return { SplitFactor(quotes.SplitOnOrBefore(purchase)) };
}

QList<OperazioneRow> SalesInPurchaseUnits(QList<OperazioneRow> operations)
{
    // one open file per stock, however many operations it has
    QHash<QString, std::shared_ptr<TQuotazioni>> files;
    for (OperazioneRow &op : operations) {
        if (!op.DataVendita.isValid() || !op.DataAcquisto.isValid())
            continue;
        const auto path = ExistingQuoteFilePath(op.NomeNAzione, op.Id_Azione);
        if (!path)
            continue;
        try {
            auto &quotes = files[*path];
            if (!quotes) {
                quotes = std::make_shared<TQuotazioni>();
                quotes->OpenQuoteFile(*path);
            }
            op.ValutaVendita = PurchaseUnitsOn(*quotes, op.DataAcquisto)
                                   .fromDay(op.ValutaVendita, quotes->SplitOnOrBefore(op.DataVendita));
        } catch (const StoreError &) {
            // the sale counts as stored
        }
    }
    return operations;
}
