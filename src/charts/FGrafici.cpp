/*
 * The technical analysis window: the constructor builds every control and applies the stored style
 * and colours, open() attaches the window to a quote file, and LoadChart() reads all priced rows
 * into one shared AnalysisData that the chart also holds. Choosing an indicator (RGFunzioniClick)
 * lays out the panes, computes only that indicator (computeChosen), sets which lines show
 * (showLines) and fits the indicator axis over the visible candles. Parameter controls are kept by
 * object name in m_named and found again through spin, check, colorBox and dataLabel. Mouse moves
 * and released keys move a cursor whose line position is one more than the candle index it lists
 * in the side labels.
 */
#include "FGrafici.h"

#include "ChartPrint.h"
#include "ColorBox.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "IMainWindow.h"
#include "StoreError.h"
#include "StoredColor.h"
#include "ULinguaggi.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Form captions are the string with the given number followed by a colon.
QString WithColon(int n)
{
    return Str(n) + QLatin1Char(':');
}

// Shortest text that reads back as the same double, in the system locale: 12.5 shows as "12,5"
// where the decimal mark is a comma.
QString NumberText(double value)
{
    return QLocale::system().toString(value, 'g', QLocale::FloatingPointShortest);
}

// A plain widget made a window is exposed as a mere pane; a screen reader must meet a window.
QAccessibleInterface *AnalysisWindowAccessible(const QString &className, QObject *object)
{
    // The match is on the class name only; a null result lets Qt fall back to its own interfaces
    // for every other class.
    if (className == QLatin1String("TGrafici") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TGrafici::TGrafici(const ImpostazioniRow &settings, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // A function-local static runs its initialiser once per process, so the factory is installed
    // by the first window built and never again; the comma expression yields true only to have
    // something to store.
    static const bool exposedAsWindow
        = (QAccessible::installFactory(AnalysisWindowAccessible), true);
    Q_UNUSED(exposedAsWindow);
    // Closing the window, by Escape or otherwise, deletes it, along with its chart and its own
    // quote connection.
    setAttribute(Qt::WA_DeleteOnClose);
    // Every m_ member pointer is null until buildControls has run, so the chart calls below must
    // come after it.
    buildControls();
    m_chart->setStyle(settings.TipoGrafico);
    m_chart->setColors(
        ColorFromStored(settings.ColAzioniUp), ColorFromStored(settings.ColAzioniDown));
    m_chart->setLocale(QLocale::system());
    setWindowTitle(Str(92));
    // the window sees the arrow keys whichever of its controls has the focus
    qApp->installEventFilter(this);
    // The action's default shortcut context is the window, so Escape closes it whichever child
    // holds the focus.
    addAction(QString(), QKeySequence(Qt::Key_Escape), this, &QWidget::close); // as a dialog does
}

void TGrafici::buildControls()
{
    // The chart must exist before buildPages, since addColor starts each colour box from the
    // chart's current line colour.
    m_chart = new AnalysisChart(this);
    m_chart->setAccessibleName(StrPlain(92));
    m_chart->setVolumeTitle(Str(161));
    // After the user pans or zooms the chart, the price range and the indicator axis are refitted
    // to the candles now in view.
    connect(m_chart, &AnalysisChart::userMoved, this, &TGrafici::refit);
    connect(m_chart, &QCustomPlot::mouseMove, this,
        [this](QMouseEvent *event) { CGraficoMouseMove(event->position()); });

    // SP_CustomBase serves as the sign for a button showing text instead of a standard icon.
    const auto tool
        = [this](QStyle::StandardPixmap icon, const QString &text, void (TGrafici::*slot)()) {
              auto *b = new QToolButton(this);
              if (icon == QStyle::SP_CustomBase)
                  b->setText(text);
              else
                  b->setIcon(style()->standardIcon(icon));
              connect(b, &QToolButton::clicked, this, slot);
              return b;
          };
    m_zoomIn = tool(QStyle::SP_CustomBase, QStringLiteral("+"), &TGrafici::zoomIn);
    m_zoomOut = tool(QStyle::SP_CustomBase, QStringLiteral("-"), &TGrafici::zoomOut);
    m_print = tool(QStyle::SP_FileDialogContentsView, {}, &TGrafici::printPreview);
    m_picture = tool(QStyle::SP_DialogSaveButton, {}, &TGrafici::savePicture);
    // Each button gets the same string as tooltip and accessible name.
    const std::pair<QToolButton *, int> hints[]
        = { { m_zoomIn, 113 }, { m_zoomOut, 114 }, { m_print, 132 }, { m_picture, 138 } };
    for (const auto &[button, text] : hints) {
        button->setToolTip(StrPlain(text));
        button->setAccessibleName(StrPlain(text));
    }
    auto *tools = new QHBoxLayout;
    tools->addStretch();
    for (QToolButton *b : { m_zoomIn, m_zoomOut, m_print, m_picture })
        tools->addWidget(b);
    auto *left = new QVBoxLayout;
    left->addLayout(tools);
    left->addWidget(m_chart, 1);

    m_choice = new QGroupBox(Str(93), this);
    m_items = new QButtonGroup(this);
    auto *choices = new QVBoxLayout(m_choice);
    // Eight exclusive radio buttons whose ids 0 to 7 are the values indicator() returns; id 0 is
    // checked at start.
    for (int i = 0; i < 8; ++i) {
        auto *item = new QRadioButton(Str(94 + i), m_choice);
        item->setAccessibleName(StrPlain(94 + i));
        m_items->addButton(item, i);
        choices->addWidget(item);
    }
    m_items->button(0)->setChecked(true);
    // idClicked fires only on a user click, not on setChecked, which is why setIndicator calls
    // RGFunzioniClick itself.
    connect(m_items, &QButtonGroup::idClicked, this, &TGrafici::RGFunzioniClick);

    m_showVolumes = new QCheckBox(Str(160), this);
    m_showVolumes->setAccessibleName(StrPlain(160));
    // The box starts checked, and clicked (not toggled) is connected, so setting it from code does
    // not lay the panes out again.
    m_showVolumes->setChecked(true);
    connect(m_showVolumes, &QCheckBox::clicked, this, &TGrafici::CBShowVolumiClick);

    auto *side = new QVBoxLayout;
    side->addWidget(m_choice);
    side->addWidget(buildPages());
    side->addWidget(buildCursorGroup());
    side->addWidget(m_showVolumes);
    side->addStretch();
    auto *sidePanel = new QWidget(this);
    sidePanel->setLayout(side);
    sidePanel->setFixedWidth(340);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(sidePanel);
}

// A spin box ranging from minimum to 100, captioned with its string and a colon, and registered in
// m_named under its object name; a start value outside the range is clamped by QSpinBox.
QSpinBox *TGrafici::addSpin(QWidget *page, const QString &name, int text, int value, int minimum)
{
    auto *spin = new QSpinBox(page);
    spin->setObjectName(name);
    spin->setRange(minimum, 100);
    spin->setValue(value);
    spin->setAccessibleName(StrPlain(text));
    static_cast<QFormLayout *>(page->layout())->addRow(WithColon(text), spin);
    m_named[name] = spin;
    return spin;
}

// lines must not be empty, as the box takes its starting colour from the first one; a colour
// change recolours every listed line and replots.
ColorBox *TGrafici::addColor(QWidget *page, const QString &name, int text,
    std::initializer_list<AnalysisChart::IndicatorLine> lines)
{
    auto *box = new ColorBox(page);
    box->setObjectName(name);
    box->setAccessibleName(StrPlain(text));
    box->setStoredColor(StoredFromColor(m_chart->lineColor(*lines.begin())));
    // The initializer_list's elements do not outlive this call, so the lambda keeps its own copy
    // of the lines.
    const std::vector<AnalysisChart::IndicatorLine> recoloured(lines);
    connect(box, &ColorBox::colorChanged, this, [this, recoloured](int stored) {
        for (AnalysisChart::IndicatorLine line : recoloured)
            m_chart->setLineColor(line, ColorFromStored(stored));
        m_chart->replotShown();
    });
    static_cast<QFormLayout *>(page->layout())->addRow(Str(text), box);
    m_named[name] = box;
    return box;
}

// Seven pages stacked in the order of radio ids 1 to 7: RGFunzioniClick shows page item - 1, so
// this order must match the ids.
QWidget *TGrafici::buildPages()
{
    m_panel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(m_panel);
    panelLayout->addWidget(m_pages);
    std::vector<QWidget *> pages;
    for (int i = 0; i < 7; ++i) {
        // a page shows its indicator's name as its caption
        auto *page = new QGroupBox(Str(95 + i), m_pages);
        page->setLayout(new QFormLayout);
        m_pages->addWidget(page);
        pages.push_back(page);
    }
    // Check boxes are added checked and registered in m_named under their object name.
    const auto check = [this](QWidget *page, const QString &name, int text) {
        auto *box = new QCheckBox(Str(text), page);
        box->setObjectName(name);
        box->setAccessibleName(StrPlain(text));
        box->setChecked(true);
        static_cast<QFormLayout *>(page->layout())->addRow(box);
        m_named[name] = box;
        return box;
    };
    // Every step of a spin box recomputes the chosen indicator and reapplies line visibility, so a
    // change takes effect at once.
    const auto recompute = [this](QSpinBox *spin) {
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            computeChosen();
            showLines();
        });
    };
    using L = AnalysisChart::IndicatorLine;
    // MACD
    recompute(addSpin(pages[0], QStringLiteral("Edit1"), 102, 26, 1));
    recompute(addSpin(pages[0], QStringLiteral("Edit2"), 103, 12, 1));
    // Unlike the other periods, this one may be 0.
    recompute(addSpin(pages[0], QStringLiteral("Edit3"), 282, 9, 0));
    // These two boxes only hide or show MACD lines that are already computed, so they call
    // showLines without recomputing.
    for (QCheckBox *box : { check(pages[0], QStringLiteral("CheckBox2"), 104),
             check(pages[0], QStringLiteral("CheckBox3"), 105) })
        connect(box, &QCheckBox::toggled, this, &TGrafici::showLines);
    addColor(pages[0], QStringLiteral("CBMACD"), 162, { L::MacdLine });
    addColor(pages[0], QStringLiteral("CBMACDEXP"), 163, { L::MacdSignal });
    addColor(pages[0], QStringLiteral("CBIstogramma"), 164, { L::MacdHistogram });
    // ADX
    recompute(addSpin(pages[1], QStringLiteral("Edit4"), 102, 14, 1));
    addColor(pages[1], QStringLiteral("CBADX"), 165, { L::AdxLine });
    addColor(pages[1], QStringLiteral("CBDMIUp"), 166, { L::AdxUp });
    addColor(pages[1], QStringLiteral("CBDMIDown"), 167, { L::AdxDown });
    // exponential moving average
    recompute(addSpin(pages[2], QStringLiteral("Edit5"), 102, 10, 1));
    // The combo's index selects open, high, low or close in computeEma, so its four items must
    // stay in that order.
    m_source = new QComboBox(pages[2]);
    m_source->setObjectName(QStringLiteral("ComboBox1"));
    m_source->setAccessibleName(StrPlain(106));
    for (int i = 0; i < 4; ++i)
        m_source->addItem(Str(107 + i));
    m_source->setCurrentIndex(0);
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] {
        computeChosen();
        showLines();
    });
    static_cast<QFormLayout *>(pages[2]->layout())->addRow(WithColon(106), m_source);
    addColor(pages[2], QStringLiteral("CBEMA"), 168, { L::EmaLine });
    // RSI, stochastic
    recompute(addSpin(pages[3], QStringLiteral("EPeriodo"), 102, 10, 1));
    addColor(pages[3], QStringLiteral("CBRSI"), 169, { L::RsiLine });
    recompute(addSpin(pages[4], QStringLiteral("Edit6"), 102, 10, 1));
    addColor(pages[4], QStringLiteral("CBStock"), 170, { L::StochLine });
    // Bollinger
    recompute(addSpin(pages[5], QStringLiteral("Edit7"), 102, 50, 1));
    QSpinBox *deviation = addSpin(pages[5], QStringLiteral("Edit8"), 111, 2, 1);
    // the deviation's caption carries its own colon
    static_cast<QLabel *>(static_cast<QFormLayout *>(pages[5]->layout())->labelForField(deviation))
        ->setText(Str(111));
    recompute(deviation);
    // Unlike the MACD boxes, this box is a parameter of the Bollinger computation, so toggling it
    // recomputes.
    connect(check(pages[5], QStringLiteral("CheckBox1"), 112), &QCheckBox::toggled, this, [this] {
        computeChosen();
        showLines();
    });
    addColor(pages[5], QStringLiteral("CBBoll"), 171, { L::BollUpper, L::BollLower });
    // on-balance volume
    addColor(pages[6], QStringLiteral("CBOBV"), 172, { L::ObvLine });
    // Hidden until an indicator other than the first item is chosen.
    m_panel->setVisible(false);
    return m_panel;
}

