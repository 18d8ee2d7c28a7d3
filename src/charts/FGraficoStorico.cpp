/*
 * Shows the portfolio history read from the project as cash and invested bars stacked under a
 * total line, and replays it one day at a time on a timer. The constructor builds the plot, then
 * the control panel, then loads the history, because LoadHistory writes to both the series and the
 * play button. m_rows and m_keys are parallel lists with one key per day, and the replay step, the
 * cursor and the four value labels all index them. Each change of the visible range goes through
 * setView and is followed by FitHistoryAxis, which refits the value axis to the days in view and
 * replots.
 */
#include "FGraficoStorico.h"

#include "CandleChart.h"
#include "CheckLegend.h"
#include "PortfolioChartScaling.h"
#include "ULinguaggi.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {

// The date axis keys are seconds, so bar widths and the half-day margins around the first and last
// day are fractions of this value.
constexpr double kDay = 86400; // a day in keys of the date axis

} // namespace

TGraficoStorico::TGraficoStorico(TProgetto &progetto, const std::function<void()> &rebuild, QWidget *parent)
    : QDialog(parent)
    , m_progetto(progetto)
{
    setObjectName(QStringLiteral("GraficoStorico"));
    setWindowTitle(Str(200));
    resize(760, 520);
    m_timer = new QTimer(this);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &TGraficoStorico::TAvanzaTimer);

    // The chart must exist before the controls and both before LoadHistory, which fills the series
    // and enables or disables m_play.
    buildChart();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_chart, 1);
    layout->addWidget(buildControls());

    // An exception from rebuild is swallowed so the dialog still opens on whatever history the
    // project already holds.
    try {
        if (rebuild)
            rebuild();
    } catch (...) {
        // the history as it was is still worth showing
    }
    LoadHistory();
    if (!m_rows.isEmpty()) {
        // The full-range view from LoadHistory is zoomed by the same factor zoomOut uses, and the
        // result becomes the home view that the replay returns to when it finishes. With no rows
        // the home view is the axis's default range.
        setView(ZoomRange(view(), 75));
        FitHistoryAxis();
    }
    m_homeView = view();
}

void TGraficoStorico::buildChart()
{
    m_chart = new QCustomPlot(this);
    m_chart->setObjectName(QStringLiteral("Grafico"));
    m_chart->setAccessibleName(StrPlain(200));
    m_chart->plotLayout()->insertRow(0);
    QFont bold = font();
    bold.setBold(true);
    m_chart->plotLayout()->addElement(0, 0, new QCPTextElement(m_chart, Str(200), bold));

    QCPAxis *dates = m_chart->xAxis;
    auto ticker = QSharedPointer<DayTicker>::create();
    ticker->setDateTimeFormat(QLocale().dateFormat(QLocale::ShortFormat));
    ticker->setDateTimeSpec(Qt::UTC);
    dates->setTicker(ticker);
    // Only horizontal dragging is allowed and wheel zoom is turned off, so the zoom buttons are
    // the only way to change the span.
    m_chart->setInteractions(QCP::iRangeDrag);
    m_chart->axisRect()->setRangeDrag(Qt::Horizontal);
    m_chart->axisRect()->setRangeZoom(Qt::Orientations());

    auto bars = [this](const QColor &color, int text) {
        auto *b = new QCPBars(m_chart->xAxis, m_chart->yAxis);
        // Widths in plot coordinates keep each bar at 0.8 of a day whatever the zoom, leaving a
        // gap between neighbouring days.
        b->setWidthType(QCPBars::wtPlotCoords);
        b->setWidth(0.8 * kDay);
        b->setPen(Qt::NoPen);
        b->setBrush(color);
        b->setName(Str(text));
        return b;
    };
    m_cash = bars(QColor(0, 255, 255), 203);
    m_invested = bars(QColor(255, 255, 0), 204);
    // Stacking invested on top of cash makes the top of each bar land on that day's total, where
    // the red line runs.
    m_invested->moveAbove(m_cash);
    m_total = new QCPGraph(m_chart->xAxis, m_chart->yAxis);
    m_total->setPen(QPen(Qt::red, 2));
    m_total->setName(Str(202));

    m_cursor = new QCPItemStraightLine(m_chart);
    m_cursor->setPen(QPen(QColor(0, 128, 0), 2));
    m_cursor->setSelectable(false);
    // The cursor's x is a date key while its y is a ratio of the axis rect, so points at 0 and 1
    // span the full plot height whatever the value range is.
    m_cursor->point1->setTypeX(QCPItemPosition::ptPlotCoords);
    m_cursor->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_cursor->point2->setTypeX(QCPItemPosition::ptPlotCoords);
    m_cursor->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_cursor->point1->setCoords(0, 0);
    m_cursor->point2->setCoords(0, 1);

    m_chart->legend->setVisible(true);
    SetCheckLegend(*m_chart, {m_total, m_invested, m_cash}); // the top of the stack first
    m_chart->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    // A drag ends with a mouse release, which refits the value axis to the days the drag brought
    // into view.
    connect(m_chart, &QCustomPlot::mouseRelease, this, [this] { FitHistoryAxis(); });
}

