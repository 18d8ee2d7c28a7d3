#pragma once

#include "DMProgetto.h"

#include <QDate>
#include <QDialog>

class QCPGraph;
class QCustomPlot;
class QScrollBar;
class QToolButton;
class TBarSizeSeries;

// The gain or loss of every operation day by day, from its purchase to its sale (to today
// while it is held): per stock a bar series and a hidden line series in the stock's colour,
// the bars thin, their width set with a scroll bar.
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

private:
    void BuildPerformanceChart(const TProgetto &progetto, const QDate &today);
    StockSeries &seriesFor(const OperazioneRow &operation);

    QList<StockSeries> m_stocks;
    QCustomPlot *m_chart = nullptr;
    QScrollBar *m_width = nullptr;
};
