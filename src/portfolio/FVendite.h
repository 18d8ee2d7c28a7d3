#pragma once

#include "BuySell.h"
#include "DMProgetto.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TQuotazioni;

// The sale of the held stock: day and price, with the gain they give.
class TVendite : public QDialog
{
    Q_OBJECT
public:
    // holding: the held row; quotes: the stock's open quote file, for the price and the arrows
    TVendite(const PortafoglioRow &holding, const TQuotazioni &quotes, QWidget *parent = nullptr);

    QLabel *LAcquisto() const { return m_acquisto; }
    QLabel *LQuantita() const { return m_quantita; }
    QDateEdit *EDataAcquisto() const { return m_date; }
    QLineEdit *EValuta() const { return m_valuta; }
    QLabel *LValuta() const { return m_valutaLabel; }
    QLabel *LGuadagno() const { return m_guadagno; }
    QToolButton *UpDown1(StepDirection direction) const
    {
        return direction == StepDirection::Later ? m_later : m_earlier;
    }

    // false when a value does not parse
    bool RecalcSaleGain();
    void UpDown1Click(StepDirection direction);
    void BitBtn1Click();

    // after an accepted OK
    QDate day() const;
    double price() const { return m_price; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillPrice();
    bool hasQuote(const QDate &day) const;

    const TQuotazioni &m_quotes;
    QLabel *m_acquisto;
    QLabel *m_quantita;
    QDateEdit *m_date;
    QToolButton *m_later;
    QToolButton *m_earlier;
    QLineEdit *m_valuta;
    QLabel *m_valutaLabel = nullptr;
    QLabel *m_guadagno;
    double m_price = 0;
};
