/*
 * Draws one stock's history in QCustomPlot as up to three stacked panes: prices (candles, bars or
 * a close line, with overlays such as EMA and Bollinger), an indicator pane and volumes. Candle i
 * of the data sits at x = i + 1 in every pane. The bottom axes of the other panes are linked both
 * ways to bottom(), so dragging any pane moves all of them. setData keeps the shared data and
 * builds the volume bars, rebuildCandles fills only the series of the current style, setPanes and
 * relayout rebuild the layout, and the Fit methods set the axis ranges. CandleTicker places the
 * candle texts.
 */
#include "AnalysisChart.h"

#include "ColumnBars.h"
#include "ColumnFinancial.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QColor kVolumeColor(0, 128, 0);
const QColor kCursorColor(0, 0, 255);

void HideAxis(QCPAxis *axis)
{
    axis->setVisible(false);
}

// an indicator has points only where it is defined: value i at candle i + 1
template <typename Point> QVector<Point> DefinedPoints(const std::vector<double> &values)
{
    // NaN values mark where an indicator is undefined and give no point. For example, values NaN,
    // NaN, 5, 6 give points at x = 3 and 4.
    QVector<Point> points;
    points.reserve(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isnan(values[i]))
            points << Point(double(i + 1), values[i]);
    }
    return points;
}

} // namespace

void CandleTicker::generate(const QCPRange &range, const QLocale &locale, QChar, int,
    QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    ticks.clear();
    if (subTicks)
        subTicks->clear();
    if (tickLabels)
        tickLabels->clear();
    const double span = range.size();
    if (span <= 0 || m_labels.isEmpty())
        return;
    // The range is clamped to candle positions 1 to the label count. A range of 0.7 to 10.2 with 8
    // labels gives x from 1 to 8.
    const int from = std::max(1, static_cast<int>(std::ceil(range.lower)));
    const int to
        = std::min(static_cast<int>(m_labels.size()), static_cast<int>(std::floor(range.upper)));
    // Without an axis, 10 pixels per candle are assumed. With one, 800 pixels over a span of 200
    // give 4.
    const double pixelsPerCandle = m_axis ? m_axis->axisRect()->width() / span : 10.0;
    const QFontMetrics metrics(m_axis ? m_axis->tickLabelFont() : QFont());
    // a text that would run into the one before it is left out, as in any crowded axis
    double lastRight = -std::numeric_limits<double>::infinity();
    for (int x = from; x <= to; ++x) {
        // CandleAxisText decides from the span which candles get a text; an empty text means this
        // candle gets none.
        const QString text = CandleAxisText(m_labels, x - 1, span, locale);
        if (text.isEmpty())
            continue;
        // Each text claims its width plus 4 pixels on either side. A 40-pixel text centred at 100
        // covers 76 to 124, so the next text centred at 110 starts at 86 and is dropped.
        const double centre = (x - range.lower) * pixelsPerCandle;
        const double half = metrics.horizontalAdvance(text) / 2.0 + 4;
        if (centre - half < lastRight)
            continue;
        lastRight = centre + half;
        ticks << x;
        if (tickLabels)
            *tickLabels << text;
    }
}

