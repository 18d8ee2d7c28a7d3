#pragma once

#include "DMQuotazioni.h"

class IMainWindow;
class QWidget;
class TArchivio;

// The hand corrections of the quote grid and the split list. Each suspends the download timer
// while it runs, so no timed download moves the quote file under it, and reloads the quote view.

// The add dialog; its row is stored as a fixed row of the stock.
void BBAggiungiClick(
    QWidget *parent, IMainWindow &main, TQuotazioni &quotes, int stockId, const QString &country);
// Deletes the row after the user confirms, when the quote file is still the one it came from.
void BBCancellaClick(QWidget *parent, IMainWindow &main, TQuotazioni &quotes, const QuoteRow &row);
// The edit dialog on the row, its date shown disabled. OK stores the row; releasing a row that
// was fixed empties the stock's UltimoStorico (the registry is bound to the stock's country), so
// the next history download fetches the whole history and the service's values come back.
void DBAzioniDblClick(QWidget *parent, IMainWindow &main, TQuotazioni &quotes, TArchivio &archivio,
    int stockId, const QuoteRow &row);

// The split list of the open quote file, then every row's adjustment rewritten from it however
// the list closed, in one transaction: a failure is reported and leaves every row as it was.
void AImponiSplitExecute(QWidget *parent, IMainWindow &main, TQuotazioni &quotes);
