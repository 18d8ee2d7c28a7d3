#pragma once

#include "CashOverview.h"

#include <QDialog>
#include <QLocale>

class GainChart;
class HeldStocksModel;
class PieChart;
class QLabel;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QToolButton;
class TArchivio;
class TProgetto;

// The portfolio's cash window: cash, market value and the held stocks with their gains; the
// statistics of the closed operations; the allocation of the capital.
class TGestEcon : public QDialog
{
    Q_OBJECT
public:
    // Refreshes the balances and the held rows (their names and last closes) as it opens.
    TGestEcon(TProgetto &progetto, TArchivio &archivio, QWidget *parent = nullptr,
        const QLocale &locale = QLocale::system());

    double marketValue() const { return m_held.marketValue; }
    const QList<PortafoglioRow> &heldRows() const { return m_held.rows; }

    // the funds dialog, then the balances recomputed and the labels refreshed however it ends
    void AAggiungiPrelevaFondiExecute();
    void RefreshCashLabels();
    // the statistics tab, filled each time it is shown
    void TabSheet2Show();
    // a click on bar i selects the grid's row i
    void Chart1ClickSeries(int bar);
    void SpeedButton5Click();

    QTabWidget *tabs() const { return m_tabs; }
    QLabel *availableLabel() const { return m_available; }
    QLabel *investedLabel() const { return m_invested; }
    QLabel *totalLabel() const { return m_total; }
    QTableView *grid() const { return m_grid; }
    HeldStocksModel *model() const { return m_model; }
    QLabel *footer() const { return m_footer; }
    GainChart *gainChart() const { return m_chart; }
    PieChart *pie() const { return m_pie; }
    QToolButton *fundsButton() const { return m_funds; }
    QToolButton *historyButton() const { return m_history; }
    QToolButton *performanceButton() const { return m_performance; }
    // the value labels of the statistics tab, in the order of OperationStatsTexts
    const QList<QLabel *> &statisticsLabels() const { return m_statValues; }
    // the source row of the grid's current row, -1 for none
    int currentRow() const;

private:
    QWidget *buildCashTab();
    QWidget *buildStatisticsTab();
    QWidget *buildAllocationTab();
    QToolButton *toolButton(const QString &name, const QIcon &icon, int hint);
    void BuildGainChart();
    void BuildAllocationPie();

    TProgetto &m_progetto;
    QLocale m_locale;
    HeldStocks m_held;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_available = nullptr;
    QLabel *m_invested = nullptr;
    QLabel *m_total = nullptr;
    QToolButton *m_funds = nullptr;
    QToolButton *m_history = nullptr;
    QToolButton *m_performance = nullptr;
    HeldStocksModel *m_model = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    QTableView *m_grid = nullptr;
    QWidget *m_footerBar = nullptr;
    QLabel *m_footer = nullptr;
    GainChart *m_chart = nullptr;
    QList<QLabel *> m_statValues;
    PieChart *m_pie = nullptr;
    QToolButton *m_print = nullptr;
};