AnalysisChart::AnalysisChart(QWidget *parent)
    : QCustomPlot(parent)
{
    // QCustomPlot queues a replot as it is made: this chart replots when it is shown, at the size
    // it is shown at (replotShown); a queued replot asked for before then is that one
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // one paint buffer, the size of the chart: nothing is redrawn on a layer of its own
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    // Removing the default axis rect leaves row 0 for the title and the rows below it for the
    // panes that relayout adds.
    plotLayout()->clear();
    m_title = new QCPTextElement(this, QString(), QFont(font().family(), -1, QFont::Bold));
    plotLayout()->addElement(0, 0, m_title);
    m_priceRect = new QCPAxisRect(this);
    m_indicatorRect = new QCPAxisRect(this);
    m_volumeRect = new QCPAxisRect(this);

    m_ticker = QSharedPointer<CandleTicker>::create(m_labels);
    m_ticker->setAxis(m_priceRect->axis(QCPAxis::atBottom));
    auto *margins = new QCPMarginGroup(this);
    // The margin group lines up the left and right edges of the panes, so a candle sits at the
    // same pixel column in each. Dragging is horizontal only and zooming by wheel is off.
    for (QCPAxisRect *rect : { m_priceRect, m_indicatorRect, m_volumeRect }) {
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        rect->axis(QCPAxis::atRight)->setVisible(true);
        rect->setRangeDrag(Qt::Horizontal);
        rect->setRangeZoom(Qt::Orientations());
        rect->axis(QCPAxis::atBottom)->setTicker(m_ticker);
        rect->setRangeDragAxes(rect->axis(QCPAxis::atBottom), nullptr);
        // one candle range for every pane
        if (rect != m_priceRect) {
            // QCPAxis::setRange does nothing when the range is unchanged, which stops the two-way
            // links from echoing forever.
            connect(bottom(), qOverload<const QCPRange &>(&QCPAxis::rangeChanged),
                rect->axis(QCPAxis::atBottom), qOverload<const QCPRange &>(&QCPAxis::setRange));
            connect(rect->axis(QCPAxis::atBottom),
                qOverload<const QCPRange &>(&QCPAxis::rangeChanged), bottom(),
                qOverload<const QCPRange &>(&QCPAxis::setRange));
        }
    }
    // prices and the indicator on the left, volumes on the right
    m_priceRect->axis(QCPAxis::atRight)->setTicks(false);
    m_priceRect->axis(QCPAxis::atRight)->setTickLabels(false);
    m_indicatorRect->axis(QCPAxis::atRight)->setTicks(false);
    m_indicatorRect->axis(QCPAxis::atRight)->setTickLabels(false);
    m_volumeRect->axis(QCPAxis::atLeft)->setTicks(false);
    m_volumeRect->axis(QCPAxis::atLeft)->setTickLabels(false);
    HideAxis(m_indicatorRect->axis(QCPAxis::atTop));

    // Widths in plot coordinates take 0.6 of each one-unit candle slot, whatever the zoom.
    m_candles = new ColumnFinancial(bottom(), m_priceRect->axis(QCPAxis::atLeft));
    m_candles->setWidthType(QCPFinancial::wtPlotCoords);
    m_candles->setWidth(0.6);
    m_candles->setTwoColored(true);
    m_closeLine = new QCPGraph(bottom(), m_priceRect->axis(QCPAxis::atLeft));
    m_closeLine->setPen(QPen(QColor(0, 0, 128), 1.5));
    m_volumes = new ColumnBars(m_volumeRect->axis(QCPAxis::atBottom), volumeAxis());
    m_volumes->setWidthType(QCPBars::wtPlotCoords);
    m_volumes->setWidth(0.5);
    m_volumes->setPen(QPen(kVolumeColor));
    m_volumes->setBrush(kVolumeColor);

    const auto graph = [](QCPAxisRect *rect, const QColor &color) {
        auto *g = new QCPGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
        g->setPen(QPen(color));
        return g;
    };
    // m_lines is indexed by IndicatorLine. Every line starts hidden until setLineVisible shows it.
    m_lines[MacdLine] = graph(m_indicatorRect, Qt::yellow);
    m_lines[MacdSignal] = graph(m_indicatorRect, Qt::green);
    auto *histogram = new ColumnBars(m_indicatorRect->axis(QCPAxis::atBottom), indicatorAxis());
    histogram->setWidthType(QCPBars::wtPlotCoords);
    histogram->setWidth(0.5);
    m_lines[MacdHistogram] = histogram;
    m_lines[AdxLine] = graph(m_indicatorRect, Qt::yellow);
    m_lines[AdxUp] = graph(m_indicatorRect, Qt::green);
    m_lines[AdxDown] = graph(m_indicatorRect, Qt::red);
    m_lines[EmaLine] = graph(m_priceRect, Qt::blue);
    static_cast<QCPGraph *>(m_lines[EmaLine])
        ->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, 2));
    m_lines[RsiLine] = graph(m_indicatorRect, Qt::blue);
    m_lines[StochLine] = graph(m_indicatorRect, Qt::blue);
    m_lines[BollUpper] = graph(m_priceRect, Qt::blue);
    m_lines[BollLower] = graph(m_priceRect, Qt::blue);
    m_lines[ObvLine] = graph(m_indicatorRect, Qt::gray);
    // Gives the histogram's bars both pen and brush in red.
    setLineColor(MacdHistogram, Qt::red);
    for (QCPAbstractPlottable *line : m_lines)
        line->setVisible(false);

    // the cursor stands behind the series across every pane
    const QCPAxisRect *rects[] = { m_priceRect, m_indicatorRect, m_volumeRect };
    // One vertical line per pane, clipped to its rect, so the cursor never crosses the gaps
    // between panes.
    for (int i = 0; i < 3; ++i) {
        auto *line = new QCPItemStraightLine(this);
        QCPAxisRect *rect = const_cast<QCPAxisRect *>(rects[i]);
        line->setClipAxisRect(rect);
        line->setLayer(QStringLiteral("grid"));
        line->setPen(QPen(kCursorColor));
        line->setSelectable(false);
        for (QCPItemPosition *p : { line->point1, line->point2 })
            p->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
        m_cursorLines[i] = line;
    }
    setCursorLine(0);
    setInteractions(QCP::iRangeDrag);
    // tens of thousands of candles at full zoom-out: smoothing them costs more than it shows
    setNotAntialiasedElements(QCP::aePlottables);
    setColors(QColor(0, 128, 0), QColor(255, 0, 0));
    // The chart starts with no indicator pane and with the volume pane shown.
    setPanes(LayOutPanes(Nessuna, true), true);
}

