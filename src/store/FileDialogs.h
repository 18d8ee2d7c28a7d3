#pragma once

// Header only, for the window folders, as Dialogs.h: store itself never links the widgets.
#include "Dialogs.h"
#include "ULinguaggi.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QStandardPaths>

// The folder the user last saved a file to in this run; empty before the first save.
inline QString &LastSaveFolder()
{
    static QString folder;
    return folder;
}

// Where a save dialog opens: the last folder used, else the user's documents folder, never the
// program's working folder.
inline QString SaveStartFolder()
{
    const QString &last = LastSaveFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// A path in the kernel's folders, whose special files can block whoever reads them and where
// nothing is ever saved.
inline bool IsSystemPath(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const char *root : {"/proc", "/sys", "/dev"}) {
        const QString folder = QString::fromLatin1(root);
        if (clean == folder || clean.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Names a file by its name and kind alone. The stock provider reads a file's first bytes to
// tell its type, and a kernel file such as /proc/kmsg never answers: the dialog froze on it.
class PlainFileIcons : public QAbstractFileIconProvider
{
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        return icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                 : QAbstractFileIconProvider::File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return QAbstractFileIconProvider::type(info);
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// A save dialog that opens in SaveStartFolder, never reads a file to show it and steps back out
// of the kernel's folders.
inline void PrepareSaveDialog(QFileDialog &dialog)
{
    static PlainFileIcons icons;
    // the desktop's own dialog would list files its own way
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setDirectory(SaveStartFolder());
    // whether clicked into, typed or set: the folder the dialog's model lists
    if (auto *model = dialog.findChild<QFileSystemModel *>()) {
        QObject::connect(
            model, &QFileSystemModel::rootPathChanged, &dialog,
            [&dialog](const QString &folder) {
                if (IsSystemPath(folder))
                    dialog.setDirectory(SaveStartFolder());
            },
            Qt::QueuedConnection);
    }
}

// Runs the dialog: the file the user chose, empty when cancelled. Its folder is where the next
// save dialog opens. Qt remembers the last folder of every file dialog for the next one, which
// may not read kernel files as these do: it never keeps one of the kernel's folders.
inline QString RunSaveDialog(QFileDialog &dialog)
{
    const bool accepted = RunModal(dialog) == QDialog::Accepted;
    const QString file = accepted ? dialog.selectedFiles().value(0) : QString();
    if (!file.isEmpty() && !IsSystemPath(file))
        LastSaveFolder() = QFileInfo(file).absolutePath();
    if (IsSystemPath(dialog.directory().absolutePath()))
        dialog.setDirectory(SaveStartFolder());
    return file;
}

// That a file could not be written, and why, as the user can act on it. reason: what the
// writer itself said, used when the folder shows no cause.
inline QString WriteFailureText(const QString &file, const QString &reason = {})
{
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    QString why = reason;
    if (IsSystemPath(file))
        why = Str(308).arg(folder.absoluteFilePath());
    else if (!folder.isDir())
        why = Str(306);
    else if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        why = Str(307);
    QString text = Str(305).arg(QDir::toNativeSeparators(file));
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
    return text;
}
