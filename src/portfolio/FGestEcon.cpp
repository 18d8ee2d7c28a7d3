/*
 * Builds the cash window from a snapshot of the held stocks taken once by RefreshHeldStocks in the
 * initialiser list. A cash tab holds the balance labels, a sortable grid of holdings with a gain
 * footer and a gain bar chart; a statistics tab is filled each time it is shown; an allocation tab
 * holds a pie. The grid reads through a sort proxy over HeldStocksModel, so clicked chart bars,
 * which follow m_held order, are mapped through the proxy. Adding funds writes a cash movement,
 * recomputes balances and refreshes the labels, while grid, chart and pie keep their construction
 * values.
 */
#include "FGestEcon.h"

#include "ChartPrint.h"
#include "DMArchivio.h"
#include "Dialogs.h"
#include "FAggiungiFondi.h"
#include "FGraficoAndamentoAzioni.h"
#include "FGraficoStorico.h"
#include "GainChart.h"
#include "HeldStocksModel.h"
#include "PieChart.h"
#include "StockColors.h"
#include "SplitUnits.h"
#include "StoreError.h"
#include "TextPaint.h"
#include "ULinguaggi.h"
#include "ValueHistory.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kBlue(0, 0, 255);

// A selected row keeps its gain's colour, inverted: white text on green or red.
class GainRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // After the default styling, a row with a GainRole value gets its gain's colour as highlight
    // with white text, in both active and inactive palettes so the colour stays when the grid
    // loses focus; an index without a gain keeps the standard highlight.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant gain = index.data(HeldStocksModel::GainRole);
        if (!gain.isValid())
            return;
        const QColor color = HeldStocksModel::gainColor(gain.toDouble());
        for (const auto group : { QPalette::Active, QPalette::Inactive }) {
            option->palette.setColor(group, QPalette::Highlight, color);
            option->palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
    }
};

