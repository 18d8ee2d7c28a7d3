#include "TestRoot.h"

#include "ProgramData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

void copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    if (!QFile::copy(from, to))
        ADD_FAILURE() << "cannot copy " << from.toStdString() << " to " << to.toStdString();
    QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
}

} // namespace

TestRoot::TestRoot()
{
    const QString root = m_dir.path();
    copyFile(stageFile(QStringLiteral("Archivio/Archivio.tvr")), root + QStringLiteral("/Archivio/Archivio.tvr"));
    copyFile(fixtureFile(QStringLiteral("Impostazioni-empty.tvr")), root + QStringLiteral("/Archivio/Impostazioni.tvr"));
    for (const char *seed : {"Seed/Quotazioni.tvr", "Seed/Portafoglio.por", "Linguaggi/Italiano.lng",
                             "Linguaggi/English.lng"})
        copyFile(stageFile(QString::fromLatin1(seed)), root + QLatin1Char('/') + QString::fromLatin1(seed));
    QDir(root).mkpath(QStringLiteral("Tmp"));
    QDir(root).mkpath(QStringLiteral("Bin"));
    SetProgramFolder(root);
    SetPortfolio({}, {});
}

void TestRoot::installDemo()
{
    copyFile(stageFile(QStringLiteral("Archivio/Impostazioni.tvr")), file(QStringLiteral("Archivio/Impostazioni.tvr")));
    copyFile(stageFile(QStringLiteral("Archivio/1.por")), file(QStringLiteral("Archivio/1.por")));
}

void TestRoot::installDemoHistory()
{
    copyFile(demoStageFile(QStringLiteral("Archivio/Archivio.tvr")),
             file(QStringLiteral("Archivio/Archivio.tvr")));
    for (const QString &quotes : demoQuoteFiles())
        copyFile(demoStageFile(quotes), file(quotes));
}

QStringList TestRoot::demoQuoteFiles()
{
    QStringList out;
    const QDir stage(QStringLiteral(TAVREL_DEMO_STAGE_DIR));
    QDirIterator it(stage.filePath(QStringLiteral("Quotazioni")), {QStringLiteral("*.tvr")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << stage.relativeFilePath(it.next());
    out.sort();
    return out;
}

void TestRoot::addPortfolioFile(const QString &name)
{
    copyFile(file(QStringLiteral("Seed/Portafoglio.por")), file(QStringLiteral("Archivio/") + name));
}

QString TestRoot::stageFile(const QString &relative)
{
    return QStringLiteral(TAVREL_STAGE_DIR "/") + relative;
}

QString TestRoot::demoStageFile(const QString &relative)
{
    return QStringLiteral(TAVREL_DEMO_STAGE_DIR "/") + relative;
}

QString TestRoot::fixtureFile(const QString &relative)
{
    return QStringLiteral(TAVREL_FIXTURES_DIR "/") + relative;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    f.write(bytes);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
