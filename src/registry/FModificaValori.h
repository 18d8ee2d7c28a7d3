#pragma once

#include "QuoteEditState.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// Corrects one quote row: its five values, and whether it is fixed by hand. The dialog changes
// only its own copy of the row; its caller stores it after OK.
class TModificaValori : public QDialog
{
    Q_OBJECT
public:
    explicit TModificaValori(const QuoteRow &row, QWidget *parent = nullptr);

    const QuoteEditState &state() const { return m_state; }
    QLineEdit *edit(int field) const { return m_edits[field]; }
    QLabel *adjusted(int field) const { return m_adjusted[field]; }
    QCheckBox *DBCheckBox1() const { return m_imposto; }
    QDateEdit *date() const { return m_date; }

    void BitBtn1Click();

private:
    void showAdjusted();

    QuoteEditState m_state;
    QLineEdit *m_edits[5] = {};
    QLabel *m_labels[5] = {};
    QLabel *m_adjusted[4] = {};
    QCheckBox *m_imposto;
    QDateEdit *m_date;
};
