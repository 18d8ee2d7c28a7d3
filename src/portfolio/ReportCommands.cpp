#include "ReportCommands.h"

#include "Dialogs.h"
#include "IMainWindow.h"
#include "OperationsReport.h"
#include "StmpOperazioni.h"

void AStmpOperazioniExecute(QWidget *parent, IMainWindow &main, const TProgetto &progetto)
{
    const TimerSuspension suspended(main);
    TSOperazioni preview(ReadOperationsReport(progetto), parent);
    RunModal(preview);
}
