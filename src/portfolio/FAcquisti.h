#pragma once

#include "BuySell.h"
#include "DMProgetto.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TQuotazioni;

// The purchase of the selected stock: quantity, day, price and the holding's alert thresholds.
// OK accepts only when every number parses.
class TAcquisti : public QDialog
{
    Q_OBJECT
public:
    // settings: the thresholds proposed; quotes: the stock's open quote file, for the price
    TAcquisti(
        const ImpostazioniRow &settings, const TQuotazioni &quotes, QWidget *parent = nullptr);

    QLineEdit *edit(PurchaseField field) const { return m_edits[field]; }
    QLabel *label(PurchaseField field) const { return m_labels[field]; }
    QLineEdit *EQuantita() const { return m_edits[PQuantita]; }
    QLineEdit *EValuta() const { return m_edits[PValuta]; }
    QLineEdit *EMaxPerd() const { return m_edits[PMaxPerd]; }
    QLineEdit *EMaxGua() const { return m_edits[PMaxGua]; }
    QLineEdit *EStop() const { return m_edits[PStop]; }
    QDateEdit *EDataAcquisto() const { return m_date; }
    QCheckBox *CBAcquisto() const { return m_disposal; }
    QLabel *LInvestimento() const { return m_investimento; }
    QLabel *LPerdita() const { return m_perdita; }
    QLabel *LGuadagno() const { return m_guadagno; }

    void RecalcPurchase();
    void BitBtn1Click();

    // after an accepted OK
    std::optional<PurchaseValues> values() const { return m_values; }
    QDate day() const;

private:
    void fillPrice();

    const TQuotazioni &m_quotes;
    QLineEdit *m_edits[PurchaseFieldCount] = {};
    QLabel *m_labels[PurchaseFieldCount] = {};
    QDateEdit *m_date;
    QCheckBox *m_disposal;
    QLabel *m_investimento;
    QLabel *m_perdita;
    QLabel *m_guadagno;
    std::optional<PurchaseValues> m_values;
};