// Sets the text colour through the label's palette and returns the label, so creating and
// colouring fit in one expression.
QLabel *coloured(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

// m_held is computed before any widget exists, and its row order, oldest purchase first, is the
// order in which the model, the bar chart and the pie receive the rows.
TGestEcon::TGestEcon(
    TProgetto &progetto, TArchivio &archivio, QWidget *parent, const QLocale &locale)
    : QDialog(parent)
    , m_progetto(progetto)
    , m_locale(locale)
    , m_held(RefreshHeldStocks(progetto, archivio))
{
    setObjectName(QStringLiteral("GestEcon"));
    setWindowTitle(Str(189));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->setAccessibleName(StrPlain(189));
    m_tabs->addTab(buildCashTab(), Str(189));
    m_tabs->addTab(buildStatisticsTab(), Str(190));
    m_tabs->addTab(buildAllocationTab(), Str(215));
    // Tab index 1 is the statistics page; Operazioni is read again on every switch to it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1)
            TabSheet2Show();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(860, 640);

    // The build functions only create widgets; the data is filled in here, once all three tabs
    // exist.
    m_model->setRows(m_held.rows);
    // The proxy sorts by purchase day to match the sort indicator already set on the header.
    m_sorted->sort(HeldStocksModel::DataAcquisto, Qt::AscendingOrder);
    m_grid->resizeColumnsToContents();
    // The footer shows the model's sum of gains to two decimals, coloured by its sign with the
    // same rule as the rows.
    const double sum = m_model->gainSum();
    m_footer->setText(TwoDecimalText(sum, m_locale));
    coloured(m_footer, HeldStocksModel::gainColor(sum));
    SetValueText(m_invested, MoneyText(m_held.marketValue, m_locale));
    // RefreshCashLabels copies m_invested's text when there is no balance, so m_invested must be
    // set first.
    RefreshCashLabels();
    BuildGainChart();
    BuildAllocationPie();
    // the window stands on the oldest purchase
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

// hint is one string number used for caption, tooltip and accessible name; the expanding policy
// gives the stacked cash buttons the same width.
QToolButton *TGestEcon::toolButton(const QString &name, const QIcon &icon, int hint)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setText(Str(hint));
    b->setToolTip(StrPlain(hint));
    b->setAccessibleName(StrPlain(hint));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

QWidget *TGestEcon::buildCashTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    const QFont bold = boldFont(font());
    auto *amounts = new QGridLayout;
    // Each caption's string number is paired with the member to fill, so the loop creates the
    // three value labels in row order and stores them through the pointers.
    const std::pair<int, QLabel **> rows[]
        = { { 192, &m_available }, { 193, &m_invested }, { 194, &m_total } };
    int r = 0;
    for (const auto &[text, value] : rows) {
        auto *caption = new QLabel(Str(text), page);
        *value = new QLabel(page);
        (*value)->setFont(bold);
        (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(*value);
        NameValueLabel(*value, Str(text));
        amounts->addWidget(caption, r, 0);
        amounts->addWidget(*value, r, 1);
        ++r;
    }
    m_available->setObjectName(QStringLiteral("Label15"));
    m_invested->setObjectName(QStringLiteral("Label13"));
    m_total->setObjectName(QStringLiteral("Label14"));
    amounts->setColumnMinimumWidth(1, 140);

    const QStyle *s = style();
    m_funds = toolButton(
        QStringLiteral("SpeedButton1"), s->standardIcon(QStyle::SP_DialogApplyButton), 197);
    connect(m_funds, &QToolButton::clicked, this, &TGestEcon::AAggiungiPrelevaFondiExecute);
    m_history = toolButton(
        QStringLiteral("SpeedButton2"), s->standardIcon(QStyle::SP_FileDialogContentsView), 199);
    connect(m_history, &QToolButton::clicked, this, &TGestEcon::AGeneraStoricoExecute);
    m_performance = toolButton(
        QStringLiteral("SpeedButton3"), s->standardIcon(QStyle::SP_FileDialogDetailedView), 208);
    connect(m_performance, &QToolButton::clicked, this, &TGestEcon::AGeneraGraficoAndamentoAzioniExecute);
    auto *buttons = new QVBoxLayout;
    for (QToolButton *b : { m_funds, m_history, m_performance })
        buttons->addWidget(b);
    auto *top = new QHBoxLayout;
    top->addLayout(amounts);
    top->addStretch();
    top->addLayout(buttons);

    m_model = new HeldStocksModel(m_locale, this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // The proxy sorts on the model's SortRole data rather than the displayed text.
    m_sorted->setSortRole(HeldStocksModel::SortRole);
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setAccessibleName(StrPlain(277));
    m_grid->setModel(m_sorted);
    // The delegate is parented to the grid, so it is deleted with it.
    m_grid->setItemDelegate(new GainRowDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(true);
    // Tab leaves the grid instead of moving from cell to cell.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSortIndicator(HeldStocksModel::DataAcquisto, Qt::AscendingOrder);

    m_footerBar = new QWidget(page);
    m_footer = new QLabel(m_footerBar);
    m_footer->setObjectName(QStringLiteral("GuadagnoPerditaFooter"));
    m_footer->setFont(bold);
    m_footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The bar is a strip 6 pixels taller than the bold footer text; the footer inside it has no
    // layout and is placed by hand.
    m_footerBar->setFixedHeight(m_footer->sizeHint().height() + 6);
    // the sum stands under its column, wherever the column is; tied to the footer, which may
    // go before the grid when the window closes
    QHeaderView *header = m_grid->horizontalHeader();
    // Captures widget pointers, not this. The left edge is the grid frame plus the column's
    // position in the viewport, and the width is the section less 4: with a 1-pixel frame and the
    // column at 300 and 120 wide, the footer goes to x 301, 116 wide.
    const auto place = [grid = m_grid, footer = m_footer, bar = m_footerBar] {
        const QHeaderView *h = grid->horizontalHeader();
        const int column = HeldStocksModel::GuadagnoPerdita;
        const int left = grid->frameWidth() + h->sectionViewportPosition(column);
        footer->setGeometry(left, 0, h->sectionSize(column) - 4, bar->height());
    };
    // A column resize, a header relayout and horizontal scrolling each move the column, so each
    // one places the footer again; m_footerBar as context drops these connections when the bar is
    // deleted.
    connect(header, &QHeaderView::sectionResized, m_footerBar, place);
    connect(header, &QHeaderView::geometriesChanged, m_footerBar, place);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, m_footerBar, place);

    auto *gridBox = new QWidget(page);
    auto *gridLayout = new QVBoxLayout(gridBox);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addWidget(m_footerBar);

    m_chart = new GainChart(page);
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_chart->setAccessibleName(StrPlain(158));
    m_chart->setLocale(m_locale);
    connect(m_chart, &GainChart::barClicked, this, &TGestEcon::Chart1ClickSeries);

    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(gridBox);
    split->addWidget(m_chart);
    split->setChildrenCollapsible(false);
    // a few holdings fill a short grid; the chart takes the larger part
    split->setSizes({ 200, 300 });

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    return page;
}

QWidget *TGestEcon::buildStatisticsTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *title = new QLabel(Str(173), page);
    title->setObjectName(QStringLiteral("LTitolo"));
    QFont big = boldFont(font());
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);

    // in the order of OperationStatsTexts
    struct Row
    {
        int text;
        const char *name;
        QColor color;
    };
    const QColor green(0, 128, 0);
    const QColor red(255, 0, 0);
    // Label i receives texts[i] in TabSheet2Show, so this list and that one must keep the same
    // order; the count is blue, positives green and negatives red.
    const Row rows[] = { { 174, "LNOp", kBlue }, { 175, "LNOpPos", green }, { 176, "LNOPNeg", red },
        { 177, "LPPos", green }, { 178, "LPNeg", red }, { 179, "LTROPos", green },
        { 180, "LTRONeg", red }, { 181, "LMROPos", green }, { 182, "LMRONeg", red } };
    // shown as two columns, positives on the left and negatives on the right
    const int places[][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 2, 0 }, { 2, 1 }, { 3, 0 }, { 3, 1 },
        { 4, 0 }, { 4, 1 } };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const QFont bold = boldFont(font());
    // The count 9 must match rows and places. Multiplying the place column by 3 puts the
    // right-hand pairs in columns 3 and 4, leaving column 2 as a 24-pixel gap and column 5 to take
    // the stretch.
    for (int i = 0; i < 9; ++i) {
        auto *caption
            = coloured(new QLabel(Str(rows[i].text) + QLatin1Char(':'), page), rows[i].color);
        auto *value = coloured(new QLabel(QStringLiteral("0"), page), rows[i].color);
        value->setObjectName(QString::fromLatin1(rows[i].name));
        value->setFont(bold);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(value);
        const int row = places[i][0];
        const int column = places[i][1] * 3;
        grid->addWidget(caption, row, column);
        grid->addWidget(value, row, column + 1);
        // m_statValues is filled in row order, which TabSheet2Show relies on to pair labels with
        // texts.
        m_statValues << value;
    }
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(5, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

QWidget *TGestEcon::buildAllocationTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet3"));
    m_pie = new PieChart(page);
    m_pie->setObjectName(QStringLiteral("CTorta"));
    m_pie->setAccessibleName(StrPlain(215));
    m_print = toolButton(QStringLiteral("SpeedButton5"),
        style()->standardIcon(QStyle::SP_FileDialogContentsView), 132);
    m_print->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_print, &QToolButton::clicked, this, &TGestEcon::SpeedButton5Click);
    auto *tools = new QHBoxLayout;
    tools->addStretch();
    tools->addWidget(m_print);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(m_pie, 1);
    return page;
}