void AnalysisChart::setData(std::shared_ptr<const AnalysisData> data)
{
    // The data is dereferenced right away and later, so it must not be null.
    m_data = std::move(data);
    m_labels = m_data->labels;
    QVector<QCPBarsData> volumes(m_data->size());
    for (int i = 0; i < m_data->size(); ++i)
        volumes[i] = QCPBarsData(i + 1, m_data->volume[i]);
    m_volumes->data()->set(volumes, true);
    rebuildCandles();
}

void AnalysisChart::rebuildCandles()
{
    // only the series of the style holds the history: a whole history costs a megabyte a series
    const AnalysisData &d = *m_data;
    // In Line style the candle series is left empty. With many candles, holding only the drawn
    // series saves memory.
    const int n = m_style == Line ? 0 : d.size();
    QVector<QCPFinancialData> candles(n);
    for (int i = 0; i < n; ++i) {
        // open-close draws the bodies only
        const bool bodies = m_style == OpenClose;
        // In open-close style high and low are set to the body's edges, so no wick shows; open 10
        // and close 8 give high 10 and low 8.
        candles[i] = QCPFinancialData(i + 1, d.open[i],
            bodies ? std::max(d.open[i], d.close[i]) : d.high[i],
            bodies ? std::min(d.open[i], d.close[i]) : d.low[i], d.close[i]);
    }
    m_candles->data()->set(candles, true);
    QVector<QCPGraphData> closes(m_style == Line ? d.size() : 0);
    for (int i = 0; i < closes.size(); ++i)
        closes[i] = QCPGraphData(i + 1, d.close[i]);
    m_closeLine->data()->set(closes, true);
    // CandleBar draws OHLC bars; the other candle styles draw candlesticks.
    m_candles->setChartStyle(
        m_style == CandleBar ? QCPFinancial::csOhlc : QCPFinancial::csCandlestick);
    m_candles->setVisible(m_style != Line);
    m_closeLine->setVisible(m_style == Line);
}

void AnalysisChart::setStyle(int tipoGrafico)
{
    // Values outside CandleStick to Line are ignored, which relies on the order of those
    // constants.
    if (tipoGrafico < CandleStick || tipoGrafico > Line)
        return;
    m_style = tipoGrafico;
    rebuildCandles();
}

