#pragma once

#include "ElencoAzioni.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class TArchivio;

// One stock's country, index, name and download code. Letters typed into the name and the code
// become capitals; OK needs both to hold more than spaces.
class TDettagliAzioni : public QDialog
{
    Q_OBJECT
public:
    // country and index preselected, compared without regard to case
    TDettagliAzioni(TArchivio &archivio, const QString &country, const QString &indexName,
        QWidget *parent = nullptr);

    void setStock(const QString &name, const QString &code);
    // a stock cannot move to another country
    void fixCountry();
    // what was chosen, name and code without surrounding spaces
    StockDetails details() const;

    QComboBox *CBNazione() const { return m_country; }
    QComboBox *CBPadre() const { return m_index; }
    QLineEdit *ENome() const { return m_name; }
    QLineEdit *ECodice() const { return m_code; }

public slots:
    void accept() override; // BBOkClick

private:
    void CBNazioneChange();
    void fillIndices(const QString &country);

    TArchivio &m_archivio;
    QComboBox *m_country;
    QComboBox *m_index;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QLabel *m_codeLabel;
    QLineEdit *m_code;
};