QWidget *TGrafici::buildCursorGroup()
{
    m_cursorGroup = new QGroupBox(QLatin1Char(' ') + Str(183) + QLatin1Char(' '), this);
    auto *form = new QFormLayout(m_cursorGroup);
    // Object names paired with string numbers; dataLabel looks the value labels up by these names.
    const std::pair<const char *, int> rows[] = { { "LData", 7 }, { "LMax", 8 }, { "LMin", 9 },
        { "LOpen", 10 }, { "LClose", 11 }, { "LVolumi", 12 } };
    for (const auto &[name, text] : rows) {
        auto *value = new QLabel(m_cursorGroup);
        value->setObjectName(QString::fromLatin1(name));
        value->setAccessibleName(StrPlain(text));
        // Selectable so a value can be copied out of the label.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(Str(text), value);
        m_named[QString::fromLatin1(name)] = value;
    }
    return m_cursorGroup;
}

// A StoreError thrown here reaches AApriGraficoExecute, which then deletes the window.
void TGrafici::open(const QString &quoteFile)
{
    // the window reads a file the main window has open; it never creates one
    if (!QFileInfo::exists(quoteFile))
        throw StoreError(quoteFile);
    m_quotes.OpenQuoteFile(quoteFile);
}

// The order matters: the chart gets the new data and its fit first, then RGFunzioniClick computes
// the chosen indicator on that data. A StoreError stops the sequence part way, and the replot
// after the catch shows whatever steps completed.
void TGrafici::LoadChart(const QString &nomeAzione)
{
    try {
        m_chart->setTitleLine(nomeAzione);
        setWindowTitle(nomeAzione);
        // m_data is replaced only once LoadChartData has returned, so a throw there keeps the
        // previous data; the const shared_ptr is shared with the chart.
        m_data = std::make_shared<const AnalysisData>(LoadChartData(m_quotes.PricedRows()));
        m_chart->setData(m_data);
        m_chart->FitChartToData(m_data->volumeScale);
        RGFunzioniClick();
    } catch (const StoreError &) {
        // the chart shows what was loaded
    }
    m_chart->replotShown();
}

