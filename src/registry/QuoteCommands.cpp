#include "QuoteCommands.h"

#include "DMArchivio.h"
#include "Dialogs.h"
#include "FImpostaSplit.h"
#include "FModificaValori.h"
#include "FNewQuotazione.h"
#include "IMainWindow.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QDateEdit>

void BBAggiungiClick(
    QWidget *parent, IMainWindow &main, TQuotazioni &quotes, int stockId, const QString &country)
{
    TimerSuspension suspension(main);
    // the whole file is searched: its unique index on Data would refuse the day anyway
    TNewQuotazione dialog(
        [&quotes](const QDate &day) {
            try {
                return quotes.QuoteOn(day).has_value();
            } catch (const StoreError &) {
                return false;
            }
        },
        parent);
    if (RunModal(dialog) == QDialog::Accepted && dialog.row()) {
        QuoteRow row = *dialog.row();
        row.id_azione = stockId;
        row.Nazione = country;
        try {
            quotes.InsertFixedQuote(row);
        } catch (const StoreError &) {
            // nothing is added; the reload shows the file as it is
        }
    }
    main.TCMainChange();
}

void BBCancellaClick(QWidget *parent, IMainWindow &main, TQuotazioni &quotes, const QuoteRow &row)
{
    TimerSuspension suspension(main);
    const QString file = quotes.path();
    const auto answer = ShowMessage(parent, QMessageBox::Question, Str(233),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes && quotes.isOpen() && quotes.path() == file) {
        try {
            quotes.DeleteQuote(row.id);
        } catch (const StoreError &) {
            // nothing is deleted; the reload shows the file as it is
        }
    }
    main.TCMainChange();
}

void DBAzioniDblClick(QWidget *parent, IMainWindow &main, TQuotazioni &quotes, TArchivio &archivio,
    int stockId, const QuoteRow &row)
{
    TimerSuspension suspension(main);
    const QString file = quotes.path();
    TModificaValori dialog(row, parent);
    dialog.date()->setEnabled(false);
    if (RunModal(dialog) == QDialog::Accepted && quotes.isOpen() && quotes.path() == file) {
        try {
            quotes.UpdateQuote(dialog.state().row());
            if (dialog.state().releasesFixedRow())
                archivio.SetUltimoStorico(stockId, {});
        } catch (const StoreError &) {
            // the reload shows the file as it is
        }
    }
    main.TCMainChange();
}

void AImponiSplitExecute(QWidget *parent, IMainWindow &main, TQuotazioni &quotes)
{
    TimerSuspension suspension(main);
    if (!quotes.isOpen())
        return;
    try {
        TImpostaSplit list(quotes, parent);
        RunModal(list);
        quotes.ApplySplits();
    } catch (const StoreError &e) {
        ShowMessage(parent, QMessageBox::Critical, Str(136) + QLatin1Char('\n') + e.message());
    }
    main.TCMainChange();
}
