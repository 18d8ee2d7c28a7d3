#pragma once

#include <QDate>
#include <QDialog>
#include <QLocale>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// A deposit (positive amount) or a withdrawal (negative amount) and its day.
class TAggiungiFondi : public QDialog
{
    Q_OBJECT
public:
    explicit TAggiungiFondi(const QLocale &locale = QLocale::system(), QWidget *parent = nullptr);

    // OK: an empty amount closes the dialog adding nothing; a text that is not a number keeps
    // it open with the field marked
    void BitBtn1Click();
    // the amount to post, after an accepted OK with one
    std::optional<double> amount() const { return m_amount; }
    QDate day() const;

    QLineEdit *DBEdit1() const { return m_amountEdit; }
    QDateEdit *EDataAggiunta() const { return m_day; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLocale m_locale;
    QLabel *m_amountLabel;
    QLineEdit *m_amountEdit;
    QDateEdit *m_day;
    QPushButton *m_ok;
    std::optional<double> m_amount;
};