// All results and every chart line are emptied first, so switching indicator drops the previous
// indicator's vectors; an id outside the cases (the first item) leaves everything empty.
void TGrafici::computeChosen()
{
    m_macd = {};
    m_adx = {};
    m_ema = {};
    m_rsi = {};
    m_stochastic = {};
    m_bollinger = {};
    m_obv = {};
    for (int line = 0; line < AnalysisChart::LineCount; ++line)
        m_chart->setLine(AnalysisChart::IndicatorLine(line), {});
    switch (indicator()) {
    case IMacd:
        computeMacd();
        break;
    case IAdx:
        computeAdx();
        break;
    case IEma:
        computeEma();
        break;
    case IRsi:
        computeRsi();
        break;
    case IStocastico:
        computeStochastic();
        break;
    case IBollinger:
        computeBollinger();
        break;
    case IObv:
        computeObv();
        break;
    default:
        break;
    }
}

void TGrafici::computeMacd()
{
    // The three spins are passed in order Edit1, Edit2, Edit3, whose start values are 26, 12 and
    // 9.
    m_macd = Macd(m_data->close, spin(QStringLiteral("Edit1"))->value(),
        spin(QStringLiteral("Edit2"))->value(), spin(QStringLiteral("Edit3"))->value());
    m_chart->setLine(AnalysisChart::MacdLine, m_macd.macd);
    m_chart->setLine(AnalysisChart::MacdSignal, m_macd.signal);
    m_chart->setLine(AnalysisChart::MacdHistogram, m_macd.histogram);
}