void TGestEcon::RefreshCashLabels()
{
    // With no cash rows, CashBalance is not called at all and the labels show 0 cash.
    std::optional<double> balance;
    try {
        if (!m_progetto.Contanti().isEmpty())
            balance = m_progetto.CashBalance();
    } catch (const StoreError &) {
        // shown as no cash: the labels must not stop the window
    }
    if (balance) {
        SetValueText(m_available, MoneyText(*balance, m_locale));
        SetValueText(m_total, MoneyText(*balance + m_held.marketValue, m_locale));
    } else {
        SetValueText(m_available, MoneyText(0, m_locale));
        // Without a balance the total copies the invested text, the same as 0 plus the market
        // value.
        SetValueText(m_total, m_invested->text());
    }
}

void TGestEcon::AGeneraStoricoExecute()
{
    // a failure in the chart returns here without a message
    try {
        // The callback passed in rebuilds the value history of m_progetto; it captures this, so it
        // holds only while this window lives.
        TGraficoStorico chart(m_progetto, [this] { RebuildValueHistory(m_progetto); }, this);
        RunModal(chart);
    } catch (...) {
    }
}

void TGestEcon::AGeneraGraficoAndamentoAzioniExecute()
{
    try {
        // The performance chart is built for the current day; any exception ends the click
        // silently.
        TGraficoAndamentoAzioni chart(m_progetto, QDate::currentDate(), this);
        RunModal(chart);
    } catch (...) {
    }
}