void AnalysisChart::setColors(const QColor &up, const QColor &down)
{
    m_candles->setBrushPositive(up);
    m_candles->setBrushNegative(down);
    m_candles->setPenPositive(QPen(up.darker(130)));
    m_candles->setPenNegative(QPen(down.darker(130)));
}

void AnalysisChart::setTitleLine(const QString &text)
{
    m_title->setText(text);
}

QString AnalysisChart::titleLine() const
{
    return m_title->text();
}

void AnalysisChart::setVolumeTitle(const QString &text)
{
    volumeAxis()->setLabel(text);
}

void AnalysisChart::setLine(IndicatorLine line, const std::vector<double> &values)
{
    // The kind of plottable decides the data type: graphs take line points, the histogram takes
    // bars.
    if (auto *graph = qobject_cast<QCPGraph *>(m_lines[line]))
        graph->data()->set(DefinedPoints<QCPGraphData>(values), true);
    else if (auto *bars = qobject_cast<QCPBars *>(m_lines[line]))
        bars->data()->set(DefinedPoints<QCPBarsData>(values), true);
}

void AnalysisChart::setLineVisible(IndicatorLine line, bool visible)
{
    m_lines[line]->setVisible(visible);
}

bool AnalysisChart::lineVisible(IndicatorLine line) const
{
    return m_lines[line]->visible();
}

void AnalysisChart::setLineColor(IndicatorLine line, const QColor &color)
{
    QCPAbstractPlottable *p = m_lines[line];
    QPen pen = p->pen();
    pen.setColor(color);
    p->setPen(pen);
    // The histogram's bars and the EMA's square markers need the colour in their fill as well as
    // their pen.
    if (line == MacdHistogram)
        p->setBrush(color);
    if (line == EmaLine) {
        auto *graph = static_cast<QCPGraph *>(p);
        QCPScatterStyle points = graph->scatterStyle();
        points.setPen(QPen(color));
        points.setBrush(color);
        graph->setScatterStyle(points);
    }
}

QColor AnalysisChart::lineColor(IndicatorLine line) const
{
    return m_lines[line]->pen().color();
}

void AnalysisChart::setPanes(const PaneLayout &layout, bool volumesShown)
{
    m_layout = layout;
    m_volumesShown = volumesShown;
    relayout();
}

void AnalysisChart::relayout()
{
    for (QCPAxisRect *rect : { m_priceRect, m_indicatorRect, m_volumeRect }) {
        // Each pane is taken out of the layout before being added again, and simplify then drops
        // the empty rows it leaves.
        if (rect->layout() == plotLayout())
            plotLayout()->take(rect);
    }
    plotLayout()->simplify();
    // each pane gets the share of the height its percentages give it
    QList<std::pair<QCPAxisRect *, double>> panes { { m_priceRect, m_layout.priceEnd } };
    if (m_layout.indicatorPane)
        panes.append(
            { m_indicatorRect, std::min(m_layout.indicatorEnd, 100.0) - m_layout.indicatorStart });
    if (m_volumesShown)
        panes.append({ m_volumeRect, 100.0 - m_layout.volumeStart });
    QList<double> stretch { 0.001 };
    for (int i = 0; i < panes.size(); ++i) {
        QCPAxisRect *rect = panes[i].first;
        plotLayout()->addElement(i + 1, 0, rect);
        stretch << panes[i].second;
        const bool last = i == panes.size() - 1;
        // the bottom pane carries the candle texts; the panes above it touch
        rect->setAutoMargins(QCP::msLeft | QCP::msRight | (last ? QCP::msBottom : QCP::msNone));
        // Only the top pane has a 4-pixel gap above it.
        rect->setMargins(QMargins(0, i == 0 ? 4 : 0, 0, 0));
        rect->axis(QCPAxis::atBottom)->setTickLabels(last);
    }
    plotLayout()->setRowStretchFactors(stretch);
    plotLayout()->setRowSpacing(0);
    // The ticker measures texts on the bottom pane's axis, the only one that shows them.
    m_ticker->setAxis(panes.last().first->axis(QCPAxis::atBottom));
    m_indicatorRect->setVisible(m_layout.indicatorPane);
    m_volumeRect->setVisible(m_volumesShown);
    m_cursorLines[1]->setVisible(m_layout.indicatorPane);
    m_cursorLines[2]->setVisible(m_volumesShown);
    volumeAxis()->setVisible(m_volumesShown);
}

