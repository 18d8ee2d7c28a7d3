/*
 * Draws daily candles over a volume pane in one QCustomPlot, keyed by seconds from 1970-01-01 at
 * midnight UTC. setData sorts both inputs by day, plots volumes directly and keeps the candles,
 * which rebuildSeries turns into either the candle plottable or a close line depending on the
 * style. FitChartToData, FitVisibleRange, IncludeAlertLines and zoomPercent then set the axis
 * ranges from what is plotted. The two panes' date axes follow each other's range, so a left-drag
 * pan moves both; a right drag draws a band that zooms the dates. Both gestures emit userMoved and
 * ask for a replot.
 */
#include "CandleChart.h"

#include "ChartPrint.h"
#include "ColumnFinancial.h"

#include <QRubberBand>

#include <algorithm>
#include <cmath>

namespace {

const QColor kVolumeColor(0, 128, 0);
constexpr double kSecondsPerDay = 86400;
constexpr double kVolumeLineWidth = 2;
// Lets keyOf count days by subtraction: 1970-01-02 is 1 day after this, which is key 86400.
const qint64 kEpochDay = QDate(1970, 1, 1).toJulianDay();

// the view hands its rows over newest first
template <typename Point>
void sortByDay(QList<Point> &points)
{
    const auto byDay = [](const Point &a, const Point &b) { return a.day < b.day; };
    // Reverse iterators ascending means the list is newest-first, so a reversal is enough; any
    // other order gets a stable sort, which keeps equal days in their order.
    if (std::is_sorted(points.crbegin(), points.crend(), byDay))
        std::reverse(points.begin(), points.end());
    else
        std::stable_sort(points.begin(), points.end(), byDay);
}

// the width of the longest line of a text that may run on several
int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int width = 0;
    // Split on line breaks because fitVolumeTitle may insert one into the label.
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

} // namespace

double DayTicker::getTickStep(const QCPRange &range)
{
    // candles are whole days: a tick between two of them would repeat a date label
    return std::max(QCPAxisTickerDateTime::getTickStep(range), kSecondsPerDay);
}

