/*
 * Shows a selected stock as a quote grid and a candle chart under a bar of four period tabs,
 * beside a panel with the stock's portfolio row and its five editable thresholds. The owner calls
 * setSelection and then TCMainChange, and a tab switch by the user also calls TCMainChange.
 * TCMainChange reads the settings once for the whole reload, finds the portfolio row of the
 * selected stock and country, and fills the panel. It then loads the newest quotes into both grid
 * and chart. Typing in a threshold edit moves its alert line on the chart at once, and leaving the
 * edit writes the thresholds onto a freshly read portfolio row.
 */
#include "FQuoteView.h"

#include "CandleChart.h"
#include "ChartScaling.h"
#include "DMQuotazioni.h"
#include "Dialogs.h"
#include "InvalidInput.h"
#include "ProgramData.h"
#include "QuoteTableModel.h"
#include "SplitUnits.h"
#include "StockTree.h"
#include "StoreError.h"
#include "StoredColor.h"
#include "ULinguaggi.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The count of newest quote rows read for each tab, by tab index; LoadQuoteView clamps the index
// to 0..3 before looking it up.
constexpr int kRowsOfTab[] = {7, 31, 365, 21900};

// an empty edit stands for 0; a text that is no number stands for nothing
std::optional<double> editValue(const QLineEdit *edit)
{
    // Text of spaces alone also counts as empty and so gives 0; any other text is left to
    // ReadUserNumber, whose nullopt makes writeHolding mark the field unreadable.
    if (edit->text().trimmed().isEmpty())
        return 0.0;
    return ReadUserNumber(edit->text());
}

} // namespace

TQuoteView::TQuoteView(TProgetto &progetto, TQuotazioni &quotazioni, const QList<QAction *> &holdingActions,
                       QAction *printAction, QWidget *parent)
    : QWidget(parent)
    , m_progetto(progetto)
    , m_quotazioni(quotazioni)
    , m_tabs(new QTabBar(this))
{
    m_tabs->setObjectName(QStringLiteral("TCMain"));
    // One tab for each entry of kRowsOfTab, left without captions until applyTexts sets them.
    for (int i = 0; i < 4; ++i)
        m_tabs->addTab(QString());
    m_tabs->setExpanding(false);
    // Only a change made by the user reloads the view, because setTab blocks this signal while it
    // changes the tab.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { TCMainChange(); });

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(createChartPanel(printAction));
    split->addWidget(createBottomPanel(holdingActions));
    // The chart takes any extra height, and the starting 189 pixels of the bottom part match its
    // minimum height.
    split->setStretchFactor(0, 1);
    split->setSizes({400, 189});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    layout->addWidget(split, 1);
}

