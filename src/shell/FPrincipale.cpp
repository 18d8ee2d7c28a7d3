#include "FPrincipale.h"

#include "Artwork.h"
#include "CashCommands.h"
#include "DMArchivio.h"
#include "FQuoteView.h"
#include "TLAzioni.h"
#include "FeedHealth.h"
#include "TrayAnimation.h"
#include "DMImpostazioni.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "Dialogs.h"
#include "DownloadErrorLog.h"
#include "UInviaMail.h"
#include "UScaricaDati.h"
#include "UScaricaReal.h"
#include "UServiceAddress.h"
#include "ExportCommands.h"
#include "QuoteCommands.h"
#include "RegistryCommands.h"
#include "ReportCommands.h"
#include "TradeCommands.h"
#include "FAttesaDoppio.h"
#include "FGrafici.h"
#include "FInfoProgramma.h"
#include "FSceltaPortafoglio.h"
#include "FSettaggi.h"
#include "LongOperationLock.h"
#include "ProgramData.h"
#include "StoreError.h"
#include "ULinguaggi.h"
#include "USettaggi.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// caption and hint of each command from the language table
struct Command
{
    const char *name;
    int text;
};

constexpr Command kCommands[] = {
    {"ApriElencoCompleto", 21}, {"AScaricaPadri", 31},   {"AScaricaQuotazioni", 25},
    {"AScaricaDati", 22},       {"AScaricaReal", 24},    {"AInviaMail", 33},
    {"AImpostazioni", 30},      {"AGestionePortafoglio", 127},
    {"AEsportaMetastock", 23},  {"AEsportaCSV", 196},    {"AApriGrafico", 29},
    {"AMostraElencoAzioni", 210}, {"AGestEcon", 188},    {"AStmpOperazioni", 28},
    {"AAcquistare", 26},         {"AVendere", 27},         {"AImponiSplit", 184},
    {"AStampaGrafico", 132},     {"AInfoProgramma", 32},  {"AEsci", 195},
};

} // namespace

TPrincipale::TPrincipale(TImpostazioni &imp, TProgetto &progetto, TArchivio &archivio,
                         TQuotazioni &quotazioni, int impId, QWidget *parent)
    : QMainWindow(parent)
    , m_imp(imp)
    , m_progetto(progetto)
    , m_archivio(archivio)
    , m_quotazioni(quotazioni)
    , m_impId(impId)
    , m_lock(new LongOperationLock(this))
    , m_timer(new QTimer(this))
{
    resize(1036, 600);
    setMinimumSize(800, 600);
    setWindowIcon(QIcon(LogoPixmap(64)));

    createActions();
    createMenus();
    createToolBar();
    createCentralArea();
    createTray();
    m_status = new QLabel(this);
    m_status->setMinimumWidth(500);
    statusBar()->addWidget(m_status);
    m_health = new QLabel(this);
    m_health->setObjectName(QStringLiteral("feedHealth"));
    m_health->setAccessibleName(Str(263));
    statusBar()->addWidget(m_health, 1);
    m_source = new QLabel(this);
    statusBar()->addPermanentWidget(m_source);

    m_downloads = std::make_unique<TDownloadOrchestrator>(m_progetto, m_archivio, m_quotazioni, *this, *this,
                                                          [this] { return createProgress(); });
    m_downloads->setAutomaticExport([this](const ImpostazioniRow &settings) {
        return AutomaticExport(settings, *this, m_progetto, m_archivio, m_quotazioni,
                               [this] { return createProgress(); });
    });
    connect(m_timer, &QTimer::timeout, this, [this] { runLong([this] { m_downloads->TDownloadTimer(); }); });
    connectDownloads();
    FormCreate();
}

TPrincipale::~TPrincipale() = default;

QAction *TPrincipale::addCommand(const QString &name, const QKeySequence &shortcut)
{
    auto *a = new QAction(this);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    addAction(a); // shortcuts of commands that sit on no menu still work
    m_actions << a;
    // connected before the command's own work: a threshold typed in the holding panel is
    // written before any command runs, as leaving the edit would write it
    connect(a, &QAction::triggered, this, [this] {
        if (m_view)
            m_view->postHoldingEdits();
    });
    return a;
}