void AnalysisChart::zoomPercent(double percent)
{
    // Only the candle axis and the price axis are zoomed; the other panes follow the candle axis
    // through the links.
    for (QCPAxis *axis : { bottom(), m_priceRect->axis(QCPAxis::atLeft) }) {
        const AxisRange r = ZoomRange({ axis->range().lower, axis->range().upper }, percent);
        axis->setRange(r.lower, r.upper);
    }
}

void AnalysisChart::FitChartToData(double volumeScale)
{
    QCPAxis *prices = m_priceRect->axis(QCPAxis::atLeft);
    // a stock without candles shows an empty chart
    for (QCPAxis *axis : { prices, volumeAxis() })
        axis->setTickLabels(m_data->size() > 0);
    // the candles from the first to the last, each with its width, whichever series shows them
    const double half = m_candles->width() / 2;
    // With 100 candles and width 0.6 the range is 0.7 to 100.3, so the outer candles show whole.
    // An empty stock gets 0 to 1.
    bottom()->setRange(
        m_data->size() > 0 ? QCPRange(1 - half, m_data->size() + half) : QCPRange(0, 1));
    bool found = false;
    const QCPRange values
        = m_style == Line ? m_closeLine->getValueRange(found) : m_candles->getValueRange(found);
    // getValueRange reports through found whether the series has any point; without one the price
    // axis falls back to 0 to 1.
    prices->setRange(found ? values : QCPRange(0, 1));
    const QCPRange volumes = m_volumes->getValueRange(found);
    // The volume axis runs from the lowest volume to the caller's scale.
    volumeAxis()->setRange(found ? volumes.lower : 0.0, volumeScale);
    // The tick step is a fifth of the scale: a scale of 1,000,000 ticks every 200,000. Below a
    // scale of 2.5 the step rounds to 0, and the default ticker is used.
    const double increment = std::round(volumeScale / 5.0);
    if (increment >= 1) {
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(increment);
        volumeAxis()->setTicker(ticker);
    } else {
        volumeAxis()->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    // The view starts zoomed to 75 percent of the fitted ranges.
    zoomPercent(75);
}

void AnalysisChart::FitVisibleRange()
{
    const auto [first, last] = visibleIndices();
    QList<double> closes;
    for (int i = first; i <= last; ++i)
        closes << m_data->close[i];
    const auto range = FitCloses(closes);
    // When FitCloses gives no range, neither the price axis nor the volume axis is changed.
    if (!range)
        return;
    m_priceRect->axis(QCPAxis::atLeft)->setRange(range->lower, range->upper);
    double largest = 0;
    for (int i = first; i <= last; ++i)
        largest = std::max(largest, m_data->volume[i]);
    volumeAxis()->setTicker(QSharedPointer<QCPAxisTicker>::create());
    // Volumes are fitted from 0 to the largest visible one with the default ticker, replacing any
    // fixed step that FitChartToData set.
    volumeAxis()->setRange(0, largest);
}

void AnalysisChart::setIndicatorRange(const AxisRange &range)
{
    indicatorAxis()->setRange(range.lower, range.upper);
}

std::pair<int, int> AnalysisChart::visibleIndices() const
{
    const QCPRange view = bottom()->range();
    // Because candle i sits at x = i + 1, a view of 0.7 to 100.3 over 100 candles gives indices 0
    // to 99. With no data, last is -1, so loops over the result do not run.
    const int first = std::max(0, static_cast<int>(std::ceil(view.lower)) - 1);
    const int last = std::min(m_data->size() - 1, static_cast<int>(std::floor(view.upper)) - 1);
    return { first, last };
}

std::optional<int> AnalysisChart::candleAt(const QPointF &pos) const
{
    if (!m_priceRect->rect().contains(pos.toPoint()))
        return std::nullopt;
    // The x position rounds to the nearest candle.
    const int i = static_cast<int>(std::lround(bottom()->pixelToCoord(pos.x()))) - 1;
    if (i < 0 || i >= m_data->size())
        return std::nullopt;
    // The hit zone is 0.3 candle wide on each side but never under 3 pixels: 20 pixels per candle
    // give 6, 5 give 3.
    const double halfWidth
        = std::max(3.0, std::abs(bottom()->coordToPixel(1.3) - bottom()->coordToPixel(1)));
    if (std::abs(bottom()->coordToPixel(i + 1) - pos.x()) > halfWidth)
        return std::nullopt;
    // the candle's shape from its high to its low, a few pixels of slack for thin ones
    const QCPAxis *prices = m_priceRect->axis(QCPAxis::atLeft);
    // Pixel y grows downward, so the high maps to the top edge. In Line style both edges come from
    // the close.
    const double top
        = prices->coordToPixel(m_style == Line ? m_data->close[i] : m_data->high[i]) - 4;
    const double foot
        = prices->coordToPixel(m_style == Line ? m_data->close[i] : m_data->low[i]) + 4;
    if (pos.y() < top || pos.y() > foot)
        return std::nullopt;
    return i;
}

void AnalysisChart::setCursorLine(double x)
{
    m_cursor = x;
    for (QCPItemStraightLine *line : m_cursorLines) {
        // Two points at the same x define a vertical line that spans each pane from top to bottom.
        line->point1->setCoords(x, 0);
        line->point2->setCoords(x, 1);
    }
}

AxisRange AnalysisChart::candleRange() const
{
    return { bottom()->range().lower, bottom()->range().upper };
}

AxisRange AnalysisChart::priceRange() const
{
    const QCPRange r = m_priceRect->axis(QCPAxis::atLeft)->range();
    return { r.lower, r.upper };
}

AxisRange AnalysisChart::indicatorRange() const
{
    return { indicatorAxis()->range().lower, indicatorAxis()->range().upper };
}

AxisRange AnalysisChart::volumeRange() const
{
    return { volumeAxis()->range().lower, volumeAxis()->range().upper };
}

QRect AnalysisChart::indicatorPaneRect() const
{
    return m_layout.indicatorPane ? m_indicatorRect->rect() : QRect();
}

QRect AnalysisChart::volumePaneRect() const
{
    return m_volumesShown ? m_volumeRect->rect() : QRect();
}

int AnalysisChart::candleCount() const
{
    return m_data->size();
}

QVector<QString> AnalysisChart::bottomTexts() const
{
    QVector<double> ticks;
    QVector<QString> texts;
    // Runs the ticker over the current range to get the same texts the axis shows.
    m_ticker->generate(bottom()->range(), locale(), QLatin1Char('g'), 6, ticks, nullptr, &texts);
    return texts;
}

void AnalysisChart::replotShown()
{
    // A hidden chart only marks itself stale; showEvent replots it once it is shown.
    m_stale = !isVisible();
    if (!m_stale)
        replot();
}

void AnalysisChart::resizeEvent(QResizeEvent *event)
{
    // replots at the new size
    QCustomPlot::resizeEvent(event);
    // QCustomPlot replots on a resize, so a pending replot is no longer needed.
    m_stale = false;
}

void AnalysisChart::showEvent(QShowEvent *event)
{
    QCustomPlot::showEvent(event);
    // shown at the size it had: no resize has replotted it
    if (m_stale)
        replotShown();
}

void AnalysisChart::mouseReleaseEvent(QMouseEvent *event)
{
    QCustomPlot::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        // userMoved is emitted on every left-button release, before the replot, after a drag or a
        // plain click alike.
        emit userMoved();
        replot();
    }
}