void TGestEcon::AAggiungiPrelevaFondiExecute()
{
    TAggiungiFondi dialog(m_locale, this);
    try {
        // Nothing is posted when the dialog is cancelled or accepted with an empty amount.
        if (RunModal(dialog) == QDialog::Accepted && dialog.amount())
            m_progetto.AppendCashMovement(*dialog.amount(), dialog.day());
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Warning, e.message());
    }
    // Runs whether or not the posting failed, so the labels show what was actually stored; the
    // grid, chart and pie are not rebuilt.
    m_progetto.RecomputeCashBalances();
    RefreshCashLabels();
}

void TGestEcon::TabSheet2Show()
{
    OperationStats stats;
    try {
        // SalesInPurchaseUnits turns each sale price into the purchase's share units first, as
        // OperationStatistics requires.
        stats = OperationStatistics(SalesInPurchaseUnits(m_progetto.Operazioni()));
    } catch (const StoreError &) {
        // nothing read: the statistics show zeros
    }
    const OperationStatsTexts t = OperationStatisticsTexts(stats, m_locale);
    const QString texts[] = { t.count, t.positives, t.negatives, t.positivePercent,
        t.negativePercent, t.totalPositive, t.totalNegative, t.averageGain, t.averageLoss };
    // texts is in the order the labels were built in buildStatisticsTab.
    for (int i = 0; i < m_statValues.size(); ++i)
        m_statValues[i]->setText(texts[i]);
}

void TGestEcon::BuildGainChart()
{
    QList<GainBar> bars;
    // One bar per held row in m_held order, the order the model received, so a bar's index is a
    // source row of the model; StockColor with the same key gives a stock's bar and pie slice the
    // same colour.
    for (const PortafoglioRow &row : m_held.rows)
        bars << GainBar { row.NomeAzione, GuadagnoPErdita(row),
            StockColor(row.Nazione, row.id_Azione) };
    m_chart->setBars(bars);
}

void TGestEcon::BuildAllocationPie()
{
    double cash = 0;
    try {
        cash = m_progetto.CashBalance();
    } catch (const StoreError &) {
        // the cash slice shows 0, as the label does
    }
    // a share of the whole is never negative: a cash overdrawn or a disposal shows in the labels
    // and the grid, not as a slice
    QList<PieSlice> slices;
    // Only positive values become slices: cash of -50 adds none, nor does a disposal row with
    // Quantita -10 at 5, whose value is -50.
    if (cash > 0)
        slices << PieSlice { Str(203), cash, MoneyText(cash, m_locale), CashColor() };
    for (const PortafoglioRow &row : m_held.rows) {
        const double value = row.Quantita * row.ValutaAzione;
        if (value > 0)
            slices << PieSlice { row.NomeAzione, value, MoneyText(value, m_locale),
                StockColor(row.Nazione, row.id_Azione) };
    }
    m_pie->setSlices(slices);
}

void TGestEcon::Chart1ClickSeries(int bar)
{
    // bar is an index in m_held order, checked against the model's row count, then mapped from
    // source row to the sorted view, selected and made current so currentRow returns it.
    if (bar < 0 || bar >= m_model->rowCount())
        return;
    const QModelIndex index = m_sorted->mapFromSource(m_model->index(bar, 0));
    m_grid->selectRow(index.row());
    m_grid->setCurrentIndex(index);
}

int TGestEcon::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // The row in model order, that is m_held order, or -1 when nothing is current.
    return current.isValid() ? m_sorted->mapToSource(current).row() : -1;
}

void TGestEcon::SpeedButton5Click()
{
    // Opens a print preview of the allocation pie.
    PrintChartPreview(*m_pie, this);
}