QAction *TPrincipale::action(const QString &name) const
{
    for (QAction *a : m_actions) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

void TPrincipale::createActions()
{
    const QStyle *s = style();
    addCommand(QStringLiteral("ApriElencoCompleto"), QKeySequence(Qt::CTRL | Qt::Key_O))
        ->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    addCommand(QStringLiteral("AScaricaPadri"), QKeySequence(Qt::CTRL | Qt::Key_P))
        ->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    addCommand(QStringLiteral("AScaricaQuotazioni"), QKeySequence(Qt::CTRL | Qt::Key_Q))
        ->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    addCommand(QStringLiteral("AScaricaDati"));
    addCommand(QStringLiteral("AScaricaReal"));
    addCommand(QStringLiteral("AInviaMail"));
    addCommand(QStringLiteral("AImpostazioni"), QKeySequence(Qt::CTRL | Qt::Key_I))
        ->setIcon(s->standardIcon(QStyle::SP_FileDialogInfoView));
    addCommand(QStringLiteral("AGestionePortafoglio"), QKeySequence(Qt::CTRL | Qt::Key_G))
        ->setIcon(s->standardIcon(QStyle::SP_DirOpenIcon));
    addCommand(QStringLiteral("AEsportaMetastock"), QKeySequence(Qt::CTRL | Qt::Key_M))
        ->setIcon(s->standardIcon(QStyle::SP_DriveHDIcon));
    addCommand(QStringLiteral("AEsportaCSV"), QKeySequence(Qt::CTRL | Qt::Key_K))
        ->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    addCommand(QStringLiteral("AApriGrafico"), QKeySequence(Qt::CTRL | Qt::Key_R))
        ->setIcon(s->standardIcon(QStyle::SP_ComputerIcon));
    // not Ctrl+A: the grid and every edit take that as select-all
    addCommand(QStringLiteral("AMostraElencoAzioni"), QKeySequence(Qt::CTRL | Qt::Key_L))
        ->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    addCommand(QStringLiteral("AGestEcon"), QKeySequence(Qt::CTRL | Qt::Key_E))
        ->setIcon(s->standardIcon(QStyle::SP_DialogYesButton));
    // Ctrl+S belongs to the operations report alone: a key two commands claim fires neither
    addCommand(QStringLiteral("AStmpOperazioni"), QKeySequence(Qt::CTRL | Qt::Key_S))
        ->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    addCommand(QStringLiteral("AAcquistare"))->setIcon(s->standardIcon(QStyle::SP_ArrowUp));
    addCommand(QStringLiteral("AVendere"))->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    addCommand(QStringLiteral("AImponiSplit"))->setIcon(s->standardIcon(QStyle::SP_ArrowRight));
    addCommand(QStringLiteral("AStampaGrafico"), QKeySequence(Qt::CTRL | Qt::Key_U));
    addCommand(QStringLiteral("AInfoProgramma"));
    addCommand(QStringLiteral("AEsci"))->setMenuRole(QAction::QuitRole);

    m_manuale = new QAction(this);
    m_manuale->setObjectName(QStringLiteral("Manuale"));
    m_manuale->setVisible(false);

    connect(action(QStringLiteral("AImpostazioni")), &QAction::triggered, this, &TPrincipale::AImpostazioniExecute);
    connect(action(QStringLiteral("AGestionePortafoglio")), &QAction::triggered, this,
            &TPrincipale::AGestionePortafoglioExecute);
    connect(action(QStringLiteral("AInfoProgramma")), &QAction::triggered, this, &TPrincipale::AInfoProgrammaExecute);
    connect(action(QStringLiteral("AEsci")), &QAction::triggered, this, &QWidget::close);
    connect(m_manuale, &QAction::triggered, this, &TPrincipale::ManualeExecute);
    connect(action(QStringLiteral("AEsportaMetastock")), &QAction::triggered, this, [this] {
        runLong([this] {
            AEsportaMetastockExecute(this, *this, m_progetto, m_archivio, m_quotazioni,
                                     [this] { return createProgress(); });
        });
    });
    connect(action(QStringLiteral("ApriElencoCompleto")), &QAction::triggered, this,
            [this] { ApriElencoCompletoExecute(this, *this, m_archivio, m_progetto); });
    connect(action(QStringLiteral("AMostraElencoAzioni")), &QAction::triggered, this,
            [this] { AMostraElencoAzioniExecute(this, *this, m_archivio, m_progetto); });
    connect(action(QStringLiteral("AImponiSplit")), &QAction::triggered, this,
            [this] { AImponiSplitExecute(this, *this, m_quotazioni); });
    connect(action(QStringLiteral("AGestEcon")), &QAction::triggered, this,
            [this] { AGestEconExecute(this, *this, m_progetto, m_archivio); });
    connect(action(QStringLiteral("AEsportaCSV")), &QAction::triggered, this, [this] {
        runLong([this] {
            AEsportaCSVExecute(this, *this, m_progetto, m_archivio, m_quotazioni, m_selectedSymbol);
        });
    });

    connect(action(QStringLiteral("AApriGrafico")), &QAction::triggered, this, &TPrincipale::AApriGraficoExecute);
    connect(action(QStringLiteral("AAcquistare")), &QAction::triggered, this, &TPrincipale::AAcquistareExecute);
    connect(action(QStringLiteral("AVendere")), &QAction::triggered, this, &TPrincipale::AVendereExecute);
    connect(action(QStringLiteral("AStmpOperazioni")), &QAction::triggered, this,
            [this] { reportErrors([this] { AStmpOperazioniExecute(this, *this, m_progetto); }); });
}

void TPrincipale::createMenus()
{
    auto a = [this](const char *name) { return action(QString::fromLatin1(name)); };
    m_menuAzioni = menuBar()->addMenu(QString());
    // every command sits on a menu, so the keyboard reaches each one
    m_menuAzioni->addAction(a("ApriElencoCompleto"));
    m_menuAzioni->addAction(a("AMostraElencoAzioni"));
    m_menuAzioni->addSeparator();
    m_menuAzioni->addAction(a("AEsportaMetastock"));
    m_menuAzioni->addAction(a("AEsportaCSV"));
    m_menuAzioni->addSeparator();
    m_menuAzioni->addAction(a("AScaricaPadri"));
    m_menuAzioni->addAction(a("AScaricaQuotazioni"));
    m_menuAzioni->addAction(a("AScaricaDati"));
    m_menuAzioni->addAction(a("AScaricaReal"));
    m_menuAzioni->addAction(a("AInviaMail"));
    m_menuAzioni->addSeparator();
    m_menuAzioni->addAction(a("AApriGrafico"));
    m_menuAzioni->addAction(a("AAcquistare"));
    m_menuAzioni->addAction(a("AVendere"));
    m_menuAzioni->addAction(a("AImponiSplit"));
    m_menuAzioni->addAction(a("AGestEcon"));
    m_menuAzioni->addSeparator();
    m_menuAzioni->addAction(a("AEsci"));

    m_menuImpostazioni = menuBar()->addMenu(QString());
    m_menuImpostazioni->addAction(a("AImpostazioni"));
    m_menuImpostazioni->addAction(a("AGestionePortafoglio"));

    m_menuStampe = menuBar()->addMenu(QString());
    m_menuStampe->addAction(a("AStmpOperazioni"));
    m_menuStampe->addAction(a("AStampaGrafico"));

    m_menuInfo = menuBar()->addMenu(QString());
    m_menuInfo->addAction(a("AInfoProgramma"));
    m_menuInfo->addSeparator()->setVisible(false);
    m_menuInfo->addAction(m_manuale);

    // F10 opens the first menu, as on the desktops the program's users come from
    auto *f10 = new QAction(this);
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(f10);
    connect(f10, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(m_menuAzioni->menuAction()); });
}