void TGraficoStorico::nameValue(int i)
{
    // read out with its caption and its value, as the cursor moves
    const int texts[4] = {201, 205, 206, 207};
    m_values[i]->setAccessibleName(
        QString(StrPlain(texts[i]) + QLatin1Char(' ') + m_values[i]->text()).trimmed());
}

QWidget *TGraficoStorico::buildControls()
{
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    auto *values = new QGridLayout;
    const int texts[4] = {201, 205, 206, 207};
    for (int i = 0; i < 4; ++i) {
        m_captions[i] = new QLabel(StrColon(texts[i]), panel);
        // Label 1 holds the date and starts empty, while the money labels start at zero until
        // showDay fills them.
        m_values[i] = new QLabel(i == 1 ? QString() : MoneyText(0, QLocale()), panel);
        nameValue(i);
        // The minimum width is taken from a sample amount, so the layout does not shift as the
        // values change during a replay.
        m_values[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0,000,000.00")));
        m_captions[i]->setBuddy(m_values[i]);
        // Labels are laid out two pairs per row: i = 0 goes to row 0, columns 0–1; i = 1 to row 0,
        // columns 2–3; i = 2 to row 1, columns 0–1; i = 3 to row 1, columns 2–3.
        values->addWidget(m_captions[i], i / 2, (i % 2) * 2, Qt::AlignRight);
        values->addWidget(m_values[i], i / 2, (i % 2) * 2 + 1);
    }
    row->addLayout(values);
    row->addStretch(1);

    // The receiver is passed in so the lambda can connect member slots of this dialog while it
    // captures only the panel and the row.
    auto button = [panel, row](QStyle::StandardPixmap icon, int text, auto slot, auto *self) {
        auto *b = new QToolButton(panel);
        b->setIcon(panel->style()->standardIcon(icon));
        b->setToolTip(StrPlain(text));
        b->setAccessibleName(StrPlain(text));
        QObject::connect(b, &QToolButton::clicked, self, slot);
        row->addWidget(b);
        return b;
    };
    m_play = button(QStyle::SP_MediaPlay, 252, &TGraficoStorico::SBPlayClick, this);
    m_pause = button(QStyle::SP_MediaPause, 253, &TGraficoStorico::SBPauseClick, this);
    m_play->setObjectName(QStringLiteral("SBPlay"));
    m_pause->setObjectName(QStringLiteral("SBPause"));
    m_pause->setEnabled(false);

    m_speed = new QSlider(Qt::Horizontal, panel);
    m_speed->setObjectName(QStringLiteral("UpDown1"));
    m_speed->setRange(50, 950);
    m_speed->setSingleStep(50);
    m_speed->setPageStep(50);
    m_speed->setValue(800);
    m_speed->setTickPosition(QSlider::TicksBelow);
    m_speed->setTickInterval(50);
    m_speed->setFixedWidth(140);
    m_speed->setToolTip(StrPlain(254));
    m_speed->setAccessibleName(StrPlain(254));
    connect(m_speed, &QSlider::valueChanged, this, &TGraficoStorico::UpDown1Changing);
    row->addWidget(m_speed);

    m_zoomIn = button(QStyle::SP_ArrowUp, 113, &TGraficoStorico::zoomIn, this);
    m_zoomOut = button(QStyle::SP_ArrowDown, 114, &TGraficoStorico::zoomOut, this);
    return panel;
}

void TGraficoStorico::LoadHistory()
{
    try {
        m_rows = m_progetto.Storico();
    } catch (...) {
        // m_keys and the series are still rebuilt below, so the chart ends up empty rather than
        // keeping stale data.
        m_rows.clear(); // an unreadable history shows an empty chart
    }
    m_keys.clear();
    QVector<double> keys, cash, invested, totals;
    // The rows are handed to setData as already sorted, and pointsInView binary-searches m_keys,
    // so the history must come in ascending date order.
    for (const StoricoRow &r : std::as_const(m_rows)) {
        const double key = CandleChart::keyOf(r.Data);
        m_keys << key;
        keys << key;
        cash << r.Liquidi;
        invested << r.Investiti;
        totals << r.Totale();
    }
    m_cash->setData(keys, cash, true);
    m_invested->setData(keys, invested, true);
    m_total->setData(keys, totals, true);
    m_play->setEnabled(!m_rows.isEmpty());
    if (!m_rows.isEmpty()) {
        // Half a day of margin on each side keeps the first and last bars, each 0.8 of a day wide,
        // fully inside the view.
        setView({m_keys.first() - kDay / 2, m_keys.last() + kDay / 2});
        FitHistoryAxis();
    }
    m_step = 0;
    // On an empty history showDay(0) only replots, leaving the cursor and the labels as they were.
    showDay(0);
}

int TGraficoStorico::pointsInView() const
{
    const AxisRange v = view();
    // This counts keys in the closed range [lower, upper]: with keys 0, 86400 and 172800 and a
    // view of [0, 100000], first points at 0 and last at 172800, giving 2.
    const auto first = std::lower_bound(m_keys.cbegin(), m_keys.cend(), v.lower);
    const auto last = std::upper_bound(m_keys.cbegin(), m_keys.cend(), v.upper);
    return int(last - first);
}

AxisRange TGraficoStorico::view() const
{
    return {m_chart->xAxis->range().lower, m_chart->xAxis->range().upper};
}

double TGraficoStorico::cursorKey() const
{
    return m_cursor->point1->coords().x();
}

void TGraficoStorico::setView(const AxisRange &range)
{
    m_chart->xAxis->setRange(range.lower, range.upper);
}

void TGraficoStorico::FitHistoryAxis()
{
    const AxisRange v = view();
    QList<StackedDay> days;
    for (int i = 0; i < m_rows.size(); ++i) {
        // The same inclusive test as pointsInView, so the axis is fitted to exactly the days that
        // pointsInView counts.
        if (m_keys[i] >= v.lower && m_keys[i] <= v.upper)
            days << StackedDay{m_rows[i].Liquidi, m_rows[i].Investiti};
    }
    // When FitStackedHistoryAxis yields no range, the value axis keeps its current range, but the
    // chart is still replotted.
    if (const auto range = FitStackedHistoryAxis(days))
        m_chart->yAxis->setRange(range->lower, range->upper);
    m_chart->replot();
}

void TGraficoStorico::showDay(int i)
{
    if (i < 0 || i >= m_rows.size()) {
        m_chart->replot();
        return;
    }
    const StoricoRow &r = m_rows[i];
    m_cursor->point1->setCoords(m_keys[i], 0);
    m_cursor->point2->setCoords(m_keys[i], 1);
    const QLocale locale;
    // Labels 0 to 3 show total, date, cash and invested, and their accessible names are refreshed
    // so screen readers announce the new values.
    m_values[0]->setText(MoneyText(r.Totale(), locale));
    m_values[1]->setText(locale.toString(r.Data, QLocale::ShortFormat));
    m_values[2]->setText(MoneyText(r.Liquidi, locale));
    m_values[3]->setText(MoneyText(r.Investiti, locale));
    for (int v = 0; v < 4; ++v)
        nameValue(v);
    m_chart->replot();
}

void TGraficoStorico::SBPlayClick()
{
    // With no rows there is nothing to replay, so the buttons keep their state and the timer is
    // not started.
    if (m_rows.isEmpty())
        return;
    m_play->setEnabled(false);
    m_pause->setEnabled(true);
    m_timer->start();
}

void TGraficoStorico::SBPauseClick()
{
    m_play->setEnabled(!m_rows.isEmpty());
    m_pause->setEnabled(false);
    m_timer->stop();
}

void TGraficoStorico::TAvanzaTimer()
{
    if (m_rows.isEmpty()) {
        SBPauseClick();
        return;
    }
    // m_step is updated before the finished check, so the day shown below is the one
    // NextReplayStep returned, even on the last tick.
    const ReplayStep next = NextReplayStep(m_step, m_rows.size());
    m_step = next.step;
    if (next.finished) {
        SBPauseClick();
        setView(m_homeView);
        FitHistoryAxis(); // the values of the last days in view are not those of the home view
    }
    // The cursor moves first, so ReplayScroll sees the new cursor key when it decides whether the
    // view has to follow.
    showDay(m_step);
    if (const auto scrolled = ReplayScroll(view(), cursorKey(), pointsInView(), kDay)) {
        setView(*scrolled);
        FitHistoryAxis();
    }
}

void TGraficoStorico::UpDown1Changing(int position)
{
    m_timer->setInterval(ReplayInterval(position));
}

void TGraficoStorico::zoomIn()
{
    setView(ZoomRange(view(), 116.66));
    FitHistoryAxis();
}

void TGraficoStorico::zoomOut()
{
    setView(ZoomRange(view(), 75));
    FitHistoryAxis();
}

bool TGraficoStorico::event(QEvent *event)
{
    // Refitting on activation brings the value axis back in line with the days in view each time
    // the dialog regains focus.
    if (event->type() == QEvent::WindowActivate)
        FitHistoryAxis();
    return QDialog::event(event);
}
