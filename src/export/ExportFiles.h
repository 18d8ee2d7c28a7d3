#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSaveFile;

// Files of an export are written to a temporary file and renamed over the target when
// complete, so a failed export leaves the earlier file, never a half-written one. Failures
// throw StoreError naming the file.
std::unique_ptr<QSaveFile> CreateExportFile(const QString &path);
void WriteExportData(QSaveFile &file, const char *data, qint64 size);
void CommitExportFile(QSaveFile &file);
void SaveExportFile(const QString &path, const QByteArray &bytes);

// Creates one folder level when missing; throws StoreError naming the folder when it cannot.
void EnsureExportFolder(const QString &folder);
