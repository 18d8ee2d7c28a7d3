#include "ExportFiles.h"

#include "StoreError.h"
#include "ULinguaggi.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace {

[[noreturn]] void fail(const QSaveFile &file)
{
    throw StoreError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

std::unique_ptr<QSaveFile> CreateExportFile(const QString &path)
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        fail(*file);
    return file;
}

void WriteExportData(QSaveFile &file, const char *data, qint64 size)
{
    if (file.write(data, size) != size)
        fail(file);
}

void CommitExportFile(QSaveFile &file)
{
    if (!file.commit())
        fail(file);
}

void SaveExportFile(const QString &path, const QByteArray &bytes)
{
    const auto file = CreateExportFile(path);
    WriteExportData(*file, bytes.constData(), bytes.size());
    CommitExportFile(*file);
}

void EnsureExportFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    std::error_code error;
    std::filesystem::create_directory(
        std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error || !QFileInfo(folder).isDir()) {
        const QString reason = error ? QString::fromLocal8Bit(error.message())
                                     : QStringLiteral("a file of that name is in the way");
        throw StoreError(QStringLiteral("%1: %2 (%3)").arg(folder, Str(248), reason));
    }
}
