#pragma once

#include <QDialog>

class QLabel;

// About the program: name, version, a few words.
class TInfoProgramma : public QDialog
{
    Q_OBJECT
public:
    explicit TInfoProgramma(QWidget *parent = nullptr);

    QString versionLine() const;

    static QString productPage();

private:
    QLabel *m_version;
};