CandleChart::CandleChart(QWidget *parent)
    : QCustomPlot(parent)
{
    // Drops the default axis rect so the grid holds exactly three rows: title, prices, volumes.
    plotLayout()->clear();
    m_title = new QCPTextElement(this, QString(), QFont(font().family(), -1, QFont::Bold));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(13);
    m_title->setFont(titleFont);
    m_priceRect = new QCPAxisRect(this);
    m_volumeRect = new QCPAxisRect(this);
    plotLayout()->addElement(0, 0, m_title);
    plotLayout()->addElement(1, 0, m_priceRect);
    plotLayout()->addElement(2, 0, m_volumeRect);
    // The tiny stretch factor gives the title row little more than it needs, and the rest is split
    // 70/30 between prices and volumes.
    plotLayout()->setRowStretchFactors({0.001, 0.7, 0.3});
    plotLayout()->setRowSpacing(0);

    // A shared left and right margin lines up both panes' plotting areas, so dates in the two
    // panes sit above each other.
    auto *margins = new QCPMarginGroup(this);
    for (QCPAxisRect *rect : {m_priceRect, m_volumeRect}) {
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        rect->axis(QCPAxis::atRight)->setVisible(true);
        rect->setRangeDrag(Qt::Horizontal);
        // Horizontal drag only and no wheel zoom; zooming comes from the right-button band and the
        // fit methods.
        rect->setRangeZoom(Qt::Orientations());
    }
    // volumes on an axis of their own at the right, the price axis at the left
    m_priceRect->axis(QCPAxis::atRight)->setTickLabels(false);
    m_priceRect->axis(QCPAxis::atRight)->setTicks(false);
    m_volumeRect->axis(QCPAxis::atLeft)->setTickLabels(false);
    m_volumeRect->axis(QCPAxis::atLeft)->setTicks(false);
    m_priceRect->setMargins(QMargins(0, 0, 0, 0));

    // One ticker object serves both date axes, so both panes tick at the same dates.
    auto ticker = QSharedPointer<DayTicker>::create();
    ticker->setDateTimeFormat(QStringLiteral("dd/MM/yy"));
    ticker->setDateTimeSpec(Qt::UTC);
    m_priceRect->axis(QCPAxis::atBottom)->setTicker(ticker);
    m_volumeRect->axis(QCPAxis::atBottom)->setTicker(ticker);
    // Dates are written only under the price pane.
    m_volumeRect->axis(QCPAxis::atBottom)->setTickLabels(false);
    // one date range for both panes
    connect(m_priceRect->axis(QCPAxis::atBottom), qOverload<const QCPRange &>(&QCPAxis::rangeChanged),
            m_volumeRect->axis(QCPAxis::atBottom), qOverload<const QCPRange &>(&QCPAxis::setRange));
    connect(m_volumeRect->axis(QCPAxis::atBottom), qOverload<const QCPRange &>(&QCPAxis::rangeChanged),
            m_priceRect->axis(QCPAxis::atBottom), qOverload<const QCPRange &>(&QCPAxis::setRange));

    // a whole history is drawn a candle per pixel column, not a smear of 7-pixel bodies a day
    auto *candles = new ColumnFinancial(m_priceRect->axis(QCPAxis::atBottom), m_priceRect->axis(QCPAxis::atLeft));
    candles->setNarrowWhenDense(true);
    m_candles = candles;
    m_candles->setWidthType(QCPFinancial::wtAbsolute);
    m_candles->setWidth(7);
    m_candles->setTwoColored(true);
    m_lineSeries = new QCPGraph(m_priceRect->axis(QCPAxis::atBottom), m_priceRect->axis(QCPAxis::atLeft));
    m_lineSeries->setPen(QPen(QColor(0, 0, 128), 1.5));
    // a vertical line from zero a day; a whole history then costs a line or two a pixel
    // (adaptive sampling), where bars cost a polygon a day
    m_volumes = new QCPGraph(m_volumeRect->axis(QCPAxis::atBottom),
                             m_volumeRect->axis(QCPAxis::atRight));
    m_volumes->setLineStyle(QCPGraph::lsImpulse);
    m_volumes->setAdaptiveSampling(true);
    m_volumes->setPen(QPen(kVolumeColor, kVolumeLineWidth));

    // One item per alert line, hidden until setAlertLine gives it a value; its points use the
    // price axes, so a Y coordinate is a price.
    for (int i = 0; i < 4; ++i) {
        auto *line = new QCPItemStraightLine(this);
        line->setClipAxisRect(m_priceRect);
        line->setClipToAxisRect(true);
        for (QCPItemPosition *p : {line->point1, line->point2})
            p->setAxes(m_priceRect->axis(QCPAxis::atBottom), m_priceRect->axis(QCPAxis::atLeft));
        line->setSelectable(false);
        line->setVisible(false);
        m_lines[i] = line;
    }
    setInteractions(QCP::iRangeDrag);
    // Applies the default colours and builds empty series, so the style's visibility is in place
    // before any data arrives.
    setColors(m_up, m_down);
    rebuildSeries();
}

double CandleChart::keyOf(const QDate &day)
{
    // midnight UTC, counted without a date-time object: a key is made for every row of a history
    if (!day.isValid())
        return 0;
    return static_cast<double>(day.toJulianDay() - kEpochDay) * kSecondsPerDay;
}

void CandleChart::setData(const QList<Candle> &candles, const QList<VolumePoint> &volumes)
{
    // points are kept in date order whatever the order they came in
    m_data = candles;
    // rebuildSeries hands keys to setData flagged as already sorted, and this sort is what makes
    // that flag hold.
    sortByDay(m_data);
    QList<VolumePoint> sorted = volumes;
    sortByDay(sorted);
    QVector<double> keys, values;
    keys.reserve(sorted.size());
    values.reserve(sorted.size());
    for (const VolumePoint &v : std::as_const(sorted)) {
        keys << keyOf(v.day);
        values << v.millions;
    }
    // The volume keys are sorted as well, because they are also passed with the sorted flag.
    m_volumes->setData(keys, values, true);
    rebuildSeries();
}

