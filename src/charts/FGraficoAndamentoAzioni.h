#pragma once

#include "DMProgetto.h"

#include <QDate>
#include <QDialog>

class QCPGraph;
class QCustomPlot;
class QScrollBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBarSizeSeries;

// The gain or loss of every operation day by day, from its purchase to its sale (to today
// while it is held): per stock a bar series and a hidden line series in the stock's colour,
// the bars' width set with a scroll bar. The legend is a list beside the plot, one row per stock,
// so no number of stocks or length of name covers the bars.
class TGraficoAndamentoAzioni : public QDialog
{
    Q_OBJECT
public:
    TGraficoAndamentoAzioni(const TProgetto &progetto, const QDate &today = QDate::currentDate(),
                            QWidget *parent = nullptr);

    // one stock's pair of series, in order of first appearance
    struct StockSeries
    {
        QString name;
        TBarSizeSeries *bars = nullptr;
        QCPGraph *line = nullptr;
    };
    const QList<StockSeries> &stocks() const { return m_stocks; }

    void FitPerformanceAxis();
    void ScrollBar1Change(int position);
    void zoomIn();
    void zoomOut();
    void printPreview();

    QCustomPlot *Grafico() const { return m_chart; }
    QScrollBar *ScrollBar1() const { return m_width; }
    // a row per stock: its name checked shows the bars, the second column the line
    QTreeWidget *legend() const { return m_legend; }

private:
    void BuildPerformanceChart(const TProgetto &progetto, const QDate &today);
    StockSeries &seriesFor(const OperazioneRow &operation);
    void LegendItemChanged(QTreeWidgetItem *item, int column);
    // the dates of every bar, with room for the widest bar at either end
    void FitDateAxis();

    QList<StockSeries> m_stocks;
    QCustomPlot *m_chart = nullptr;
    QScrollBar *m_width = nullptr;
    QTreeWidget *m_legend = nullptr;
};
