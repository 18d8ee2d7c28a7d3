#pragma once

#include "ChartScaling.h"
#include "DMProgetto.h"

#include <QDialog>

#include <functional>

class QCustomPlot;
class QCPBars;
class QCPGraph;
class QCPItemStraightLine;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;

// The portfolio's value day by day: cash and invested value as stacked bars under the total,
// a cursor on one day with its values listed under the chart, and a replay that moves the
// cursor through the days, scrolling the view along.
class TGraficoStorico : public QDialog
{
    Q_OBJECT
public:
    // rebuild brings the value history up to date before it is read; its failure leaves the
    // history as it was
    TGraficoStorico(TProgetto &progetto, const std::function<void()> &rebuild, QWidget *parent = nullptr);

    void LoadHistory();
    // the value axis fitted to the stacked bars in view
    void FitHistoryAxis();
    void SBPlayClick();
    void SBPauseClick();
    // one day of the replay
    void TAvanzaTimer();
    void UpDown1Changing(int position);
    void zoomIn();
    void zoomOut();

    int step() const { return m_step; }
    int pointCount() const { return m_rows.size(); }
    // the points whose day lies in the view
    int pointsInView() const;
    AxisRange homeView() const { return m_homeView; }
    AxisRange view() const;
    double cursorKey() const;

    QCustomPlot *Grafico() const { return m_chart; }
    QCPBars *SLiquidi() const { return m_cash; }
    QCPBars *SInvestiti() const { return m_invested; }
    QCPGraph *Series1() const { return m_total; }
    QToolButton *SBPlay() const { return m_play; }
    QToolButton *SBPause() const { return m_pause; }
    QSlider *UpDown1() const { return m_speed; }
    QTimer *TAvanza() const { return m_timer; }
    // total, date, cash, invested
    QLabel *valueLabel(int i) const { return m_values[i]; }

protected:
    bool event(QEvent *event) override;

private:
    void buildChart();
    QWidget *buildControls();
    void showDay(int i);
    // a value label is named by its caption and the value it shows
    void nameValue(int i);
    void setView(const AxisRange &range);

    TProgetto &m_progetto;
    QList<StoricoRow> m_rows;
    QList<double> m_keys;
    int m_step = 0;
    AxisRange m_homeView;

    QCustomPlot *m_chart = nullptr;
    QCPBars *m_cash = nullptr;
    QCPBars *m_invested = nullptr;
    QCPGraph *m_total = nullptr;
    QCPItemStraightLine *m_cursor = nullptr;
    QToolButton *m_play = nullptr;
    QToolButton *m_pause = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QSlider *m_speed = nullptr;
    QTimer *m_timer = nullptr;
    QLabel *m_captions[4] = {};
    QLabel *m_values[4] = {};
};