void TPrincipale::createToolBar()
{
    auto *bar = addToolBar(QStringLiteral("Tavrel"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    const char *const layout[] = {"ApriElencoCompleto", nullptr, "AScaricaPadri", "AScaricaQuotazioni", nullptr,
                                  "AImpostazioni", "AGestionePortafoglio", nullptr, "AEsportaMetastock",
                                  "AEsportaCSV", nullptr, "AApriGrafico", "AMostraElencoAzioni", nullptr,
                                  "AGestEcon", "AStmpOperazioni"};
    for (const char *name : layout) {
        if (name)
            bar->addAction(action(QString::fromLatin1(name)));
        else
            bar->addSeparator();
    }
}

void TPrincipale::createCentralArea()
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    m_tree = new TLAzioni(split);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TPrincipale::TLAzioniChange);
    auto a = [this](const char *name) { return action(QString::fromLatin1(name)); };
    m_view = new TQuoteView(m_progetto, m_quotazioni, {a("AAcquistare"), a("AVendere"), a("AImponiSplit")},
                            a("AStampaGrafico"), split);
    connect(a("AStampaGrafico"), &QAction::triggered, m_view, &TQuoteView::AStampaGraficoExecute);
    connect(m_view, &TQuoteView::addRequested, this, [this] {
        if (const auto holding = m_view->holding())
            BBAggiungiClick(this, *this, m_quotazioni, holding->id_Azione, holding->Nazione);
    });
    connect(m_view, &TQuoteView::deleteRequested, this,
            [this](const QuoteRow &row) { BBCancellaClick(this, *this, m_quotazioni, row); });
    connect(m_view, &TQuoteView::editRequested, this, [this](const QuoteRow &row) {
        if (const auto holding = m_view->holding())
            DBAzioniDblClick(this, *this, m_quotazioni, m_archivio, holding->id_Azione, row);
    });
    // the holding panel's edits keep Ctrl+E, Ctrl+K, Ctrl+U for line editing otherwise
    for (QLineEdit *edit : m_view->findChildren<QLineEdit *>())
        edit->installEventFilter(this);
    split->addWidget(m_tree);
    split->addWidget(m_view);
    split->setSizes({289, 747});
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
}

