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

    QLabel *LDataAcquisto() const { return m_dateLabel; }

    // after an accepted OK: the day, the price as typed, and the factor that turns it into the
    // purchase day's share units (1 without a split between the two days)
    QDate day() const;
    double price() const { return m_price; }
    double units() const { return m_units; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillPrice();
    bool hasQuote(const QDate &day) const;

    // the factor of the day shown; 1 when the quote file cannot be read
    double unitsOfDay() const;

    const TQuotazioni &m_quotes;
    QDate m_bought;
    QLabel *m_acquisto;
    QLabel *m_quantita;
    QDateEdit *m_date;
    QLabel *m_dateLabel = nullptr;
    QToolButton *m_later;
    QToolButton *m_earlier;
    QLineEdit *m_valuta;
    QLabel *m_valutaLabel = nullptr;
    QLabel *m_guadagno;
    double m_price = 0;
    double m_units = 1;
};