void CandleChart::rebuildSeries()
{
    QVector<double> keys, open, high, low, close;
    for (QVector<double> *v : {&keys, &open, &high, &low, &close})
        v->reserve(m_data.size());
    for (const Candle &c : std::as_const(m_data)) {
        keys << keyOf(c.day);
        open << c.open;
        close << c.close;
        // Open 10, close 12, high 13, low 9 becomes high 12 and low 10, so no wicks are drawn.
        if (m_style == OpenClose) {
            // bodies only
            high << std::max(c.open, c.close);
            low << std::min(c.open, c.close);
        } else {
            high << c.high;
            low << c.low;
        }
    }
    m_candles->setData(keys, open, high, low, close, true);
    m_lineSeries->setData(keys, close, true);
    // CandleBar draws OHLC bars, CandleStick and OpenClose draw candlesticks, and Line hides the
    // candles and shows the close line.
    m_candles->setChartStyle(m_style == CandleBar ? QCPFinancial::csOhlc : QCPFinancial::csCandlestick);
    m_candles->setVisible(m_style != Line);
    m_lineSeries->setVisible(m_style == Line);
}

void CandleChart::setStyle(int tipoGrafico)
{
    // Values outside the four styles, or the style already in use, change nothing and cost no
    // rebuild.
    if (tipoGrafico < CandleStick || tipoGrafico > Line || tipoGrafico == m_style)
        return;
    m_style = tipoGrafico;
    rebuildSeries();
}

void CandleChart::setColors(const QColor &up, const QColor &down)
{
    m_up = up;
    m_down = down;
    m_candles->setBrushPositive(up);
    m_candles->setBrushNegative(down);
    // Outlines are a darker shade of each fill, so candle bodies stay visible against their own
    // colour.
    m_candles->setPenPositive(QPen(up.darker(130)));
    m_candles->setPenNegative(QPen(down.darker(130)));
}

void CandleChart::setTitleLine(const QString &text)
{
    m_title->setText(text);
}

QString CandleChart::titleLine() const
{
    return m_title->text();
}

void CandleChart::setVolumeTitle(const QString &text)
{
    m_volumeRect->axis(QCPAxis::atRight)->setLabel(text);
    // Refits at once using the pane's current height; updateLayout refits again when the height is
    // known.
    fitVolumeTitle(m_volumeRect->rect().height());
}

bool CandleChart::fitVolumeTitle(int band)
{
    // the title runs along the volume band: a short chart puts it on two lines and then gives it
    // a smaller type, never a cut title
    QCPAxis *axis = m_volumeRect->axis(QCPAxis::atRight);
    QString title = axis->label();
    // Any line break from an earlier fit is removed first, so each fit starts from the single-line
    // title.
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString labelBefore = axis->label();
    const QFont fontBefore = axis->labelFont();
    QString twoLines = title;
    const int middle = title.size() / 2;
    const int before = title.lastIndexOf(QLatin1Char(' '), middle);
    const int after = title.indexOf(QLatin1Char(' '), middle);
    // Picks the space nearest the middle, with the one before winning a tie: "ab cd efgh" has
    // middle 5, before 2 and after 5, so it splits at 5.
    const int split = before < 0 ? after : after < 0 ? before : (middle - before <= after - middle ? before : after);
    // Without a space past the first character there is no two-line form, and twoLines stays equal
    // to the title.
    if (split > 0)
        twoLines[split] = QLatin1Char('\n');
    QFont font = this->font();
    const int normal = QFontInfo(font).pixelSize();
    QString chosen = title;
    // Tries sizes from the normal size down to 7 px; if nothing fits, the loop ends with the
    // two-line text at 7 px.
    for (int pixels = normal; pixels >= 7; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (widestLine(metrics, title) <= band) {
            chosen = title;
            break;
        }
        // two lines at a readable size rather than one line too small to read
        if (widestLine(metrics, twoLines) <= band && (pixels >= 9 || split <= 0)) {
            chosen = twoLines;
            break;
        }
        chosen = twoLines;
    }
    axis->setLabel(chosen);
    axis->setLabelFont(font);
    // Reports a change only when the text or the font really differs, which is what decides
    // whether updateLayout lays out a second time.
    return chosen != labelBefore || font != fontBefore;
}

void CandleChart::updateLayout()
{
    QCustomPlot::updateLayout();
    // the band's height is known once laid out; a title that had to change takes another
    // margin, laid out again within the same replot
    if (m_volumeRect->visible() && fitVolumeTitle(m_volumeRect->rect().height()))
        QCustomPlot::updateLayout();
}

int CandleChart::volumeTitleWidth() const
{
    const QCPAxis *axis = m_volumeRect->axis(QCPAxis::atRight);
    return widestLine(QFontMetrics(axis->labelFont()), axis->label());
}