void TPrincipale::connectDownloads()
{
    auto a = [this](const char *name) { return action(QString::fromLatin1(name)); };
    connect(a("AScaricaQuotazioni"), &QAction::triggered, this,
            [this] { runLong([this] { m_downloads->AScaricaQuotazioniExecute(); }); });
    connect(a("AScaricaPadri"), &QAction::triggered, this,
            [this] { runLong([this] { m_downloads->AScaricaPadriExecute(); }); });
    connect(a("AScaricaDati"), &QAction::triggered, this, [this] {
        runLong([this] {
            reportErrors([this] {
                AScaricaDatiExecute(DownloadContext(m_progetto, m_archivio, m_quotazioni, *this,
                                                    [this] { return createProgress(); }));
            });
        });
    });
    connect(a("AScaricaReal"), &QAction::triggered, this, [this] {
        runLong([this] {
            reportErrors([this] {
                AScaricaRealExecute(DownloadContext(m_progetto, m_archivio, m_quotazioni, *this,
                                                    [this] { return createProgress(); }));
            });
        });
    });
    connect(a("AInviaMail"), &QAction::triggered, this,
            [this] { reportErrors([this] { AInviaMailExecute(m_progetto, DownloadErrorLog()); }); });
}

void TPrincipale::runLong(const std::function<void()> &work)
{
    // a timer tick or a queued command that comes while one runs would move its rows
    if (m_lock->held())
        return;
    const LongOperationScope locked(*m_lock);
    work();
}

bool TPrincipale::longOperationRunning() const
{
    return m_lock->held();
}

void TPrincipale::reportErrors(const std::function<void()> &work)
{
    try {
        work();
    } catch (const StoreError &e) {
        showDownloadError(e.message());
    }
}

