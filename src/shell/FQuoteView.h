#pragma once

#include "CandleChart.h"
#include "DMProgetto.h"

#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QToolButton;
class QuoteTableModel;
class TQuotazioni;
struct QuoteRow;

// The node selected in the stock tree, as the quote view needs it.
struct TreeSelection
{
    QString country; // as the tree shows it
    int stockId = 0; // 0 for a country or an index
    QString nomeAzione;
};

// The right side of the main window: period tabs, candle chart, quote grid and the holding's
// panel with its alert thresholds.
class TQuoteView : public QWidget
{
    Q_OBJECT
public:
    // holdingActions: buy, sell and split, shown in the holding panel; printAction prints the chart
    TQuoteView(TProgetto &progetto, TQuotazioni &quotazioni, const QList<QAction *> &holdingActions,
               QAction *printAction, QWidget *parent = nullptr);

    void applyTexts();
    void setSelection(const std::optional<TreeSelection> &selection);
    bool stockSelected() const { return m_selection && m_selection->stockId > 0; }
    std::optional<TreeSelection> selection() const { return m_selection; }

    int tab() const;
    void setTab(int index); // without reloading

    void TCMainChange();
    void LoadQuoteView(int id, const QString &country, int tab);

    void DBMaxPerdChange();
    void DBMaxGuaChange();
    void DBEdit1Change();
    void DBEdit2Change();
    // leaving an edit of the holding panel writes the holding row
    bool DBEdit2Exit();
    // writes what was typed in the holding panel and not yet written; run before anything
    // that reloads the view or runs a command
    void postHoldingEdits();

    void zoomIn();
    void zoomOut();
    void AStampaGraficoExecute();

    std::optional<PortafoglioRow> holding() const { return m_holding; }
    // the grid's current row
    std::optional<QuoteRow> currentRow() const;
    // where the user stood in the grid: the current row's day and how far it was scrolled
    struct GridPlace
    {
        QDate day;
        int scroll = 0;
    };
    GridPlace gridPlace() const;
    void setGridPlace(const GridPlace &place);
    CandleChart *chart() const { return m_chart; }
    QTableView *grid() const { return m_grid; }
    QuoteTableModel *model() const { return m_model; }
    QCheckBox *CBShowVolumi() const { return m_showVolumes; }
    QLineEdit *DBMaxPerd() const { return m_maxPerd; }
    QLineEdit *DBMaxGua() const { return m_maxGua; }
    QLineEdit *DBStop() const { return m_stop; }
    QLineEdit *DBEdit1() const { return m_minimo; }
    QLineEdit *DBEdit2() const { return m_massimo; }
    QLabel *DBDataAcquisto() const { return m_dataAcquisto; }
    bool chartShown() const;
    bool gridShown() const;
    double volumeAxisMax() const { return m_volumeAxisMax; }

signals:
    // the grid's add and delete buttons and a double-click on a row
    void addRequested();
    void deleteRequested(const QuoteRow &row);
    void editRequested(const QuoteRow &row);

private:
    QWidget *createChartPanel(QAction *printAction);
    QWidget *createBottomPanel(const QList<QAction *> &holdingActions);
    void fillHoldingPanel();
    void fitGridColumns();
    void afterUserZoom();
    // the level the panel's edits give a line, nothing when it is hidden
    std::optional<double> alertLevel(CandleChart::AlertLine line) const;
    // the line at its level in the rising or falling colour, without touching the axes
    void placeAlertLine(CandleChart::AlertLine line);
    void placeAlertLines();
    // places the line and widens the price axis to it
    void showAlertLine(CandleChart::AlertLine line);
    // false when a value could not be read; left: the edit being left, told of its error
    bool writeHolding(QLineEdit *left);
    std::optional<ImpostazioniRow> settings() const;
    std::optional<ImpostazioniRow> readSettings() const;

    TProgetto &m_progetto;
    TQuotazioni &m_quotazioni;
    std::optional<TreeSelection> m_selection;
    std::optional<PortafoglioRow> m_holding;
    double m_volumeAxisMax = 0;
    // while a reload runs, the settings it read once: its chart and each alert line ask again
    std::optional<std::optional<ImpostazioniRow>> m_reloadSettings;

    QTabBar *m_tabs;
    QStackedWidget *m_chartStack = nullptr;
    QLabel *m_noChart = nullptr;
    QWidget *m_chartPage = nullptr;
    CandleChart *m_chart = nullptr;
    QList<QToolButton *> m_holdingButtons; // buy, sell, splits
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_print = nullptr;
    QCheckBox *m_showVolumes = nullptr;
    QWidget *m_bottom = nullptr;
    QTableView *m_grid = nullptr;
    QuoteTableModel *m_model = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QGroupBox *m_panel = nullptr;
    QLabel *m_lPoss = nullptr, *m_lData = nullptr, *m_lVal = nullptr;
    QLabel *m_quantita = nullptr, *m_dataAcquisto = nullptr, *m_valutaAcquisto = nullptr;
    QLabel *m_lMaxPerd = nullptr, *m_lMaxGua = nullptr, *m_lStop = nullptr, *m_label1 = nullptr, *m_label2 = nullptr;
    QLineEdit *m_maxPerd = nullptr, *m_maxGua = nullptr, *m_stop = nullptr, *m_minimo = nullptr, *m_massimo = nullptr;
};
