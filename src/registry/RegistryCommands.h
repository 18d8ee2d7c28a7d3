#pragma once

class IMainWindow;
class QWidget;
class TArchivio;
class TProgetto;

// The stock picker: choose the countries, then tick the stocks the portfolio follows. OK makes
// the portfolio follow the ticked stocks of the chosen countries and rebuilds the tree; held
// stocks stay, whatever their country, and removing stocks with thresholds of their own asks
// first. Cancel in either window changes nothing. The download timer waits meanwhile.
void ApriElencoCompletoExecute(
    QWidget *parent, IMainWindow &main, TArchivio &archivio, TProgetto &progetto);

// The stock list; the tree is rebuilt afterwards, so changes show at once. The download timer
// waits meanwhile.
void AMostraElencoAzioniExecute(
    QWidget *parent, IMainWindow &main, TArchivio &archivio, TProgetto &progetto);