void TPrincipale::showDownloadReport(const QString &text)
{
    ShowMessage(this, QMessageBox::Warning, text);
}

void TPrincipale::showDownloadBalloon(const QString &title, const QString &text, int timeoutMs)
{
    // without a tray the report would reach nobody: it goes into the message box instead
    if (!m_tray) {
        m_downloads->BalloonHintClick();
        return;
    }
    m_trayState.BalloonShown();
    m_tray->show();
    m_tray->showMessage(title, text, QSystemTrayIcon::Warning, timeoutMs);
    QTimer::singleShot(timeoutMs, this, &TPrincipale::CoolTrayIcon1BalloonHintTimeout);
}

void TPrincipale::showDownloadError(const QString &message)
{
    ShowMessage(this, QMessageBox::Critical, message);
}

void TPrincipale::createTray()
{
    // the animation runs whether or not the desktop shows a tray
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setToolTip(QStringLiteral("Tavrel"));
    }
    m_trayAnimation = new TrayAnimation(m_tray, this);
    if (!m_tray)
        return;
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            CoolTrayIcon1DblClick();
    });
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
        CoolTrayIcon1BalloonHintTimeout();
        m_downloads->BalloonHintClick();
    });
}

bool TPrincipale::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *a : std::as_const(m_actions)) {
            if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed) {
                // left unaccepted, the key goes to the window's command
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPrincipale::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // without a tray on the desktop, minimising stays an ordinary minimise
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray)
        QTimer::singleShot(0, this, &TPrincipale::CoolTrayIcon1MinimizeToTray);
}

void TPrincipale::closeEvent(QCloseEvent *event)
{
    // the running operation would go on writing with the program half gone
    if (m_lock->held()) {
        event->ignore();
        return;
    }
    m_view->postHoldingEdits();
    QMainWindow::closeEvent(event);
    // closing the main window, or Esci, ends the program
    QCoreApplication::quit();
}

void TPrincipale::CoolTrayIcon1MinimizeToTray()
{
    if (!m_tray || !isMinimized())
        return;
    hide();
    m_trayState.MinimizeToTray();
    m_tray->show();
}

void TPrincipale::CoolTrayIcon1DblClick()
{
    showNormal();
    raise();
    activateWindow();
    m_trayState.DblClick();
    if (m_tray)
        m_tray->hide();
}

void TPrincipale::CoolTrayIcon1BalloonHintTimeout()
{
    // the icon was shown only for the balloon unless the window sits in the tray
    m_trayState.BalloonHintTimeout();
    if (m_tray)
        m_tray->setVisible(m_trayState.iconVisible());
}


void TPrincipale::applyTexts()
{
    for (const Command &c : kCommands) {
        QAction *a = action(QString::fromLatin1(c.name));
        // every command has its caption, with its mnemonic, for the menus; the hint-only
        // ones still show as icons alone on their buttons
        a->setText(Str(c.text));
        a->setToolTip(StrPlain(c.text));
    }
    m_menuAzioni->setTitle(Str(34));
    m_menuImpostazioni->setTitle(Str(35));
    m_menuStampe->setTitle(Str(36));
    m_menuInfo->setTitle(Str(37));
    m_manuale->setText(Str(238));
    m_tree->setAccessibleName(Str(130));
    m_view->applyTexts();
}

void TPrincipale::FormCreate()
{
    TCMainChange();

    const auto settings = currentSettings();
    if (!settings)
        AImpostazioniExecute();
    else
        applyTimerSettings(settings->AutoCheck);
    updateStatusText();
    setWindowTitle(Str(128) + QStringLiteral(" : ") + PortfolioName());
    applyTexts();
}

std::optional<ImpostazioniRow> TPrincipale::currentSettings() const
{
    try {
        return m_progetto.Impostazioni();
    } catch (const StoreError &) {
        // an unreadable settings row reads as none
        return std::nullopt;
    }
}

