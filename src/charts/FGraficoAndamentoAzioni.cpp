/*
 * A dialog charting, for each stock in the project's operations, what each operation's shares are
 * worth on every day from purchase to sale (or today) as bars, with a matching line per stock
 * hidden at start. seriesFor makes one series and one legend row per stock name, in the same
 * order, so a legend row's index is the index of its series in m_stocks. Column 0 of a legend row
 * shows or hides the bars and column 1 the line. The scroll bar sets every bar's size in
 * hundredths of a day, and the value axis is refitted to the bars in view after each drag or zoom.
 */
#include "FGraficoAndamentoAzioni.h"

#include "CandleChart.h"
#include "ChartPrint.h"
#include "CheckLegend.h"
#include "DMQuotazioni.h"
#include "PortfolioChartScaling.h"
#include "ProgramData.h"
#include "SplitUnits.h"
#include "StockColors.h"
#include "TBarSizeSeries.h"
#include "ULinguaggi.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {

constexpr double kDay = 86400; // a day in keys of the date axis

} // namespace

TGraficoAndamentoAzioni::TGraficoAndamentoAzioni(const TProgetto &progetto, const QDate &today, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GraficoAndamentoAzioni"));
    setWindowTitle(Str(208));
    resize(760, 520);

    m_chart = new QCustomPlot(this);
    m_chart->setObjectName(QStringLiteral("Grafico"));
    m_chart->setAccessibleName(StrPlain(208));
    // Row 0 is inserted above the axis rect to hold the title.
    m_chart->plotLayout()->insertRow(0);
    QFont bold = font();
    bold.setBold(true);
    m_chart->plotLayout()->addElement(0, 0, new QCPTextElement(m_chart, Str(208), bold));
    auto ticker = QSharedPointer<DayTicker>::create();
    ticker->setDateTimeFormat(QLocale().dateFormat(QLocale::ShortFormat));
    ticker->setDateTimeSpec(Qt::UTC);
    m_chart->xAxis->setTicker(ticker);
    // Only dragging is allowed, and wheel zoom is switched off; zooming goes through the two
    // buttons.
    m_chart->setInteractions(QCP::iRangeDrag);
    m_chart->axisRect()->setRangeZoom(Qt::Orientations());
    // After a drag the value axis is refitted to the bars now in view.
    connect(m_chart, &QCustomPlot::mouseRelease, this, [this] { FitPerformanceAxis(); });

    m_legend = new QTreeWidget(this);
    m_legend->setObjectName(QStringLiteral("Legenda"));
    m_legend->setAccessibleName(StrPlain(280));
    m_legend->setColumnCount(2);
    m_legend->setHeaderLabels({Str(212), Str(281)});
    m_legend->setRootIsDecorated(false);
    m_legend->setTextElideMode(Qt::ElideRight);
    m_legend->setFixedWidth(190);
    m_legend->header()->setStretchLastSection(false);
    m_legend->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_legend->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(m_legend, &QTreeWidget::itemChanged, this, &TGraficoAndamentoAzioni::LegendItemChanged);

    auto *tools = new QHBoxLayout;
    // Positions are hundredths of a day: 1 to 100.
    m_width = new QScrollBar(Qt::Horizontal, this);
    m_width->setObjectName(QStringLiteral("ScrollBar1"));
    m_width->setRange(1, 100);
    // half a day: a hundredth of a day would be thinner than a pixel over any real history
    m_width->setValue(50);
    m_width->setAccessibleName(StrPlain(255));
    m_width->setToolTip(StrPlain(255));
    auto *widthCaption = new QLabel(StrColon(255), this);
    widthCaption->setBuddy(m_width);
    connect(m_width, &QScrollBar::valueChanged, this, &TGraficoAndamentoAzioni::ScrollBar1Change);
    tools->addWidget(widthCaption);
    tools->addWidget(m_width, 1);
    auto button = [this, tools](QStyle::StandardPixmap icon, int text, void (TGraficoAndamentoAzioni::*slot)()) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(StrPlain(text));
        b->setAccessibleName(StrPlain(text));
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
    };
    button(QStyle::SP_ArrowUp, 113, &TGraficoAndamentoAzioni::zoomIn);
    button(QStyle::SP_ArrowDown, 114, &TGraficoAndamentoAzioni::zoomOut);
    button(QStyle::SP_FileDialogDetailedView, 132, &TGraficoAndamentoAzioni::printPreview);

    auto *plotRow = new QHBoxLayout;
    plotRow->addWidget(m_chart, 1);
    plotRow->addWidget(m_legend);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(plotRow, 1);

    // rescaleAxes fits both axes to all the data; the date axis is then widened by a day each side
    // and the value axis fitted.
    BuildPerformanceChart(progetto, today);
    m_chart->rescaleAxes();
    FitDateAxis();
    FitPerformanceAxis(); // the highest bar below the top edge, not cut by it
}

