#include "ExportCommands.h"

#include "DMProgetto.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "ExportRoutines.h"
#include "ExportSupport.h"
#include "IMainWindow.h"
#include "ProgramData.h"
#include "Progress.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Whatever way the export ends, the tray goes back to its idle icons.
class TrayIdleAfter
{
public:
    explicit TrayIdleAfter(IMainWindow &window)
        : m_window(window)
    { }
    ~TrayIdleAfter() { m_window.setTrayBusy(false); }
    TrayIdleAfter(const TrayIdleAfter &) = delete;
    TrayIdleAfter &operator=(const TrayIdleAfter &) = delete;

private:
    IMainWindow &m_window;
};

// The timer stays off for the export and the progress window shows only while the main
// window is visible; both are given back also when the export fails.
void runMetastock(IMainWindow &mainWindow, TProgetto &progetto, TArchivio &archivio,
    TQuotazioni &quotes, const QString &folder, const ProgressFactory &makeProgress)
{
    if (!IsExportFolder(folder))
        return;
    const TimerSuspension suspended(mainWindow);
    const TrayIdleAfter idle(mainWindow);
    NullProgress unseen;
    const std::unique_ptr<IProgress> window = makeProgress ? makeProgress() : nullptr;
    ExportMetastock(progetto, archivio, quotes, folder, window ? *window : unseen,
        mainWindow.mainWindowVisible());
}

} // namespace

bool SelectFolder(
    QWidget *parent, const QString &title, const QString &initialFolder, QString &folder)
{
    // the save dialogs' own guards: no file read to show it, never a kernel folder to list
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    PrepareSaveDialog(dialog);
    if (QFileInfo(initialFolder).isDir() && !IsSystemPath(initialFolder))
        dialog.setDirectory(initialFolder);
    // run as the platform's chooser ran, outside the hooks of the program's own dialogs
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QString chosen = accepted ? dialog.selectedFiles().value(0) : QString();
    if (IsSystemPath(dialog.directory().absolutePath()))
        dialog.setDirectory(SaveStartFolder());
    folder = chosen.isEmpty() || IsSystemPath(chosen) ? QString() : QDir::cleanPath(chosen);
    return !folder.isEmpty();
}

void AEsportaMetastockExecute(QWidget *parent, IMainWindow &mainWindow, TProgetto &progetto,
    TArchivio &archivio, TQuotazioni &quotes, const ProgressFactory &makeProgress)
{
    QString folder;
    {
        const TimerSuspension suspended(mainWindow);
        // a cancelled choice exported nothing, so nothing finished either
        if (!SelectFolder(parent, Str(44), ProgramFolder(), folder))
            return;
    }
    try {
        runMetastock(mainWindow, progetto, archivio, quotes, folder, makeProgress);
    } catch (const StoreError &e) {
        ShowMessage(parent, QMessageBox::Warning, e.message());
        return;
    }
    ShowMessage(parent, QMessageBox::Information, Str(45));
}

bool AcceptCsvTarget(QWidget *parent, const QString &path)
{
    const QFileInfo file(path);
    if (!QFileInfo(file.absolutePath()).isDir()) {
        ShowMessage(
            parent, QMessageBox::Warning, file.absolutePath() + QLatin1Char('\n') + Str(117));
        return false;
    }
    if (file.exists())
        return true;
    return ShowMessage(parent, QMessageBox::Question, path + QLatin1Char('\n') + Str(119),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void AEsportaCSVExecute(QWidget *parent, IMainWindow &mainWindow, TProgetto &progetto,
    TArchivio &archivio, TQuotazioni &quotes, const QString &proposedName)
{
    // the dialog lets window messages run, and a timed download would move the registry
    const TimerSuspension suspended(mainWindow);
    const QStringList filters = { QStringLiteral("CSV (*.csv)"), QStringLiteral("ASCII (*.txt)") };
    QFileDialog dialog(parent, StrPlain(196));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    PrepareSaveDialog(dialog);
    dialog.setNameFilters(filters);
    dialog.selectFile(proposedName);
    // a refused file goes back to the dialog, as it was left
    QString file;
    do {
        file = RunSaveDialog(dialog);
        if (file.isEmpty())
            return;
    } while (!AcceptCsvTarget(parent, file));
    // only the folder of the named file is used
    const QString folder = QFileInfo(file).absolutePath();
    const CsvForm form
        = dialog.selectedNameFilter() == filters.at(1) ? CsvForm::Text : CsvForm::Csv;

    QString failure;
    {
        const WaitCursor busy;
        try {
            ExportCsv(progetto, archivio, quotes, folder, form);
        } catch (const StoreError &e) {
            failure = e.message();
        }
    }
    // after a failure the window keeps what it shows: a rebuild would meet a registry in use
    // again and tell the same failure twice
    if (!failure.isEmpty()) {
        ShowMessage(parent, QMessageBox::Warning, failure);
        return;
    }
    mainWindow.FillStockTree();
}

QString AutomaticExport(const ImpostazioniRow &settings, IMainWindow &mainWindow,
    TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotes,
    const ProgressFactory &makeProgress)
{
    const bool csv = settings.TipExp == 1;
    if (!settings.AutoSaveMetastock || (settings.TipExp != 0 && !csv))
        return {};
    const QString what = (csv ? StrPlain(196) : StrPlain(23)) + QStringLiteral(" - ");
    const QString &folder = settings.DirMetastock;
    if (!IsExportFolder(folder))
        return what + StrColon(57) + QStringLiteral(" \"") + folder + QStringLiteral("\"\r");
    try {
        if (csv) {
            const WaitCursor busy;
            ExportCsv(progetto, archivio, quotes, folder);
        } else {
            runMetastock(mainWindow, progetto, archivio, quotes, folder, makeProgress);
        }
    } catch (const StoreError &e) {
        return what + e.message() + QStringLiteral("\r");
    }
    return {};
}
