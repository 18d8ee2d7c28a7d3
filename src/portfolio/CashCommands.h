#pragma once

class IMainWindow;
class QWidget;
class TArchivio;
class TProgetto;

// The cash window. The download timer waits while it is open, so no timed download moves the
// rows it shows; the tree is rebuilt after it closes, as the funds it adds show there.
void AGestEconExecute(QWidget *parent, IMainWindow &main, TProgetto &progetto, TArchivio &archivio);