// Series are matched on NomeAzione exactly as stored; a new one takes its colour from NomeNAzione
// and Id_Azione, is appended to m_stocks, and gets a legend row at the same index.
TGraficoAndamentoAzioni::StockSeries &TGraficoAndamentoAzioni::seriesFor(const OperazioneRow &operation)
{
    for (StockSeries &s : m_stocks) {
        if (s.name == operation.NomeAzione) // as stored, letter case included
            return s;
    }
    const QColor color = StockColor(operation.NomeNAzione, operation.Id_Azione);
    StockSeries s;
    s.name = operation.NomeAzione;
    s.bars = new TBarSizeSeries(m_chart->xAxis, m_chart->yAxis);
    s.bars->setName(s.name);
    s.bars->setPen(Qt::NoPen);
    s.bars->setBrush(color);
    s.bars->setWidthType(QCPBars::wtPlotCoords);
    s.bars->setWidth(0.15 * kDay);
    s.bars->setSizeUnit(kDay);
    s.line = new QCPGraph(m_chart->xAxis, m_chart->yAxis);
    s.line->setName(s.name);
    s.line->setPen(QPen(color));
    s.line->setVisible(false); // its box in the legend shows it
    m_stocks << s;

    // Setting the check states emits itemChanged; blocking it keeps LegendItemChanged from running
    // while the row is being built.
    const QSignalBlocker quiet(m_legend);
    auto *row = new QTreeWidgetItem(m_legend, {s.name, QString()});
    QPixmap swatch(12, 12);
    swatch.fill(color);
    row->setIcon(0, QIcon(swatch));
    row->setToolTip(0, s.name); // the whole name of an elided one
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    // The row's initial states match the series: bars shown, line hidden.
    row->setCheckState(0, Qt::Checked);
    row->setCheckState(1, Qt::Unchecked);
    return m_stocks.last();
}

void TGraficoAndamentoAzioni::LegendItemChanged(QTreeWidgetItem *item, int column)
{
    // Row index and series index agree because seriesFor appends both together; other rows are
    // ignored.
    const int i = m_legend->indexOfTopLevelItem(item);
    if (i < 0 || i >= m_stocks.size())
        return;
    QCPAbstractPlottable *series = m_stocks[i].line;
    if (column == 0)
        series = m_stocks[i].bars;
    const bool shown = item->checkState(column) == Qt::Checked;
    // The series is toggled only when its visibility differs from the box, so a repeated signal
    // has no effect.
    if (series->visible() != shown)
        ToggleSeries(*m_chart, series);
}

// Finds the earliest first key and the latest last key over every non-empty series, whose data is
// kept in key order; with keys from day 3 to day 40 the axis runs from day 2 to day 41. Without
// any bar the range is left as it is.
void TGraficoAndamentoAzioni::FitDateAxis()
{
    bool any = false;
    double lower = 0;
    double upper = 0;
    for (const StockSeries &s : std::as_const(m_stocks)) {
        if (s.bars->data()->isEmpty())
            continue;
        const double first = s.bars->data()->constBegin()->key;
        const double last = (s.bars->data()->constEnd() - 1)->key;
        lower = any ? std::min(lower, first) : first;
        upper = any ? std::max(upper, last) : last;
        any = true;
    }
    if (!any)
        return;
    // the widest bar the scroll bar gives is a day, standing half of it either side of its key
    m_chart->xAxis->setRange(lower - kDay, upper + kDay);
}

