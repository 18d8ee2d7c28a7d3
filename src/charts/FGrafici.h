#pragma once

#include "AnalysisChart.h"
#include "AnalysisScaling.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "Indicators.h"

#include <QWidget>

#include <map>
#include <memory>

class IMainWindow;
class ColorBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QToolButton;

// The technical analysis window: a stock's whole daily history as numbered candles with
// volumes and one indicator, a cursor listing a candle's data, zoom, pan, print and picture.
// It reads the stock's quote file through a connection of its own, so it lives on while the
// main window moves to other stocks.
class TGrafici : public QWidget
{
    Q_OBJECT
public:
    explicit TGrafici(const ImpostazioniRow &settings, QWidget *parent = nullptr);

    // the connection of its own to the quote file; throws StoreError
    void open(const QString &quoteFile);
    // every priced row of the file as candles, the indicators and the panes; a failure leaves
    // what was loaded
    void LoadChart(const QString &nomeAzione);
    void RGFunzioniClick();
    void CBShowVolumiClick();
    void FitIndicatorAxis();
    void zoomIn();
    void zoomOut();
    void printPreview();
    // asks for a file and writes the chart there as a JPEG picture
    void savePicture();
    bool writePicture(const QString &file);
    // the cursor after a key released anywhere in the window
    void FormKeyUp(int key);
    void CGraficoMouseMove(const QPointF &pos);

    AnalysisChart *chart() const { return m_chart; }
    const AnalysisData &data() const { return *m_data; }
    int indicator() const;
    void setIndicator(int item);
    int cursorIndex() const { return m_cursorIndex; }
    QWidget *parameterPanel() const { return m_panel; }
    QCheckBox *CBShowVolumi() const { return m_showVolumes; }
    QSpinBox *spin(const QString &name) const;
    QCheckBox *check(const QString &name) const;
    ColorBox *colorBox(const QString &name) const;
    QComboBox *ComboBox1() const { return m_source; }
    // LMax, LMin, LOpen, LClose, LVolumi, LData
    QLabel *dataLabel(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildPages();
    QWidget *buildCursorGroup();
    void applyTexts();
    QSpinBox *addSpin(QWidget *page, const QString &name, int text, int value, int minimum);
    ColorBox *addColor(QWidget *page, const QString &name, int text,
        std::initializer_list<AnalysisChart::IndicatorLine> lines);
    // only the chosen indicator is computed and drawn: every indicator over a whole history
    // would hold megabytes a window
    void computeChosen();
    void computeMacd();
    void computeAdx();
    void computeEma();
    void computeRsi();
    void computeStochastic();
    void computeBollinger();
    void computeObv();
    void showLines();
    void refit();
    void showCandle(int i);

    TQuotazioni m_quotes;
    std::shared_ptr<const AnalysisData> m_data = std::make_shared<const AnalysisData>();
    MacdLines m_macd;
    AdxLines m_adx;
    std::vector<double> m_ema, m_rsi, m_stochastic, m_obv;
    BollingerBands m_bollinger;
    int m_cursorIndex = 0;

    AnalysisChart *m_chart = nullptr;
    QGroupBox *m_choice = nullptr;
    QButtonGroup *m_items = nullptr;
    QWidget *m_panel = nullptr;
    QStackedWidget *m_pages = nullptr;
    QComboBox *m_source = nullptr;
    QCheckBox *m_showVolumes = nullptr;
    QGroupBox *m_cursorGroup = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_print = nullptr;
    QToolButton *m_picture = nullptr;
    std::map<QString, QWidget *> m_named;
};

// Opens a new analysis window on the stock whose quote file the main window has open, with the
// download timer held while it opens; nothing when the file cannot be read. The window goes
// with its owner.
TGrafici *AApriGraficoExecute(IMainWindow &main, QWidget *owner, const QString &quoteFile,
    const QString &nomeAzione, const ImpostazioniRow &settings);
