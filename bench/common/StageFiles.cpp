#include "StageFiles.h"

#include "ProgramData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CopyFromStage(const QString &relative)
{
    const QString to = ProgramFolder() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::copy(QStringLiteral(TAVREL_STAGE_DIR "/") + relative, to);
    QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
}