void TGrafici::computeAdx()
{
    m_adx = Adx(m_data->high, m_data->low, m_data->close, spin(QStringLiteral("Edit4"))->value());
    m_chart->setLine(AnalysisChart::AdxLine, m_adx.adx);
    m_chart->setLine(AnalysisChart::AdxUp, m_adx.plusDi);
    m_chart->setLine(AnalysisChart::AdxDown, m_adx.minusDi);
}

void TGrafici::computeEma()
{
    // Index 0 to 3 of the combo maps to open, high, low and close, in that order.
    const std::vector<double> *sources[]
        = { &m_data->open, &m_data->high, &m_data->low, &m_data->close };
    // Clamping turns -1 (no current item) into 0, the open prices, and keeps any index above 3 on
    // close.
    m_ema = Ema(*sources[std::clamp(m_source->currentIndex(), 0, 3)],
        spin(QStringLiteral("Edit5"))->value());
    m_chart->setLine(AnalysisChart::EmaLine, m_ema);
}

void TGrafici::computeRsi()
{
    m_rsi = Rsi(m_data->close, spin(QStringLiteral("EPeriodo"))->value());
    m_chart->setLine(AnalysisChart::RsiLine, m_rsi);
}

void TGrafici::computeStochastic()
{
    m_stochastic = Stochastic(
        m_data->high, m_data->low, m_data->close, spin(QStringLiteral("Edit6"))->value());
    m_chart->setLine(AnalysisChart::StochLine, m_stochastic);
}

