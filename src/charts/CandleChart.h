#pragma once

#include "ChartScaling.h"

#include <QDate>
#include <QList>
#include <qcustomplot.h>

#include <array>
#include <optional>

class QRubberBand;

// One day of a stock as the chart draws it.
struct Candle
{
    QDate day;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
};

struct VolumePoint
{
    QDate day;
    double millions = 0;
};

// Dates on the axis, never more than one tick a day.
class DayTicker : public QCPAxisTickerDateTime
{
public:
    double getTickStep(const QCPRange &range) override;
};

// Candles over a volume band, with the holding's alert lines: the price pane takes the upper
// 70 % and the volume pane the lower 30 % while volumes are shown. Dragging with the left
// button pans and with the right button zooms, both along the dates only.
class CandleChart : public QCustomPlot
{
    Q_OBJECT
public:
    enum Style { CandleStick = 0, CandleBar = 1, OpenClose = 2, Line = 3 };
    enum AlertLine { LMassimo = 0, LMinimo = 1, LMax = 2, LMin = 3 };

    explicit CandleChart(QWidget *parent = nullptr);

    void setData(const QList<Candle> &candles, const QList<VolumePoint> &volumes);
    // values outside 0 to 3 leave the style as it was
    void setStyle(int tipoGrafico);
    int style() const { return m_style; }
    void setColors(const QColor &up, const QColor &down);
    void setTitleLine(const QString &text);
    QString titleLine() const;
    void setVolumeTitle(const QString &text);
    // the length of the volume axis title as drawn, in pixels
    int volumeTitleWidth() const;
    void setShowVolumes(bool show);
    bool volumesShown() const { return m_volumesShown; }

    void setAlertLine(AlertLine line, std::optional<double> value, const QColor &color);
    std::optional<double> alertLine(AlertLine line) const { return m_lineValues[line]; }

    // Axes to the data, the volume axis up to volumeAxisMax, then zoomed out by a quarter.
    void FitChartToData(double volumeAxisMax);
    void zoomPercent(double percent);
    void FitVisibleRange();
    void FitVolumeAxis();
    void IncludeAlertLines();

    AxisRange dateRange() const;
    AxisRange priceRange() const;
    AxisRange volumeRange() const;
    int candleCount() const;
    int volumeCount() const;
    QRect pricePaneRect() const;
    QRect volumePaneRect() const;

    // a date as a key of the date axis
    static double keyOf(const QDate &day);

    // One replot when the event loop next runs, however many changes ask for one before it:
    // a reload sets data, axes and lines in several steps, and drawing a whole history is
    // the dearest of them.
    void replotLater() { replot(rpQueuedReplot); }

    void printPreview(QWidget *parent);

signals:
    // the user has panned or zoomed with the mouse
    void userMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void updateLayout() override;

private:
    void rebuildSeries();
    // the title fitted to a band of that height; true when it changed
    bool fitVolumeTitle(int band);
    QList<double> closesInView() const;

    QCPTextElement *m_title;
    QCPAxisRect *m_priceRect;
    QCPAxisRect *m_volumeRect;
    QCPFinancial *m_candles;
    QCPGraph *m_lineSeries;
    QCPGraph *m_volumes;
    std::array<QCPItemStraightLine *, 4> m_lines{};
    std::array<std::optional<double>, 4> m_lineValues{};
    QList<Candle> m_data;
    int m_style = CandleStick;
    QColor m_up = QColor(0, 128, 0);
    QColor m_down = QColor(255, 0, 0);
    bool m_volumesShown = true;
    QRubberBand *m_band = nullptr;
    QPoint m_zoomStart;
};
