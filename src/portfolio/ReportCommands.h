#pragma once

class IMainWindow;
class QWidget;
class TProgetto;

// The preview of the open portfolio's operations, modal, the download timer suspended while it
// is open. Reads the portfolio only: the main window's holding stays where it was.
void AStmpOperazioniExecute(QWidget *parent, IMainWindow &main, const TProgetto &progetto);