void CandleChart::setShowVolumes(bool show)
{
    if (show == m_volumesShown)
        return;
    m_volumesShown = show;
    if (show) {
        // Re-adding the pane at row 2 needs the 70/30 stretch restored for the three rows.
        plotLayout()->addElement(2, 0, m_volumeRect);
        plotLayout()->setRowStretchFactors({0.001, 0.7, 0.3});
    } else {
        // take removes the pane without deleting it, so it can be re-added later; simplify drops
        // the empty row, giving the price pane the height.
        plotLayout()->take(m_volumeRect);
        plotLayout()->simplify();
    }
    m_volumeRect->setVisible(show);
    m_volumes->setVisible(show);
    replotLater();
}

void CandleChart::setAlertLine(AlertLine line, std::optional<double> value, const QColor &color)
{
    m_lineValues[line] = value;
    QCPItemStraightLine *item = m_lines[line];
    // The two outer levels are solid 2 px lines; the other two are dashed 3 px lines.
    const bool solid = line == LMassimo || line == LMinimo;
    item->setPen(QPen(color, solid ? 2 : 3, solid ? Qt::SolidLine : Qt::DashLine));
    item->setVisible(value.has_value());
    if (value) {
        // A straight-line item is infinite through its two points, so equal Y values at X 0 and 1
        // make a horizontal line across the whole pane.
        item->point1->setCoords(0, *value);
        item->point2->setCoords(1, *value);
    }
}

void CandleChart::FitChartToData(double volumeAxisMax)
{
    QCPAxis *dates = m_priceRect->axis(QCPAxis::atBottom);
    QCPAxis *prices = m_priceRect->axis(QCPAxis::atLeft);
    QCPAxis *volumes = m_volumeRect->axis(QCPAxis::atRight);
    // a stock without quotes shows an empty chart, not the axes of the one shown before
    for (QCPAxis *axis : {dates, prices, volumes})
        axis->setTickLabels(!m_data.isEmpty());
    if (m_data.isEmpty()) {
        dates->setRange(0, 1);
        prices->setRange(0, 1);
    } else {
        bool found = false;
        dates->setRange(m_candles->getKeyRange(found));
        // In Line style the range comes from the closes alone, so highs and lows outside them are
        // not included.
        const QCPRange priceSpan = m_style == Line ? m_lineSeries->getValueRange(found) : m_candles->getValueRange(found);
        prices->setRange(priceSpan);
    }
    bool found = false;
    const QCPRange volumeSpan = m_volumes->getValueRange(found);
    // the volume axis keeps its automatic minimum, the foot of the volume lines, and ends at the
    // given maximum
    volumes->setRange(found ? std::min(volumeSpan.lower, 0.0) : 0.0, volumeAxisMax);
    // A maximum of 12.6 gives ticks every 3 (12.6 / 5 = 2.52, rounded); a maximum of 2 gives 0, so
    // the default ticker is used.
    const double increment = std::round(volumeAxisMax / 5.0);
    if (increment >= 1) {
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(increment);
        volumes->setTicker(ticker);
    } else {
        volumes->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    // Ends with the standard zoom of the date and price axes at 75.
    zoomPercent(75);
}

void CandleChart::zoomPercent(double percent)
{
    // the standard axes: dates and prices; the volume axis is the chart's own
    for (QCPAxis *axis : {m_priceRect->axis(QCPAxis::atBottom), m_priceRect->axis(QCPAxis::atLeft)}) {
        const AxisRange r = ZoomRange({axis->range().lower, axis->range().upper}, percent);
        axis->setRange(r.lower, r.upper);
    }
}

QList<double> CandleChart::closesInView() const
{
    const QCPRange view = m_priceRect->axis(QCPAxis::atBottom)->range();
    QList<double> closes;
    for (const Candle &c : m_data) {
        // Uses the same keyOf as the plotted series, so a candle exactly on a range edge counts as
        // in view.
        const double key = keyOf(c.day);
        if (key >= view.lower && key <= view.upper)
            closes << c.close;
    }
    return closes;
}

void CandleChart::FitVisibleRange()
{
    // When FitCloses gives no range, both the price axis and the volume axis are left as they
    // were.
    if (const auto range = FitCloses(closesInView())) {
        m_priceRect->axis(QCPAxis::atLeft)->setRange(range->lower, range->upper);
        FitVolumeAxis();
    }
}

void CandleChart::FitVolumeAxis()
{
    const QCPRange view = m_volumeRect->axis(QCPAxis::atBottom)->range();
    double largest = 0;
    // Scans every volume point; with none in view, largest stays 0 and the axis runs from 0 to 0.
    for (auto it = m_volumes->data()->constBegin(); it != m_volumes->data()->constEnd(); ++it) {
        if (it->key >= view.lower && it->key <= view.upper)
            largest = std::max(largest, it->value);
    }
    // Replaces the fixed-step ticker set by FitChartToData, whose step would not suit the new
    // maximum.
    m_volumeRect->axis(QCPAxis::atRight)->setTicker(QSharedPointer<QCPAxisTicker>::create());
    m_volumeRect->axis(QCPAxis::atRight)->setRange(0, largest);
}

void CandleChart::IncludeAlertLines()
{
    // without candles a level has no prices to stand beside: the chart stays empty
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setVisible(m_lineValues[i].has_value() && !m_data.isEmpty());
    if (m_data.isEmpty())
        return;
    QCPAxis *prices = m_priceRect->axis(QCPAxis::atLeft);
    const AxisRange r = IncludeLines({prices->range().lower, prices->range().upper},
                                     {m_lineValues[LMinimo], m_lineValues[LMassimo], m_lineValues[LMin],
                                      m_lineValues[LMax]});
    prices->setRange(r.lower, r.upper);
}

AxisRange CandleChart::dateRange() const
{
    const QCPRange r = m_priceRect->axis(QCPAxis::atBottom)->range();
    return {r.lower, r.upper};
}

AxisRange CandleChart::priceRange() const
{
    const QCPRange r = m_priceRect->axis(QCPAxis::atLeft)->range();
    return {r.lower, r.upper};
}

AxisRange CandleChart::volumeRange() const
{
    const QCPRange r = m_volumeRect->axis(QCPAxis::atRight)->range();
    return {r.lower, r.upper};
}

int CandleChart::candleCount() const
{
    // These return the number of points actually plotted, not the number of rows given.
    return m_candles->data()->size();
}

int CandleChart::volumeCount() const
{
    return m_volumes->data()->size();
}

QRect CandleChart::pricePaneRect() const
{
    return m_priceRect->rect();
}

QRect CandleChart::volumePaneRect() const
{
    // An empty rect when volumes are hidden: united with it, the band in mouseMoveEvent covers
    // only the price pane.
    return m_volumesShown ? m_volumeRect->rect() : QRect();
}

void CandleChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // A right press starts a band; the rubber band is created once and reused afterwards.
        m_zoomStart = event->pos();
        if (!m_band)
            m_band = new QRubberBand(QRubberBand::Rectangle, this);
        m_band->setGeometry(QRect(m_zoomStart, QSize()));
        m_band->show();
        event->accept();
        return;
    }
    QCustomPlot::mousePressEvent(event);
}