void TGrafici::computeBollinger()
{
    m_bollinger = Bollinger(m_data->close, spin(QStringLiteral("Edit7"))->value(),
        spin(QStringLiteral("Edit8"))->value(), check(QStringLiteral("CheckBox1"))->isChecked());
    m_chart->setLine(AnalysisChart::BollUpper, m_bollinger.upper);
    m_chart->setLine(AnalysisChart::BollLower, m_bollinger.lower);
}

void TGrafici::computeObv()
{
    m_obv = OnBalanceVolume(m_data->close, m_data->volume);
    m_chart->setLine(AnalysisChart::ObvLine, m_obv);
}

int TGrafici::indicator() const
{
    return m_items->checkedId();
}

// item must be one of the ids 0 to 7 made in buildControls; the click handler is called directly
// because setChecked does not emit idClicked.
void TGrafici::setIndicator(int item)
{
    m_items->button(item)->setChecked(true);
    RGFunzioniClick();
}

// For the chosen id: resets the MACD boxes, shows that id's parameter page, lays out the panes for
// it and for the volume box, recomputes, then shows the lines.
void TGrafici::RGFunzioniClick()
{
    const int item = indicator();
    if (item == IMacd) {
        // choosing MACD shows its signal line and histogram again
        const QSignalBlocker a(check(QStringLiteral("CheckBox2")));
        const QSignalBlocker b(check(QStringLiteral("CheckBox3")));
        check(QStringLiteral("CheckBox2"))->setChecked(true);
        check(QStringLiteral("CheckBox3"))->setChecked(true);
    }
    m_panel->setVisible(item != Nessuna);
    if (item != Nessuna)
        m_pages->setCurrentIndex(item - 1);
    m_chart->setPanes(LayOutPanes(item, m_showVolumes->isChecked()), m_showVolumes->isChecked());
    // Computing must precede showLines, whose FitIndicatorAxis reads the new results.
    computeChosen();
    showLines();
}

