#pragma once

#include "DMProgetto.h"

class IMainWindow;
class QWidget;
class TArchivio;
class TQuotazioni;

// Buying and selling the stock selected in the tree. Each suspends the download timer while its
// dialog is open, so no timed download moves the portfolio row or the quote file it acts on,
// commits in one transaction (a failure is reported and leaves nothing written) and reloads the
// quote view. True when the portfolio changed.

// holding: the selected stock's row; the registry is bound to its country; treeCountry: the
// country as the tree shows it, which the operation records
bool AAcquistareExecute(QWidget *parent, IMainWindow &main, TProgetto &progetto,
    const TArchivio &archivio, const TQuotazioni &quotes, const PortafoglioRow &holding,
    const QString &treeCountry);
bool AVendereExecute(QWidget *parent, IMainWindow &main, TProgetto &progetto,
    const TQuotazioni &quotes, const PortafoglioRow &holding);