void CandleChart::mouseMoveEvent(QMouseEvent *event)
{
    if (m_band && m_band->isVisible()) {
        const QRect pane = m_priceRect->rect().united(volumePaneRect());
        // The band always spans the full height of the panes and only its X follows the mouse;
        // normalized handles a drag to the left.
        m_band->setGeometry(QRect(QPoint(m_zoomStart.x(), pane.top()), QPoint(event->pos().x(), pane.bottom()))
                                .normalized());
        return;
    }
    QCustomPlot::mouseMoveEvent(event);
}

void CandleChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && m_band && m_band->isVisible()) {
        m_band->hide();
        QCPAxis *dates = m_priceRect->axis(QCPAxis::atBottom);
        const int from = std::min(m_zoomStart.x(), event->pos().x());
        const int to = std::max(m_zoomStart.x(), event->pos().x());
        // a click without a drag zooms nothing
        if (to - from > 3)
            dates->setRange(dates->pixelToCoord(from), dates->pixelToCoord(to));
        // userMoved is emitted for every right-button release, even a click that zoomed nothing.
        emit userMoved();
        replotLater();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
    // Runs after QCustomPlot has finished its drag, and fires on every left release, including a
    // plain click.
    if (event->button() == Qt::LeftButton) {
        emit userMoved();
        replotLater();
    }
}

void CandleChart::printPreview(QWidget *parent)
{
    PrintChartPreview(*this, parent);
}
