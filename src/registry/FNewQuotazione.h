#pragma once

#include "DMQuotazioni.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;

// A day entered by hand: the five values and the day. OK accepts only when every check passes.
class TNewQuotazione : public QDialog
{
    Q_OBJECT
public:
    // dayStored: whether the quote file already holds a row for the day
    explicit TNewQuotazione(
        std::function<bool(const QDate &)> dayStored, QWidget *parent = nullptr);

    // the row to store, after an accepted OK
    std::optional<QuoteRow> row() const { return m_row; }
    QLineEdit *edit(int field) const { return m_edits[field]; }
    QDateEdit *date() const { return m_date; }

    void BitBtn1Click();

private:
    std::function<bool(const QDate &)> m_dayStored;
    QLineEdit *m_edits[5] = {};
    QLabel *m_labels[5] = {};
    QDateEdit *m_date;
    std::optional<QuoteRow> m_row;
};
