#pragma once

#include "AnalysisScaling.h"

#include <qcustomplot.h>

#include <array>
#include <memory>
#include <optional>

// The bottom axis of the analysis chart: candle numbers written as months or days.
class CandleTicker : public QCPAxisTicker
{
public:
    explicit CandleTicker(const QStringList &labels)
        : m_labels(labels)
    { }
    void setAxis(QCPAxis *axis) { m_axis = axis; }
    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
        QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels) override;

private:
    const QStringList &m_labels;
    QCPAxis *m_axis = nullptr;
};

// Candles, volumes and one indicator in stacked panes placed by percentages of the height: prices
// on top, the indicator's own axis beneath them, volumes at the bottom. X is the candle number.
// Dragging with the left button pans along the candles.
class AnalysisChart : public QCustomPlot
{
    Q_OBJECT
public:
    enum Style { CandleStick = 0, CandleBar = 1, OpenClose = 2, Line = 3 };
    // the indicator lines; MacdHistogram is drawn as bars
    enum IndicatorLine {
        MacdLine,
        MacdSignal,
        MacdHistogram,
        AdxLine,
        AdxUp,
        AdxDown,
        EmaLine,
        RsiLine,
        StochLine,
        BollUpper,
        BollLower,
        ObvLine,
        LineCount
    };

    explicit AnalysisChart(QWidget *parent = nullptr);

    // the candles, shared with the window that read them
    void setData(std::shared_ptr<const AnalysisData> data);
    void setStyle(int tipoGrafico);
    void setColors(const QColor &up, const QColor &down);
    void setTitleLine(const QString &text);
    QString titleLine() const;
    void setVolumeTitle(const QString &text);

    void setLine(IndicatorLine line, const std::vector<double> &values);
    void setLineVisible(IndicatorLine line, bool visible);
    bool lineVisible(IndicatorLine line) const;
    void setLineColor(IndicatorLine line, const QColor &color);
    QColor lineColor(IndicatorLine line) const;

    void setPanes(const PaneLayout &layout, bool volumesShown);
    PaneLayout panes() const { return m_layout; }
    bool volumesShown() const { return m_volumesShown; }

    // the chart's standard zoom: [a, b] of the candle and price axes narrowed by p percent
    void zoomPercent(double percent);
    // all candles, a volume axis up to the volume scale, then zoomed out by a quarter
    void FitChartToData(double volumeScale);
    void FitVisibleRange();
    void setIndicatorRange(const AxisRange &range);

    // the candles whose X is in view, as indices; first > last when none
    std::pair<int, int> visibleIndices() const;
    std::optional<int> candleAt(const QPointF &pos) const;
    void setCursorLine(double x);
    double cursorLine() const { return m_cursor; }

    AxisRange candleRange() const;
    AxisRange priceRange() const;
    AxisRange indicatorRange() const;
    AxisRange volumeRange() const;
    QRect pricePaneRect() const { return m_priceRect->rect(); }
    QRect indicatorPaneRect() const;
    QRect volumePaneRect() const;
    int candleCount() const;
    // the texts the bottom axis writes at its ticks now
    QVector<QString> bottomTexts() const;

    // Replots now when the chart is on screen; a hidden chart replots once, when it is shown, at
    // the size it is shown at: a window that loads before it shows draws its history once.
    void replotShown();

signals:
    // the user has panned with the mouse
    void userMoved();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCPAxis *bottom() const { return m_priceRect->axis(QCPAxis::atBottom); }
    QCPAxis *indicatorAxis() const { return m_indicatorRect->axis(QCPAxis::atLeft); }
    QCPAxis *volumeAxis() const { return m_volumeRect->axis(QCPAxis::atRight); }
    void rebuildCandles();
    void relayout();

    QCPTextElement *m_title;
    QCPAxisRect *m_priceRect;
    QCPAxisRect *m_indicatorRect;
    QCPAxisRect *m_volumeRect;
    QCPFinancial *m_candles;
    QCPGraph *m_closeLine;
    QCPBars *m_volumes;
    std::array<QCPAbstractPlottable *, LineCount> m_lines {};
    std::array<QCPItemStraightLine *, 3> m_cursorLines {};
    QStringList m_labels;
    QSharedPointer<CandleTicker> m_ticker;
    std::shared_ptr<const AnalysisData> m_data = std::make_shared<const AnalysisData>();
    int m_style = CandleStick;
    PaneLayout m_layout;
    bool m_volumesShown = true;
    double m_cursor = 0;
    bool m_stale = false; // a replot was left for when the chart is shown
};