// Each line is visible only while its indicator is chosen; the MACD signal and histogram also need
// their check boxes.
void TGrafici::showLines()
{
    using L = AnalysisChart::IndicatorLine;
    const int item = indicator();
    const std::pair<L, bool> lines[] = {
        { L::MacdLine, item == IMacd },
        { L::MacdSignal, item == IMacd && check(QStringLiteral("CheckBox2"))->isChecked() },
        { L::MacdHistogram, item == IMacd && check(QStringLiteral("CheckBox3"))->isChecked() },
        { L::AdxLine, item == IAdx },
        { L::AdxUp, item == IAdx },
        { L::AdxDown, item == IAdx },
        { L::EmaLine, item == IEma },
        { L::RsiLine, item == IRsi },
        { L::StochLine, item == IStocastico },
        { L::BollUpper, item == IBollinger },
        { L::BollLower, item == IBollinger },
        { L::ObvLine, item == IObv },
    };
    for (const auto &[line, shown] : lines)
        m_chart->setLineVisible(line, shown);
    // The set of visible lines changed, so the indicator axis is refitted before the replot.
    FitIndicatorAxis();
    m_chart->replotShown();
}

// Only the pane layout changes; no indicator is recomputed.
void TGrafici::CBShowVolumiClick()
{
    // the volume series stays; its pane has no height while hidden
    m_chart->setPanes(
        LayOutPanes(indicator(), m_showVolumes->isChecked()), m_showVolumes->isChecked());
    m_chart->replotShown();
}

// Only the lines of MACD, ADX, RSI, stochastic and OBV are gathered; for EMA, Bollinger and the
// first item an empty list is passed.
void TGrafici::FitIndicatorAxis()
{
    std::vector<const std::vector<double> *> lines;
    switch (indicator()) {
    case IMacd:
        lines = { &m_macd.macd, &m_macd.signal, &m_macd.histogram };
        break;
    case IAdx:
        lines = { &m_adx.adx, &m_adx.plusDi, &m_adx.minusDi };
        break;
    case IRsi:
        lines = { &m_rsi };
        break;
    case IStocastico:
        lines = { &m_stochastic };
        break;
    case IObv:
        lines = { &m_obv };
        break;
    default:
        break;
    }
    // The range is fitted over the visible candles only, so panning or zooming changes it; refit
    // calls this after each move.
    const auto [first, last] = m_chart->visibleIndices();
    m_chart->setIndicatorRange(FitIndicatorRange(lines, first, last));
}

void TGrafici::refit()
{
    m_chart->FitVisibleRange();
    FitIndicatorAxis();
    m_chart->replotShown();
}

// Each zoom is followed by refit, so the price and indicator axes follow the new key range.
void TGrafici::zoomIn()
{
    m_chart->zoomPercent(116.66);
    refit();
}

void TGrafici::zoomOut()
{
    m_chart->zoomPercent(75);
    refit();
}

void TGrafici::printPreview()
{
    PrintChartPreview(*m_chart, this);
}

void TGrafici::savePicture()
{
    // The caption and the name filter are strings 138 and 137; names typed without a suffix get
    // ".jpg".
    QFileDialog dialog(this, Str(138));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Str(137));
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    // the dialog asks before it replaces a file
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    PrepareSaveDialog(dialog);
    const QString file = RunSaveDialog(dialog);
    // An empty name returns without writing or warning.
    if (file.isEmpty())
        return;
    // nothing is written into the kernel's folders, whatever was typed
    if (IsSystemPath(file) || !writePicture(file))
        ShowMessage(this, QMessageBox::Warning, WriteFailureText(file));
}

