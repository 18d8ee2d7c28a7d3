#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks the name of a new portfolio.
class TPortafoglio : public QDialog
{
    Q_OBJECT
public:
    explicit TPortafoglio(QWidget *parent = nullptr);

    QString name() const; // as typed, spaces included
    QLineEdit *Edit1() const { return m_edit; }

public slots:
    void accept() override; // refused while the name is blank

private:
    QLabel *m_label;
    QLineEdit *m_edit;
};