void TPrincipale::applyTimerSettings(bool enable)
{
    const auto settings = currentSettings();
    const int minutes = settings ? settings->TempoAutocheck : 0;
    // a period longer than a timer holds gets the longest one, not a wrapped-around short one
    const double ms
        = std::min(std::round(minutes * 60000.0), double(std::numeric_limits<int>::max()));
    m_timer->setInterval(static_cast<int>(ms));
    setDownloadTimerEnabled(enable);
}

void TPrincipale::setDownloadTimerEnabled(bool enabled)
{
    m_timerEnabled = enabled;
    // a timer without a period never fires
    if (enabled && m_timer->interval() > 0)
        m_timer->start();
    else
        m_timer->stop();
}

void TPrincipale::updateStatusText()
{
    const auto settings = currentSettings();
    if (settings && settings->AutoCheck)
        m_status->setText(Str(5) + QLatin1Char(' ') + QString::number(settings->TempoAutocheck));
    else
        m_status->setText(Str(6));
    m_source->setText(QuoteSourceCaption(ReadQuoteSource(ConfigIniPath())));
}

const FeedHealth &TPrincipale::feedHealth()
{
    // read again only when a download (or anything else) has written the file since
    const QFileInfo file(FeedHealth::DefaultPath());
    const QDateTime stamp = file.exists() ? file.lastModified() : QDateTime();
    const qint64 size = file.exists() ? file.size() : -1;
    if (!m_feedHealth || stamp != m_feedHealthStamp || size != m_feedHealthSize) {
        m_feedHealth = std::make_unique<FeedHealth>();
        m_feedHealthStamp = stamp;
        m_feedHealthSize = size;
    }
    return *m_feedHealth;
}

void TPrincipale::showFeedHealth(const QString &country, int stockId)
{
    const FeedHealthRow row = stockId > 0 ? feedHealth().row(country, stockId) : FeedHealthRow();
    m_health->setText(FeedHealthShortText(row));
    // the whole text, failure included, is one hover away
    m_health->setToolTip(FeedHealthText(row));
}

QString TPrincipale::statusText() const
{
    return m_status->text();
}

namespace {

// the node selected when the program was last closed, as the preferences keep it
TLAzioni::NodeKey savedNode()
{
    return {ReadPreference(QStringLiteral("UltimaNazione")),
            ReadPreference(QStringLiteral("UltimoIndice")),
            ReadPreference(QStringLiteral("UltimaAzione")).toInt()};
}

void saveNode(const TLAzioni::NodeKey &key)
{
    WritePreference(QStringLiteral("UltimaNazione"), key.country);
    WritePreference(QStringLiteral("UltimoIndice"), key.index);
    WritePreference(QStringLiteral("UltimaAzione"), QString::number(key.stockId));
}

// the first held stock, else the first stock: a first start opens on a chart, not an empty pane
std::optional<TLAzioni::NodeKey> firstStock(const QList<CountryEntry> &countries)
{
    std::optional<TLAzioni::NodeKey> first;
    for (const CountryEntry &c : countries) {
        for (const IndexEntry &i : c.indices) {
            for (const StockEntry &s : i.stocks) {
                if (s.held)
                    return TLAzioni::NodeKey{c.name, i.name, s.id};
                if (!first)
                    first = TLAzioni::NodeKey{c.name, i.name, s.id};
            }
        }
    }
    return first;
}

} // namespace