QWidget *TQuoteView::createChartPanel(QAction *printAction)
{
    // Page 0 is the label shown while no stock is selected and page 1 is the chart page;
    // chartShown tells them apart by the current widget.
    m_chartStack = new QStackedWidget(this);
    m_noChart = new QLabel(m_chartStack);
    m_noChart->setAlignment(Qt::AlignCenter);
    m_chartStack->addWidget(m_noChart);

    m_chartPage = new QWidget(m_chartStack);
    m_chart = new CandleChart(m_chartPage);
    m_chart->setObjectName(QStringLiteral("CGrafico"));
    // After the user pans or zooms with the mouse, the price range is refitted and the gain and
    // loss lines are placed again.
    connect(m_chart, &CandleChart::userMoved, this, &TQuoteView::afterUserZoom);

    m_zoomIn = new QToolButton(m_chartPage);
    m_zoomIn->setText(QStringLiteral("+"));
    m_zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(m_zoomIn, &QToolButton::clicked, this, &TQuoteView::zoomIn);
    m_zoomOut = new QToolButton(m_chartPage);
    m_zoomOut->setText(QStringLiteral("-"));
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(m_zoomOut, &QToolButton::clicked, this, &TQuoteView::zoomOut);
    m_print = new QToolButton(m_chartPage);
    // The button shows the shared print action, so the icon set on the action appears everywhere
    // that action is shown.
    m_print->setDefaultAction(printAction);
    printAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_showVolumes = new QCheckBox(m_chartPage);
    m_showVolumes->setObjectName(QStringLiteral("CBShowVolumi"));
    // Volumes start shown, and each toggle goes straight to the chart without a reload.
    m_showVolumes->setChecked(true);
    connect(m_showVolumes, &QCheckBox::toggled, this, [this](bool on) { m_chart->setShowVolumes(on); });

    auto *tools = new QHBoxLayout;
    tools->addWidget(m_zoomIn);
    tools->addWidget(m_zoomOut);
    tools->addWidget(m_print);
    tools->addStretch();
    tools->addWidget(m_showVolumes);
    auto *page = new QVBoxLayout(m_chartPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(tools);
    page->addWidget(m_chart, 1);
    m_chartStack->addWidget(m_chartPage);
    return m_chartStack;
}

QWidget *TQuoteView::createBottomPanel(const QList<QAction *> &holdingActions)
{
    // The whole bottom part is hidden while no stock is selected, and gridShown reports its
    // visibility relative to this view.
    m_bottom = new QWidget(this);
    m_bottom->setMinimumHeight(189);
    m_model = new QuoteTableModel(this);
    m_grid = new QTableView(m_bottom);
    m_grid->setObjectName(QStringLiteral("DBAzioni"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // fixed row height: a whole history scrolls without measuring every row
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    // The columns from Id to the end are hidden: rows carry them, and applyTexts gives them fixed,
    // untranslated headers.
    for (int c = QuoteTableModel::Id; c < QuoteTableModel::ColumnCount; ++c)
        m_grid->setColumnHidden(c, true);
    // Tab leaves the grid instead of walking its cells
    m_grid->setTabKeyNavigation(false);
    m_grid->horizontalHeader()->setTextElideMode(Qt::ElideNone);

    m_add = new QPushButton(m_bottom);
    m_add->setObjectName(QStringLiteral("BBAggiungi"));
    // The button stays disabled until TCMainChange finds a portfolio row for the selection.
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &TQuoteView::addRequested);
    m_delete = new QPushButton(m_bottom);
    m_delete->setObjectName(QStringLiteral("BBCancella"));
    m_delete->setEnabled(false);
    // Delete and double click only emit a copy of the current row and do nothing when no row is
    // current; the store is changed by whoever handles the signal.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (const auto row = currentRow())
            emit deleteRequested(*row);
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (const auto row = currentRow())
            emit editRequested(*row);
    });
    auto *gridButtons = new QHBoxLayout;
    gridButtons->addWidget(m_add);
    gridButtons->addWidget(m_delete);
    gridButtons->addStretch();
    auto *gridColumn = new QVBoxLayout;
    gridColumn->addWidget(m_grid, 1);
    gridColumn->addLayout(gridButtons);

    m_panel = new QGroupBox(m_bottom);
    m_panel->setObjectName(QStringLiteral("GBImpostazioni"));
    m_panel->setStyleSheet(QStringLiteral("QGroupBox { color: blue; }"));
    auto *form = new QGridLayout(m_panel);
    // The values are bold and their captions plain.
    auto bold = [this] {
        auto *l = new QLabel(m_panel);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    m_lPoss = new QLabel(m_panel);
    m_quantita = bold();
    m_lData = new QLabel(m_panel);
    m_dataAcquisto = bold();
    m_lVal = new QLabel(m_panel);
    m_valutaAcquisto = bold();
    m_lMaxPerd = new QLabel(m_panel);
    m_maxPerd = new QLineEdit(m_panel);
    m_lMaxGua = new QLabel(m_panel);
    m_maxGua = new QLineEdit(m_panel);
    m_lStop = new QLabel(m_panel);
    m_stop = new QLineEdit(m_panel);
    m_label1 = new QLabel(m_panel);
    m_minimo = new QLineEdit(m_panel);
    m_label2 = new QLabel(m_panel);
    m_massimo = new QLineEdit(m_panel);
    const std::pair<QLabel *, QWidget *> rows[] = {
        {m_lPoss, m_quantita}, {m_lData, m_dataAcquisto}, {m_lVal, m_valutaAcquisto}, {m_lMaxPerd, m_maxPerd},
        {m_lMaxGua, m_maxGua}, {m_lStop, m_stop},         {m_label1, m_minimo},        {m_label2, m_massimo},
    };
    // each caption above its field, two columns of four: the panel stays narrow enough for
    // the whole grid row to show beside it at the window's design size
    int r = 0;
    for (const auto &[label, field] : rows) {
        label->setBuddy(field);
        // For example, the sixth pair (r = 5, the stop) puts its caption at grid row (5 % 4) * 2 =
        // 2 of column 5 / 4 = 1 and its field at row 3, so rows 0 to 7 are used and the buttons
        // take row 8.
        form->addWidget(label, (r % 4) * 2, r / 4);
        form->addWidget(field, (r % 4) * 2 + 1, r / 4);
        ++r;
    }
    auto *buttons = new QHBoxLayout;
    for (QAction *a : holdingActions) {
        auto *b = new QToolButton(m_panel);
        b->setDefaultAction(a);
        buttons->addWidget(b);
        // The buttons are kept so that applyTexts can name each one after its action's hint.
        m_holdingButtons << b;
    }
    buttons->addStretch();
    form->addLayout(buttons, 8, 0, 1, 2);

    // Each edit moves its own alert line while text is typed, and the stop edit moves none;
    // fillHoldingPanel blocks these signals while it fills the edits.
    connect(m_maxPerd, &QLineEdit::textChanged, this, &TQuoteView::DBMaxPerdChange);
    connect(m_maxGua, &QLineEdit::textChanged, this, &TQuoteView::DBMaxGuaChange);
    connect(m_minimo, &QLineEdit::textChanged, this, &TQuoteView::DBEdit1Change);
    connect(m_massimo, &QLineEdit::textChanged, this, &TQuoteView::DBEdit2Change);
    m_panel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(0);
    form->setContentsMargins(4, 2, 4, 2);
    for (QLineEdit *edit : {m_maxPerd, m_maxGua, m_stop, m_minimo, m_massimo}) {
        edit->setMaximumWidth(90);
        // The slot learns which edit was left through sender(), so a warning names only that
        // field.
        connect(edit, &QLineEdit::editingFinished, this, &TQuoteView::DBEdit2Exit);
        // textEdited fires only for typing, so a red mark set by writeHolding stays until the user
        // changes that text.
        connect(edit, &QLineEdit::textEdited, this, [edit] { ClearInvalid(edit); });
    }

    auto *layout = new QHBoxLayout(m_bottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(gridColumn, 1);
    layout->addWidget(m_panel);
    return m_bottom;
}

void TQuoteView::applyTexts()
{
    for (int i = 0; i < 4; ++i)
        m_tabs->setTabText(i, Str(i));
    m_noChart->setText(Str(4));
    // Ten headers, one for each model column; the last four belong to the hidden columns.
    m_model->setHeaders({Str(7), Str(8), Str(9), Str(10), Str(11), Str(12), QStringLiteral("id"),
                         QStringLiteral("id_azione"), QStringLiteral("Nazione"), QStringLiteral("Ora")});
    m_lData->setText(StrColon(7));
    m_label2->setText(StrColon(13));
    m_label1->setText(StrColon(14));
    m_lPoss->setText(StrColon(15));
    m_lVal->setText(StrColon(16));
    m_lMaxPerd->setText(StrColon(17));
    m_lMaxGua->setText(StrColon(18));
    m_lStop->setText(StrColon(19));
    m_zoomIn->setToolTip(Str(113));
    m_zoomOut->setToolTip(Str(114));
    m_showVolumes->setText(Str(160));
    m_chart->setVolumeTitle(Str(161));
    m_panel->setTitle(Str(226));
    m_print->setAccessibleName(StrPlain(132));
    m_print->setToolTip(StrPlain(132));
    m_grid->setAccessibleName(Str(129));
    m_chart->setAccessibleName(Str(131));
    // each button named by its command's caption, which the command's hint carries plain
    for (QToolButton *b : std::as_const(m_holdingButtons))
        b->setAccessibleName(b->defaultAction()->toolTip());
    m_add->setText(Str(231));
    m_delete->setText(Str(232));
    // Column widths depend on the header texts, so they are measured again whenever the texts
    // change.
    fitGridColumns();
}

void TQuoteView::fitGridColumns()
{
    // each column as wide as its header or the widest value the rows can hold, whichever is
    // wider, so the whole row fits beside the holding panel at the window's design size
    const QLocale locale;
    // Widths follow the largest absolute split-adjusted price and volume among the rows loaded
    // now.
    double largestPrice = 0;
    double largestVolume = 0;
    for (const QuoteRow &r : m_model->rows()) {
        largestPrice = std::max({largestPrice, std::abs(r.MassimoSplit()), std::abs(r.MinimoSplit()),
                                 std::abs(r.AperturaSplit()), std::abs(r.ChiusuraSplit())});
        largestVolume = std::max(largestVolume, std::abs(r.Volume));
    }
    // as many digits as the largest price, then the four decimals any price may show
    const QString price = QuoteTableModel::priceText(std::trunc(largestPrice) + 0.8888, locale);
    const QString volume = locale.toString(largestVolume, 'f', 0);
    // the widest date: a month's name may be far wider than another's ("May" and "Dec")
    const QFontMetrics cells = m_grid->fontMetrics();
    QString date;
    for (int month = 1; month <= 12; ++month) {
        // Day 28 exists in every month, so each month's short date can be measured and the widest
        // one kept.
        const QString text = locale.toString(QDate(2000, month, 28), QLocale::ShortFormat);
        if (cells.horizontalAdvance(text) > cells.horizontalAdvance(date))
            date = text;
    }
    QFont headerFont = m_grid->horizontalHeader()->font();
    // Titles are measured in a bold copy of the header font, so a bold title still fits in its
    // column.
    headerFont.setBold(true);
    const QFontMetrics header(headerFont);
    constexpr int kPadding = 8;
    for (int c = QuoteTableModel::Data; c <= QuoteTableModel::Volume; ++c) {
        const QString &sample = c == QuoteTableModel::Data ? date : c == QuoteTableModel::Volume ? volume : price;
        const QString title = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // For example, a 60-pixel sample and a 70-pixel title give a width of 70 + 8 = 78.
        int width = std::max(cells.horizontalAdvance(sample), header.horizontalAdvance(title)) + kPadding;
        if (c == QuoteTableModel::ChiusuraSplit)
            width = std::max(width, 85);
        m_grid->setColumnWidth(c, width);
    }
}

std::optional<ImpostazioniRow> TQuoteView::settings() const
{
    // During a TCMainChange the settings read at its start serve every caller, so one reload reads
    // them once; at other times each call reads them again.
    return m_reloadSettings ? *m_reloadSettings : readSettings();
}

std::optional<ImpostazioniRow> TQuoteView::readSettings() const
{
    try {
        return m_progetto.Impostazioni();
    } catch (const StoreError &) {
        // An unreadable settings row gives nothing: LoadQuoteView then keeps the chart's style and
        // colours, and placeAlertLine falls back to fixed colours.
        return std::nullopt;
    }
}

void TQuoteView::setSelection(const std::optional<TreeSelection> &selection)
{
    // The selection is only stored here; nothing changes on screen until the next TCMainChange.
    m_selection = selection;
}

int TQuoteView::tab() const
{
    return m_tabs->currentIndex();
}

void TQuoteView::setTab(int index)
{
    // The blocker keeps a tab change made by code from starting a reload through currentChanged.
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(index);
}

bool TQuoteView::chartShown() const
{
    return m_chartStack->currentWidget() == m_chartPage;
}

bool TQuoteView::gridShown() const
{
    // Relative to this view, so the answer does not depend on whether the window itself is shown.
    return m_bottom->isVisibleTo(this);
}

void TQuoteView::TCMainChange()
{
    // a threshold typed and not yet written belongs to the holding shown until now
    postHoldingEdits();
    // The scope guard on the next line drops this cached read on every way out of the method, an
    // exception included.
    m_reloadSettings = readSettings();
    const auto reloaded = qScopeGuard([this] { m_reloadSettings.reset(); });
    QString title = UpperAZ(m_tabs->tabText(m_tabs->currentIndex()));
    // The holding is cleared first, so a failed or fruitless search leaves the stock treated as
    // having no portfolio row.
    m_holding.reset();
    if (stockSelected()) {
        try {
            // The first row with the same stock id and a matching country wins; a store error
            // leaves the holding empty.
            for (const PortafoglioRow &row : m_progetto.Portafoglio()) {
                if (row.id_Azione == m_selection->stockId
                    && SameCountry(row.Nazione, m_selection->country)) {
                    m_holding = row;
                    break;
                }
            }
        } catch (const StoreError &) {
        }
        // The edits are filled before quotes are loaded, because the loss and gain handlers called
        // at the end of LoadQuoteView read their text.
        fillHoldingPanel();
        // A selected stock with no portfolio row gets no title suffix and loads no quotes.
        if (m_holding) {
            title += QStringLiteral(" - ") + m_selection->nomeAzione;
            m_chart->setTitleLine(title);
            // the quote rows carry the country without the spaces a portfolio row may hold
            LoadQuoteView(m_holding->id_Azione, m_holding->Nazione.trimmed(), tab());
        }
    }
    m_chart->setTitleLine(title);
    // the stock's own id and country come from its holding, so an empty view can get a first row
    m_add->setEnabled(m_holding.has_value());
    // Delete needs a current holding and at least one row in the grid.
    m_delete->setEnabled(m_holding && m_model->rowCount() > 0);
    if (!stockSelected())
        fillHoldingPanel();
    const bool shown = stockSelected();
    m_chartStack->setCurrentWidget(shown ? m_chartPage : m_noChart);
    m_bottom->setVisible(shown);
    m_chart->replotLater();
}

void TQuoteView::LoadQuoteView(int id, const QString &country, int tab)
{
    const auto s = settings();
    if (s) {
        m_chart->setStyle(s->TipoGrafico);
        m_chart->setColors(ColorFromStored(s->ColAzioniUp), ColorFromStored(s->ColAzioniDown));
    }
    QList<QuoteRow> rows;
    try {
        // A tab index of -1, which means no current tab, is clamped to 0 and reads the first tab's
        // count; a store error leaves the list empty.
        rows = m_quotazioni.Newest(kRowsOfTab[qBound(0, tab, 3)], id, country);
    } catch (const StoreError &) {
        // an unreadable file leaves the view empty
    }
    // grid and chart are filled once each, with the rows read or with none
    QList<Candle> candles;
    QList<VolumePoint> volumes;
    candles.reserve(rows.size());
    volumes.reserve(rows.size());
    double volumeSum = 0;
    for (const QuoteRow &r : rows) {
        // Prices are split-adjusted and rounded to four decimals before the check for zero below.
        const Candle c{r.Data, RoundTo4(r.AperturaSplit()), RoundTo4(r.MassimoSplit()), RoundTo4(r.MinimoSplit()),
                       RoundTo4(r.ChiusuraSplit())};
        // a day with a price missing stays in the grid but not in the chart
        if (c.open == 0 || c.high == 0 || c.low == 0 || c.close == 0)
            continue;
        candles << c;
        // Volumes are plotted in millions: for example, 2,500,000 becomes 2.5.
        volumes << VolumePoint{r.Data, r.Volume / 1000000.0};
        volumeSum += r.Volume / 1000000.0;
    }
    // The sum covers only the days that are plotted, while the count covers every row read, days
    // left out of the chart included.
    m_volumeAxisMax = VolumeAxisMax(volumeSum, static_cast<int>(rows.size()));
    m_model->setRows(rows);
    fitGridColumns();
    // the newest row at the top, and current
    m_grid->scrollToTop();
    // On an empty result no row is made current, so currentRow then gives nothing.
    if (!rows.isEmpty())
        m_grid->setCurrentIndex(m_model->index(0, QuoteTableModel::Data));
    m_chart->setData(candles, volumes);
    m_chart->FitChartToData(m_volumeAxisMax);
    // The loss and gain lines are placed again after the fit, and showAlertLine then widens the
    // axis to include them.
    DBMaxPerdChange();
    DBMaxGuaChange();
}

std::optional<QuoteRow> TQuoteView::currentRow() const
{
    // Row -1, meaning no current index, and any row past the model's end both give nothing.
    const int r = m_grid->currentIndex().row();
    if (r < 0 || r >= m_model->rows().size())
        return std::nullopt;
    return m_model->rows().at(r);
}

TQuoteView::GridPlace TQuoteView::gridPlace() const
{
    const auto row = currentRow();
    // The day is invalid when no row is current, and the scroll offset is kept either way.
    return {row ? row->Data : QDate(), m_grid->verticalScrollBar()->value()};
}

void TQuoteView::setGridPlace(const GridPlace &place)
{
    const QList<QuoteRow> &rows = m_model->rows();
    // An invalid day skips the search, and only the first row with the same date becomes current.
    for (int r = 0; r < rows.size() && place.day.isValid(); ++r) {
        if (rows.at(r).Data == place.day) {
            m_grid->setCurrentIndex(m_model->index(r, QuoteTableModel::Data));
            break;
        }
    }
    // The offset is set last, so the saved scroll position holds even if making a row current
    // scrolled the grid.
    m_grid->verticalScrollBar()->setValue(place.scroll);
}

void TQuoteView::fillHoldingPanel()
{
    // Signals are blocked so that filling the five edits does not place lines one field at a time;
    // placeAlertLines runs once at the end.
    const QSignalBlocker b1(m_maxPerd), b2(m_maxGua), b3(m_stop), b4(m_minimo), b5(m_massimo);
    for (QLineEdit *e : {m_maxPerd, m_maxGua, m_stop, m_minimo, m_massimo})
        ClearInvalid(e);
    const QLocale locale;
    if (!m_holding) {
        for (QLabel *l : {m_quantita, m_dataAcquisto, m_valutaAcquisto})
            l->clear();
        for (QLineEdit *e : {m_maxPerd, m_maxGua, m_stop, m_minimo, m_massimo})
            e->clear();
        m_panel->setEnabled(false);
        placeAlertLines();
        return;
    }
    m_panel->setEnabled(true);
    // the purchase and its loss, gain and stop thresholds mean something only while held;
    // the price alerts apply to a stock only followed too
    for (QWidget *w : std::initializer_list<QWidget *>{m_lPoss, m_quantita, m_lData, m_dataAcquisto, m_lVal,
                                                       m_valutaAcquisto, m_lMaxPerd, m_maxPerd, m_lMaxGua,
                                                       m_maxGua, m_lStop, m_stop})
        w->setEnabled(m_holding->Acquistate);
    m_quantita->setText(locale.toString(m_holding->Quantita));
    // A purchase date that is not valid shows as an empty label.
    m_dataAcquisto->setText(m_holding->DataAcquisto.isValid()
                                ? locale.toString(m_holding->DataAcquisto, QLocale::ShortFormat)
                                : QString());
    m_valutaAcquisto->setText(UserNumberText(m_holding->ValutaAcquisto));
    m_maxPerd->setText(UserNumberText(m_holding->MaxPerd));
    m_maxGua->setText(UserNumberText(m_holding->MaxGua));
    m_stop->setText(UserNumberText(m_holding->Stop));
    m_minimo->setText(UserNumberText(m_holding->Minimo));
    m_massimo->setText(UserNumberText(m_holding->Massimo));
    // the lines of the stock being loaded, before its candles set the price axis
    placeAlertLines();
}

std::optional<double> TQuoteView::alertLevel(CandleChart::AlertLine line) const
{
    const bool held = m_holding && m_holding->Acquistate;
    // Without a holding, the purchase value passed on is 0.
    double bought = m_holding ? m_holding->ValutaAcquisto : 0;
    // the candles are split-adjusted: a purchase before a split draws on their scale
    if (held && m_quotazioni.isOpen()) {
        try {
            bought = PurchaseUnitsOn(m_quotazioni, m_holding->DataAcquisto).toAdjusted(bought);
        } catch (const StoreError &) {
        }
    }
    switch (line) {
    case CandleChart::LMassimo:
        // The gain and loss lines are built from the edit text, the purchase value and whether the
        // stock is held; the price lines come from the edit text alone.
        return GainLevel(held, m_maxGua->text(), bought);
    case CandleChart::LMinimo:
        return LossLevel(held, m_maxPerd->text(), bought);
    case CandleChart::LMax:
        return PriceLevel(m_massimo->text());
    case CandleChart::LMin:
        return PriceLevel(m_minimo->text());
    }
    // Reached only for a value outside the four enumerators handled above.
    return std::nullopt;
}

void TQuoteView::placeAlertLine(CandleChart::AlertLine line)
{
    const bool rising = line == CandleChart::LMassimo || line == CandleChart::LMax;
    const auto s = settings();
    // Rising lines take the up colour and falling ones the down colour, with fixed stored values
    // when the settings can't be read.
    const int stored = rising ? (s ? s->ColAzioniUp : 32768) : (s ? s->ColAzioniDown : 255);
    m_chart->setAlertLine(line, alertLevel(line), ColorFromStored(stored));
}

void TQuoteView::placeAlertLines()
{
    for (auto line : {CandleChart::LMassimo, CandleChart::LMinimo, CandleChart::LMax, CandleChart::LMin})
        placeAlertLine(line);
}

void TQuoteView::showAlertLine(CandleChart::AlertLine line)
{
    placeAlertLine(line);
    // The price axis is widened to reach the alert lines before the chart is redrawn.
    m_chart->IncludeAlertLines();
    m_chart->replotLater();
}

void TQuoteView::DBMaxGuaChange()
{
    showAlertLine(CandleChart::LMassimo);
}

void TQuoteView::DBMaxPerdChange()
{
    showAlertLine(CandleChart::LMinimo);
}

void TQuoteView::DBEdit2Change()
{
    showAlertLine(CandleChart::LMax);
}

void TQuoteView::DBEdit1Change()
{
    showAlertLine(CandleChart::LMin);
}

bool TQuoteView::DBEdit2Exit()
{
    // Called directly instead of through a signal, the cast gives null and no warning names a
    // field; the result is true only when all five edits could be read.
    return writeHolding(qobject_cast<QLineEdit *>(sender()));
}

void TQuoteView::postHoldingEdits()
{
    const QLineEdit *const edits[] = {m_maxPerd, m_maxGua, m_stop, m_minimo, m_massimo};
    // Nothing is written when the user has changed none of the five edits, because writeHolding
    // clears the modified flag of each field it reads.
    if (std::any_of(std::begin(edits), std::end(edits), [](const QLineEdit *e) { return e->isModified(); }))
        writeHolding(nullptr);
}

bool TQuoteView::writeHolding(QLineEdit *left)
{
    // Without a holding there is nothing to write, and every modified flag stays set.
    if (!m_holding)
        return false;
    // only the five thresholds are this panel's: the rest of the row is read afresh, so a
    // purchase or a sale made meanwhile is never written back over
    std::optional<PortafoglioRow> fresh;
    try {
        fresh = m_progetto.PortafoglioById(m_holding->id);
    } catch (const StoreError &) {
    }
    // A missing row or a store error writes nothing and leaves the edits flagged as modified.
    if (!fresh)
        return false;
    PortafoglioRow row = *fresh;
    struct Field { QLineEdit *edit; QLabel *label; double *value; };
    const Field fields[] = {{m_maxPerd, m_lMaxPerd, &row.MaxPerd}, {m_maxGua, m_lMaxGua, &row.MaxGua},
                            {m_stop, m_lStop, &row.Stop},          {m_minimo, m_label1, &row.Minimo},
                            {m_massimo, m_label2, &row.Massimo}};
    bool allRead = true;
    for (const Field &f : fields) {
        // For example, empty text stores 0 and clears the flag, while text that is no number
        // leaves the stored value and turns the edit red.
        if (const auto value = editValue(f.edit)) {
            *f.value = *value;
            f.edit->setModified(false);
            continue;
        }
        // the stored value stays; the text stays in the edit for the user to mend
        allRead = false;
        f.edit->setStyleSheet(QStringLiteral("color: red;"));
        // Only the edit just left raises a warning, so a call from postHoldingEdits, with null,
        // only marks the fields red.
        if (f.edit == left) {
            QString label = f.label->text();
            label.remove(QStringLiteral(" :"));
            ShowMessage(this, QMessageBox::Warning, Str(236) + label);
        }
    }
    // When all five values equal the stored ones, nothing is written and only the reading result
    // is returned.
    if (row.MaxPerd == fresh->MaxPerd && row.MaxGua == fresh->MaxGua && row.Stop == fresh->Stop
        && row.Minimo == fresh->Minimo && row.Massimo == fresh->Massimo)
        return allRead;
    try {
        m_progetto.UpdatePortafoglio(row);
        // The cached holding takes the written row, so the panel and the alert lines match what is
        // stored; after a failure it keeps its old values.
        m_holding = row;
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Critical, e.message());
        return false;
    }
    return allRead;
}

void TQuoteView::afterUserZoom()
{
    // Only the loss and gain lines are placed again after the refit; the two price lines keep
    // their levels.
    m_chart->FitVisibleRange();
    DBMaxGuaChange();
    DBMaxPerdChange();
    m_chart->IncludeAlertLines();
    m_chart->replotLater();
}

void TQuoteView::zoomIn()
{
    // The chart is zoomed by 116.66 percent here and by 75 percent in zoomOut, and each then
    // refits as after a mouse move.
    m_chart->zoomPercent(116.66);
    afterUserZoom();
}

void TQuoteView::zoomOut()
{
    m_chart->zoomPercent(75);
    afterUserZoom();
}

void TQuoteView::AStampaGraficoExecute()
{
    // While the placeholder label is shown, the print command does nothing.
    if (chartShown())
        m_chart->printPreview(this);
}