bool TGrafici::writePicture(const QString &file)
{
    // The picture is written at the chart widget's current size in pixels.
    return m_chart->saveJpg(file, m_chart->width(), m_chart->height());
}

// i is a 0-based index into the data vectors; any index outside them changes nothing.
void TGrafici::showCandle(int i)
{
    if (i < 0 || i >= m_data->size())
        return;
    dataLabel(QStringLiteral("LMax"))->setText(NumberText(m_data->high[i]));
    dataLabel(QStringLiteral("LMin"))->setText(NumberText(m_data->low[i]));
    dataLabel(QStringLiteral("LOpen"))->setText(NumberText(m_data->open[i]));
    dataLabel(QStringLiteral("LClose"))->setText(NumberText(m_data->close[i]));
    dataLabel(QStringLiteral("LVolumi"))->setText(VolumeText(m_data->volume[i], QLocale::system()));
    dataLabel(QStringLiteral("LData"))->setText(CursorDate(m_data->labels[i]));
}

void TGrafici::CGraficoMouseMove(const QPointF &pos)
{
    // No value when the pointer is not over a candle; the cursor then stays where it was.
    const auto candle = m_chart->candleAt(pos);
    if (!candle)
        return;
    m_cursorIndex = *candle;
    showCandle(*candle);
    m_chart->setCursorLine(*candle + 1);
    // A queued replot gathers a burst of mouse moves into one repaint.
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

void TGrafici::FormKeyUp(int key)
{
    // Here m_cursorIndex holds the cursor line position that CursorAfterKey returns from the
    // current one and the key.
    m_cursorIndex = CursorAfterKey(m_chart->cursorLine(), key);
    m_chart->setCursorLine(m_cursorIndex);
    // at 0 or right of the last candle the labels keep their text
    showCandle(m_cursorIndex - 1);
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

bool TGrafici::eventFilter(QObject *watched, QEvent *event)
{
    // Only key releases of widgets inside this window are considered; the base result is returned,
    // so no event is ever consumed.
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // one release reaches the focus widget and then each parent that passes it on: it counts
        // once
        const QWidget *focus = QApplication::focusWidget();
        // Auto-repeat releases are skipped; when no widget has the focus, the window's own release
        // counts instead.
        if (!key->isAutoRepeat() && (watched == focus || (!focus && watched == this)))
            FormKeyUp(key->key());
    }
    return QWidget::eventFilter(watched, event);
}

// map::at throws std::out_of_range for a name never registered, and qobject_cast gives null when
// the widget is of another type.
QSpinBox *TGrafici::spin(const QString &name) const
{
    return qobject_cast<QSpinBox *>(m_named.at(name));
}

QCheckBox *TGrafici::check(const QString &name) const
{
    return qobject_cast<QCheckBox *>(m_named.at(name));
}

ColorBox *TGrafici::colorBox(const QString &name) const
{
    return qobject_cast<ColorBox *>(m_named.at(name));
}

QLabel *TGrafici::dataLabel(const QString &name) const
{
    return qobject_cast<QLabel *>(m_named.at(name));
}

// The timer suspension lasts until this function returns. The window has no parent: it is deleted
// when closed, when its owner is destroyed, or here when opening or loading throws.
TGrafici *AApriGraficoExecute(IMainWindow &main, QWidget *owner, const QString &quoteFile,
    const QString &nomeAzione, const ImpostazioniRow &settings)
{
    const TimerSuspension suspension(main);
    auto *window = new TGrafici(settings);
    try {
        window->open(quoteFile);
        window->LoadChart(nomeAzione);
    } catch (const StoreError &) {
        delete window;
        return nullptr;
    }
    if (owner) {
        // the window goes with the main window that opened it
        QObject::connect(owner, &QObject::destroyed, window, [window] { delete window; });
        // Set while hidden, this size and centred position are where the maximised window returns
        // when restored.
        window->resize(owner->size());
        window->move(owner->geometry().center() - window->rect().center());
    }
    window->showMaximized();
    return window;
}
