#pragma once

#include "Progress.h"

#include <QString>

#include <functional>
#include <memory>

class IMainWindow;
class QWidget;
class TArchivio;
class TProgetto;
class TQuotazioni;
struct ImpostazioniRow;


// The folder chooser of the exports and of the settings dialog: true and the chosen folder
// (no trailing "/" except for the root), or false and empty text when cancelled or a kernel
// folder was chosen. It starts in initialFolder when that folder exists, else where a save
// dialog would, and never lists a kernel folder.
bool SelectFolder(
    QWidget *parent, const QString &title, const QString &initialFolder, QString &folder);

// "Export in MetaStock format": asks for a folder and exports the portfolio into it. Ends
// with "MetaStock export finished."; a failure is shown instead, naming the file, and a
// cancelled choice ends without a word.
void AEsportaMetastockExecute(QWidget *parent, IMainWindow &mainWindow, TProgetto &progetto,
    TArchivio &archivio, TQuotazioni &quotes, const ProgressFactory &makeProgress);

// "Export CSV": the save dialog proposes proposedName (the download code of the selected
// stock); its folder receives the export, as CSV or, with the "ASCII (*.txt)" filter, as text.
// A file AcceptCsvTarget refuses sends the user back to the dialog. Then the stock tree is
// rebuilt; a failure is shown instead, naming the file.
void AEsportaCSVExecute(QWidget *parent, IMainWindow &mainWindow, TProgetto &progetto,
    TArchivio &archivio, TQuotazioni &quotes, const QString &proposedName);

// Whether the CSV save dialog may close on the file at path: its folder must exist (a warning
// names the folder otherwise), and a file that does not exist yet needs a Yes to go on.
bool AcceptCsvTarget(QWidget *parent, const QString &path);

// The export the settings ask for after a download by command: MetaStock (TipExp 0) or CSV
// (TipExp 1) into DirMetastock. Returns the lines to append to the download report, each
// ending in a carriage return: an unset or missing folder, or the failure that ended the
// export. Empty when all went well or no export is asked for.
QString AutomaticExport(const ImpostazioniRow &settings, IMainWindow &mainWindow,
    TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotes,
    const ProgressFactory &makeProgress);