void TPrincipale::FillStockTree()
{
    const auto settings = currentSettings().value_or(ImpostazioniRow::Defaults());
    QList<CountryEntry> countries;
    try {
        countries = BuildStockTree(m_progetto, m_archivio);
    } catch (const StoreError &e) {
        // the tree keeps what it showed: an empty one would tell of an empty portfolio
        ShowMessage(this, QMessageBox::Critical, e.message());
        return;
    }
    // a rebuild keeps the user where they were: node, period and grid row
    QTreeWidgetItem *before = m_tree->currentItem();
    const bool firstFill = !before;
    TLAzioni::NodeKey key = firstFill ? savedNode() : TLAzioni::keyOf(before);
    const int tab = firstFill ? 2 : m_view->tab();
    const auto place = firstFill ? TQuoteView::GridPlace{} : m_view->gridPlace();
    {
        const QSignalBlocker block(m_tree);
        const FeedHealth &health = feedHealth();
        m_tree->fill(countries, settings.ColAzioniUp, settings.ColAzioniDown,
                     [&health](const QString &country, int id) { return health.failing(country, id); });
        QTreeWidgetItem *target = m_tree->nearest(key);
        const bool savedFound = target && key.stockId > 0 && TLAzioni::stockIdOf(target) == key.stockId;
        if (firstFill && !savedFound) {
            if (const auto stock = firstStock(countries))
                target = m_tree->nearest(*stock);
        }
        m_tree->setCurrentItem(target);
    }
    if (m_tree->currentItem()) {
        showSelectedNode(tab);
        m_view->setGridPlace(place);
    } else {
        m_view->setSelection(std::nullopt);
        TCMainChange();
    }
    m_tree->setBackground(settings.ColSfondoAzioni);
}

void TPrincipale::TLAzioniChange()
{
    // a node picked by the user opens on the year
    showSelectedNode(2);
}

void TPrincipale::showSelectedNode(int tab)
{
    m_view->postHoldingEdits();
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item) {
        m_health->clear();
        m_health->setToolTip(QString());
        m_view->setSelection(std::nullopt);
        return;
    }
    saveNode(TLAzioni::keyOf(item));
    const QString country = TLAzioni::countryOf(item);
    const int id = TLAzioni::stockIdOf(item);
    showFeedHealth(country, id);
    TreeSelection selection{country, id, {}};
    m_selectedSymbol.clear();
    try {
        const QString canonical = m_archivio.BindCountry(country);
        m_quotazioni.CloseQuoteFile();
        if (id > 0) {
            if (const auto stock = m_archivio.stock(id)) {
                selection.nomeAzione = stock->NomeAzione;
                m_selectedSymbol = stock->NomeDown;
            }
            // one folder per country whichever case the country was written in
            QDir().mkpath(QuoteFolder(canonical));
            m_quotazioni.OpenQuoteFile(QuoteFilePath(canonical, id), [this, id] {
                m_archivio.SetUltimoStorico(id, {});
            });
        }
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Critical, e.message());
    }
    m_view->setSelection(selection);
    m_view->setTab(tab);
    TCMainChange();
    m_view->DBEdit1Change();
    m_view->DBEdit2Change();
}

void TPrincipale::TCMainChange()
{
    m_view->TCMainChange();
    // the split list belongs to the quote file of the selected stock
    action(QStringLiteral("AImponiSplit"))->setEnabled(m_view->stockSelected() && m_quotazioni.isOpen());
    // the analysis window opens on a stock only
    action(QStringLiteral("AApriGrafico"))->setEnabled(m_view->stockSelected());
    // a position is bought whole and sold whole
    const auto holding = m_view->stockSelected() ? m_view->holding() : std::nullopt;
    action(QStringLiteral("AAcquistare"))->setEnabled(holding && !holding->Acquistate);
    action(QStringLiteral("AVendere"))->setEnabled(holding && holding->Acquistate);
}

void TPrincipale::AAcquistareExecute()
{
    const auto selection = m_view->selection();
    const auto holding = m_view->holding();
    if (!selection || selection->stockId <= 0 || !holding || holding->Acquistate)
        return;
    ::AAcquistareExecute(this, *this, m_progetto, m_archivio, m_quotazioni, *holding, selection->country);
    rebuildSelectedCaption();
}

void TPrincipale::AVendereExecute()
{
    const auto selection = m_view->selection();
    const auto holding = m_view->holding();
    if (!selection || selection->stockId <= 0 || !holding || !holding->Acquistate)
        return;
    ::AVendereExecute(this, *this, m_progetto, m_quotazioni, *holding);
    rebuildSelectedCaption();
}

