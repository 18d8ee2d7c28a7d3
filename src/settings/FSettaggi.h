#pragma once

#include "DMProgetto.h"

#include <QDialog>

class ColorBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The settings of the open portfolio. Creating the dialog creates the settings row when the
// table has none; OK saves the row, any other way out discards the changes.
class TSettaggi : public QDialog
{
    Q_OBJECT
public:
    explicit TSettaggi(TProgetto &progetto, QWidget *parent = nullptr);

    // the language chosen, as the language box shows it
    QString language() const;
    const ImpostazioniRow &row() const { return m_row; }

    // the "..." button: a folder that exists becomes the export folder
    void setExportFolder(const QString &folder);
    void CBLngChange(int index);

    QCheckBox *CBAutoCheck() const { return m_autoCheck; }
    QLineEdit *ETempo() const { return m_tempo; }
    QLineEdit *EMaxPerd() const { return m_maxPerd; }
    QComboBox *CBLng() const { return m_language; }
    QComboBox *CBTipo() const { return m_chartType; }
    QComboBox *CBTipSal() const { return m_exportKind; }
    ColorBox *CBUp() const { return m_up; }
    QRadioButton *RBSimulator() const { return m_simulator; }
    QRadioButton *RBChart() const { return m_chart; }
    QLineEdit *EBaseUrl() const { return m_baseUrl; }

public slots:
    void accept() override; // BitBtn1Click

private:
    void buildControls();
    QWidget *buildSourceGroup();
    void saveSource();
    void fillControls();
    bool readNumbers();
    void Button1Click();

    TProgetto &m_progetto;
    ImpostazioniRow m_row;

    QCheckBox *m_autoSave = nullptr;
    QComboBox *m_exportKind = nullptr;
    QLineEdit *m_dir = nullptr;
    QCheckBox *m_autoCheck = nullptr;
    QLabel *m_tempoLabel = nullptr;
    QLineEdit *m_tempo = nullptr;
    ColorBox *m_up = nullptr;
    ColorBox *m_down = nullptr;
    QComboBox *m_chartType = nullptr;
    ColorBox *m_background = nullptr;
    QCheckBox *m_mail = nullptr;
    QLineEdit *m_smtp = nullptr;
    QLineEdit *m_sender = nullptr;
    QLineEdit *m_recipient = nullptr;
    QLabel *m_maxPerdLabel = nullptr;
    QLineEdit *m_maxPerd = nullptr;
    QLabel *m_maxGuaLabel = nullptr;
    QLineEdit *m_maxGua = nullptr;
    QLabel *m_stopLabel = nullptr;
    QLineEdit *m_stop = nullptr;
    QComboBox *m_language = nullptr;
    // where the quotes come from, kept per machine in Tavrel.ini, not in the portfolio
    QRadioButton *m_simulator = nullptr;
    QRadioButton *m_chart = nullptr;
    QLineEdit *m_baseUrl = nullptr;
    QString m_shownBaseUrl;
};