void TGraficoAndamentoAzioni::BuildPerformanceChart(const TProgetto &progetto, const QDate &today)
{
    try {
        const QList<OperazioneRow> operations = progetto.Operazioni();
        TQuotazioni quotes; // a connection of its own: the main window keeps its stock
        // r runs from 1 because OperationMinuteOffset takes the operation's 1-based position among
        // all of them; its result times 60 shifts that operation's keys.
        for (int r = 1; r <= operations.size(); ++r) {
            const OperazioneRow &op = operations[r - 1];
            StockSeries &series = seriesFor(op);
            const auto path = ExistingQuoteFilePath(op.NomeNAzione, op.Id_Azione);
            if (!path)
                continue; // nothing to draw, and no file made for it
            // The file is reopened only when the path changes, so consecutive operations on one
            // stock reuse the connection.
            if (quotes.path() != *path)
                quotes.OpenQuoteFile(*path);
            // An operation without a valid sale date runs to today.
            const QDate end = op.DataVendita.isValid() ? op.DataVendita : today;
            const double offset = OperationMinuteOffset(operations.size(), r) * 60.0;
            QVector<double> keys, values;
            // a split after the purchase changes the closes, not the worth of the shares
            const PurchaseUnits units = PurchaseUnitsOn(quotes, op.DataAcquisto);
            for (const ClosingPrice &q : quotes.ClosesBetween(op.DataAcquisto, end)) {
                const double key = CandleChart::keyOf(q.Data) + offset;
                const double value = PerformanceValue(
                    units.fromAdjusted(q.ChiusuraSplit), op.Quantita, op.ValutaAcquisto);
                // Each bar's size follows the scroll bar's current position: 50 gives 0.5.
                series.bars->addBar(key, value, m_width->value() / 100.0);
                keys << key;
                values << value;
            }
            // Keys grow in date order, which lets addData skip sorting.
            series.line->addData(keys, values, true); // in date order
        }
    } catch (...) {
        // the chart keeps what was built before the failure
    }
}

// Every bar of every series gets the new size: position 25 gives a quarter of a day.
void TGraficoAndamentoAzioni::ScrollBar1Change(int position)
{
    for (const StockSeries &s : std::as_const(m_stocks)) {
        for (int i = 0; i < s.bars->barCount(); ++i)
            s.bars->setSize(i, position / 100.0);
    }
    m_chart->replot();
}

// Values are gathered from the bars of every stock whose keys lie in the visible date range,
// hidden bars included. The value axis is refitted only when some stock has at least two bars in
// view; otherwise it keeps its range, and the chart is replotted either way.
void TGraficoAndamentoAzioni::FitPerformanceAxis()
{
    const QCPRange view = m_chart->xAxis->range();
    QList<double> values;
    bool twoPoints = false;
    // the line of a stock holds the points of its bars
    for (const StockSeries &s : std::as_const(m_stocks)) {
        int inView = 0;
        for (auto it = s.bars->data()->constBegin(); it != s.bars->data()->constEnd(); ++it) {
            if (view.contains(it->key)) {
                values << it->value;
                ++inView;
            }
        }
        twoPoints = twoPoints || inView >= 2;
    }
    if (twoPoints) {
        // The leading :: calls the free function of that name, not this member; no result leaves
        // the range as it is.
        if (const auto range = ::FitPerformanceAxis(values))
            m_chart->yAxis->setRange(range->lower, range->upper);
    }
    m_chart->replot();
}

void TGraficoAndamentoAzioni::zoomIn()
{
    // ZoomRange takes the current date range and a percentage; the value axis is then refitted to
    // the new view.
    const AxisRange r = ZoomRange({m_chart->xAxis->range().lower, m_chart->xAxis->range().upper}, 116.66);
    m_chart->xAxis->setRange(r.lower, r.upper);
    FitPerformanceAxis();
}

void TGraficoAndamentoAzioni::zoomOut()
{
    const AxisRange r = ZoomRange({m_chart->xAxis->range().lower, m_chart->xAxis->range().upper}, 75);
    m_chart->xAxis->setRange(r.lower, r.upper);
    FitPerformanceAxis();
}

void TGraficoAndamentoAzioni::printPreview()
{
    PrintChartPreview(*m_chart, this);
}