void TPrincipale::rebuildSelectedCaption()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const auto holding = m_view->holding();
    if (!item || TLAzioni::stockIdOf(item) <= 0 || !holding)
        return;
    try {
        const auto stock = m_archivio.stock(holding->id_Azione);
        if (!stock)
            return;
        const auto settings = currentSettings().value_or(ImpostazioniRow::Defaults());
        TLAzioni::setStock(item,
                           {stock->NomeAzione, TLAzioni::stockIdOf(item), stock->Variazione.value_or(0.0),
                            holding->Acquistate},
                           settings.ColAzioniUp, settings.ColAzioniDown);
    } catch (const StoreError &) {
        // the caption keeps what it showed until the next rebuild
    }
}

void TPrincipale::AApriGraficoExecute()
{
    const auto selection = m_view->selection();
    if (!selection || selection->stockId <= 0 || !m_quotazioni.isOpen())
        return;
    ::AApriGraficoExecute(*this, this, m_quotazioni.path(), selection->nomeAzione,
                          currentSettings().value_or(ImpostazioniRow::Defaults()));
}

bool TPrincipale::mainWindowVisible() const
{
    return isVisible() && !isMinimized() && !m_trayState.inTray();
}

std::unique_ptr<IProgress> TPrincipale::createProgress()
{
    // every long operation shows its progress through one of these, and holds the lock with it
    auto progress = std::make_unique<TAttesaDoppio>(this);
    progress->holdWhileOpen(*m_lock);
    return progress;
}

void TPrincipale::setTrayBusy(bool busy)
{
    m_trayAnimation->setBusy(busy);
}

void TPrincipale::AImpostazioniExecute()
{
    const bool wasEnabled = m_timerEnabled;
    setDownloadTimerEnabled(false);
    try {
        TSettaggi dialog(m_progetto, this);
        if (RunModal(dialog) == QDialog::Accepted) {
            WritePreference(QStringLiteral("Lingua"), dialog.language());
            const auto settings = m_progetto.Impostazioni();
            applyTimerSettings(settings && settings->AutoCheck);
        } else {
            setDownloadTimerEnabled(wasEnabled);
        }
    } catch (const StoreError &e) {
        setDownloadTimerEnabled(wasEnabled);
        ShowMessage(this, QMessageBox::Critical, e.message());
    }
    updateStatusText();
    FillStockTree();
}

void TPrincipale::AGestionePortafoglioExecute()
{
    TimerSuspension suspension(*this);
    TSceltaPortafoglio chooser(m_imp, m_impId, this);
    chooser.setWindowTitle(StrPlain(127));
    if (RunModal(chooser) != QDialog::Accepted)
        return;
    const auto chosen = chooser.current();
    const auto fileName = chosen ? PortfolioFileName(chosen->NomeFile) : std::nullopt;
    const QString previousPath = PortfolioPath();
    const QString previousName = PortfolioName();
    try {
        if (!fileName)
            throw StoreError(QStringLiteral("%1: %2 \"%3\"")
                                 .arg(ImpostazioniPath(), Str(250), chosen ? chosen->NomeFile : QString()));
        m_progetto.OpenPortfolio(*fileName);
        SetPortfolio(*fileName, chosen->Portafoglio);
        m_impId = chosen->id;
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Critical, Str(242) + QLatin1Char('\n') + e.message());
        try {
            m_progetto.OpenPortfolio(previousPath);
            SetPortfolio(previousPath, previousName);
        } catch (const StoreError &again) {
            // without any portfolio the window has nothing to stand on
            ShowMessage(this, QMessageBox::Critical, again.message());
            QTimer::singleShot(0, qApp, &QApplication::quit);
            return;
        }
    }
    FormCreate();
    FillStockTree();
}

void TPrincipale::AInfoProgrammaExecute()
{
    TInfoProgramma about(this);
    RunModal(about);
}

void TPrincipale::ManualeExecute()
{
    const QString manual = ManualFolder() + QLatin1Char('/') + CurrentLanguage() + QStringLiteral(".pdf");
    if (QFileInfo::exists(manual))
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}
