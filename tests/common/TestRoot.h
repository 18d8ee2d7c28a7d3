#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A program root of its own in a temporary folder, laid out as an install lays it out:
// the registry, the templates and the language files, with an empty list of portfolios.
// It becomes ProgramFolder for the life of the object.
class TestRoot
{
public:
    TestRoot();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    // copies the demo list of portfolios and its portfolio file over the empty list
    void installDemo();
    // lays out the Demo's history as a new root gets it: the quote files of its stocks and the
    // registry that remembers them (TestRoot() alone lays out neither)
    void installDemoHistory();
    // the Demo's quote files, relative to a root
    static QStringList demoQuoteFiles();
    // a portfolio file copied from the template under Archivio
    void addPortfolioFile(const QString &name);
    static QString stageFile(const QString &relative);
    static QString fixtureFile(const QString &relative);
    static QString demoStageFile(const QString &relative);

private:
    QTemporaryDir m_dir;
};

// Writes text to a file, making its folder.
void WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);
