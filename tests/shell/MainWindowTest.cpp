/*
 * Tests the main window TPrincipale and some windows it drives. Covered are the download timer and
 * status text taken from portfolio settings, the status bar's quote source, the commands' texts,
 * shortcuts and menu places, and the settings, cash and portfolio-switch commands. Also covered
 * are the timed report without a tray, the feed-health mark and status line, and TInfoProgramma,
 * TrayAnimation and TAttesaDoppio on their own. Fixture creates two portfolios, each with its own
 * timer settings, and opens the first. Tests answer modal dialogs through a DialogScript's onModal
 * and read the titles and messages it records.
 */
#include "DialogScript.h"
#include "DownloadErrorLog.h"
#include "FAttesaDoppio.h"
#include "FGestEcon.h"
#include "FInfoProgramma.h"
#include "FPrincipale.h"
#include "FSceltaPortafoglio.h"
#include "FSettaggi.h"
#include "FeedHealth.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "Startup.h"
#include "TestRoot.h"
#include "TLAzioni.h"
#include "TrayAnimation.h"
#include "ULinguaggi.h"
#include "USettaggi.h"
#include "UServiceAddress.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Fixture
{
    TestRoot root;
    DataModules m;
    // Ids of the two portfolios as NewPortfolio returns them; the window is built for first.
    int first = 0;
    int second = 0;

    // Only the first portfolio takes the caller's timer settings. The second always has AutoCheck
    // off and 10 minutes, which the switching test reads as 600000 ms.
    explicit Fixture(bool autoCheck = false, int minutes = 5)
    {
        m.create();
        first = addPortfolio(QStringLiteral("Primo"), autoCheck, minutes);
        second = addPortfolio(QStringLiteral("Secondo"), false, 10);
        // The file name is built from the id, so a first id of 3 selects "3.por".
        SetPortfolio(QStringLiteral("%1.por").arg(first), QStringLiteral("Primo"));
        m.progetto->OpenPortfolio(PortfolioPath());
    }

    // A separate TProgetto opens the new file, so the settings are written without touching
    // m.progetto; the new portfolio's id is returned.
    int addPortfolio(const QString &name, bool autoCheck, int minutes)
    {
        const auto row = m.impostazioni->NewPortfolio(name);
        TProgetto p;
        p.OpenPortfolio(row->NomeFile + QStringLiteral(".por"));
        ImpostazioniRow settings = p.EnsureSettingsRow();
        settings.AutoCheck = autoCheck;
        settings.TempoAutocheck = minutes;
        p.SaveSettings(settings);
        return row->id;
    }

    std::unique_ptr<TPrincipale> window()
    {
        return std::make_unique<TPrincipale>(*m.impostazioni, *m.progetto, *m.archivio, *m.quotazioni, first);
    }
};

// answers the chooser with the given portfolio
std::function<int(QDialog &)> choose(int id)
{
    // Casts the modal to the chooser, selects the given portfolio, accepts it, and returns the
    // dialog's result as DialogScript expects.
    return [id](QDialog &d) {
        auto *c = qobject_cast<TSceltaPortafoglio *>(&d);
        c->selectPortfolio(id);
        c->accept();
        return c->result();
    };
}

QStringList menuLayout(const QMenu *menu)
{
    // Lists each action's object name and "-" for each separator, hidden items included, so a
    // moved or dropped entry changes the list.
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

} // namespace

TEST(TPrincipale, TimerAndStatusFollowTheSettings)
{
    // interval is in milliseconds; 5 minutes gives 300000.
    struct Case { bool autoCheck; int minutes; bool active; int interval; };
    // beyond what a timer can hold the longest period serves, never a wrapped-around short one
    const Case cases[] = {{true, 5, true, 300000},
                          {false, 5, false, 300000},
                          {true, 0, false, 0},
                          {true, 71583, true, std::numeric_limits<int>::max()}};
    // 71583 minutes is 4,294,980,000 ms. That does not fit in 32 bits, and wrapped it would be
    // 12,704 ms. The window must give INT_MAX instead. With 0 minutes the period is 0 and the
    // timer stays off even with AutoCheck set.
    for (const Case &c : cases) {
        Fixture f(c.autoCheck, c.minutes);
        auto w = f.window();
        EXPECT_EQ(w->TDownload()->interval(), c.interval);
        EXPECT_EQ(w->TDownload()->isActive(), c.active) << "a timer without a period never fires";
        // With AutoCheck the status is Str(5), a space and the minutes, so 0 minutes reads "… 0";
        // without it, Str(6).
        EXPECT_EQ(w->statusText(), c.autoCheck ? Str(5) + QStringLiteral(" ") + QString::number(c.minutes) : Str(6));
    }
}

TEST(TPrincipale, TheStatusBarShowsTheQuoteSourceOfThisMachine)
{
    for (const QuoteSource source : {QuoteSource::Simulator, QuoteSource::Chart}) {
        Fixture f;
        // The source is written to the config file before the window is built, so the window reads
        // it when it is constructed.
        WriteQuoteSource(ConfigIniPath(), source);
        auto w = f.window();
        QStringList texts;
        for (const QLabel *label : w->statusBar()->findChildren<QLabel *>())
            texts << label->text();
        const QString expected = Str(259) + QStringLiteral(": ") + Str(source == QuoteSource::Chart ? 261 : 260);
        EXPECT_TRUE(texts.contains(expected)) << texts.join(QLatin1Char('|')).toStdString();
    }
}

TEST(TPrincipale, CommandsCarryTheirTextsShortcutsAndPlaces)
{
    Fixture f;
    auto w = f.window();
    EXPECT_EQ(w->windowTitle(), Str(128) + QStringLiteral(" : Primo"));
    EXPECT_EQ(w->action(QStringLiteral("ApriElencoCompleto"))->text(), Str(21));
    // Texts come from Str and tooltips from StrPlain of the same id.
    EXPECT_EQ(w->action(QStringLiteral("ApriElencoCompleto"))->toolTip(), StrPlain(21));
    EXPECT_EQ(w->action(QStringLiteral("AGestionePortafoglio"))->text(), Str(127));
    EXPECT_EQ(w->action(QStringLiteral("AEsci"))->text(), Str(195));
    EXPECT_EQ(w->action(QStringLiteral("AAcquistare"))->toolTip(), StrPlain(26));

    // every shortcut belongs to one command only, Ctrl+S to the operations report
    QMap<QString, QString> owners;
    // Every QAction child is scanned, menu items included. A second action with the same shortcut
    // text fails the test, and owners ends up mapping each shortcut to its one command.
    for (QAction *a : w->findChildren<QAction *>()) {
        if (a->shortcut().isEmpty())
            continue;
        const QString key = a->shortcut().toString();
        EXPECT_FALSE(owners.contains(key)) << key.toStdString() << " twice";
        owners[key] = a->objectName();
    }
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+S")), QStringLiteral("AStmpOperazioni"));
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+Q")), QStringLiteral("AScaricaQuotazioni"));
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+U")), QStringLiteral("AStampaGrafico"));
    EXPECT_EQ(w->action(QStringLiteral("AImponiSplit"))->shortcut(), QKeySequence());

    const QList<QAction *> menus = w->menuBar()->actions();
    // Exactly four menus, in this order. The first menu's full layout, separators included, is
    // compared entry by entry.
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->text(), Str(34));
    EXPECT_EQ(menuLayout(menus[0]->menu()),
              QString::fromLatin1("ApriElencoCompleto AMostraElencoAzioni - AEsportaMetastock AEsportaCSV - "
                                  "AScaricaPadri AScaricaQuotazioni AScaricaDati AScaricaReal AInviaMail - "
                                  "AApriGrafico AAcquistare AVendere AImponiSplit AGestEcon - AEsci")
                  .split(QLatin1Char(' ')));
    EXPECT_EQ(menuLayout(menus[1]->menu()), (QStringList{QStringLiteral("AImpostazioni"), QStringLiteral("AGestionePortafoglio")}));
    EXPECT_EQ(menuLayout(menus[2]->menu()), (QStringList{QStringLiteral("AStmpOperazioni"), QStringLiteral("AStampaGrafico")}));
    EXPECT_EQ(menuLayout(menus[3]->menu()), (QStringList{QStringLiteral("AInfoProgramma"), QStringLiteral("-"), QStringLiteral("Manuale")}));
    // Every entry after the first is checked, so the separator before the manual must be hidden as
    // well as the manual item.
    for (QAction *a : menus[3]->menu()->actions().mid(1))
        EXPECT_FALSE(a->isVisible()) << "the manual item stays hidden";

    // what is not built yet cannot be run; what is built can
    EXPECT_FALSE(w->action(QStringLiteral("AAcquistare"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("AGestEcon"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("AStmpOperazioni"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("AScaricaQuotazioni"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("AImpostazioni"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("AGestionePortafoglio"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("AEsportaMetastock"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("AStampaGrafico"))->isEnabled());
}

TEST(TPrincipale, SettingsCommandAppliesTheTimerOnOkAndRestoresItOtherwise)
{
    Fixture f(true, 5);
    auto w = f.window();
    DialogScript script;
    script.onModal = [](QDialog &d) {
        auto *s = qobject_cast<TSettaggi *>(&d);
        s->CBAutoCheck()->setChecked(false);
        s->reject();
        return s->result();
    };
    // Cancelling after clearing AutoCheck must leave the timer running.
    w->AImpostazioniExecute();
    EXPECT_TRUE(w->TDownload()->isActive()) << "cancel gives the timer back its state";

    script.onModal = [](QDialog &d) {
        auto *s = qobject_cast<TSettaggi *>(&d);
        s->ETempo()->setText(QStringLiteral("2"));
        s->accept();
        return s->result();
    };
    w->AImpostazioniExecute();
    // Two minutes entered and accepted give a 120000 ms period, and the status text follows.
    EXPECT_EQ(w->TDownload()->interval(), 120000);
    EXPECT_TRUE(w->TDownload()->isActive());
    EXPECT_EQ(w->statusText(), Str(5) + QStringLiteral(" 2"));
    EXPECT_EQ(ReadPreference(QStringLiteral("Lingua")), QStringLiteral("Italiano")) << "OK always writes the language";
}

TEST(TPrincipale, CashWindowRunsWithTheTimerSuspendedAndGivesItBack)
{
    for (const bool autoCheck : { true, false }) {
        Fixture f(autoCheck, 5);
        auto w = f.window();
        DialogScript script;
        bool shownWithTimer = true;
        // Records whether the timer was running while the cash window was shown; returning
        // Rejected ends the dialog without changes.
        script.onModal = [&](QDialog &d) {
            EXPECT_TRUE(qobject_cast<TGestEcon *>(&d));
            shownWithTimer = w->TDownload()->isActive();
            return int(QDialog::Rejected);
        };
        w->action(QStringLiteral("AGestEcon"))->trigger();
        EXPECT_EQ(script.modalTitles, QStringList { Str(189) });
        EXPECT_FALSE(shownWithTimer);
        // Afterwards the timer is back to what AutoCheck says, on or off.
        EXPECT_EQ(w->TDownload()->isActive(), autoCheck);
    }
}

TEST(TPrincipale, WithoutATrayTheTimedReportGoesIntoTheMessageBox)
{
    Fixture f;
    auto w = f.window();
    // The test relies on an environment with no system tray, so the report must come as a message.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    DialogScript script;
    DownloadErrorLog() = Str(50) + QStringLiteral(" Alfa\r");
    // The expected message is Str(46), a blank line, Str(47), a newline, then the log with its
    // "\r" ending written as "\n".
    w->showDownloadBalloon(Str(46), Str(48), 20000);
    const QString report = Str(46) + QStringLiteral("\n\n") + Str(47) + QStringLiteral("\n");
    EXPECT_EQ(script.messages, QStringList{report + Str(50) + QStringLiteral(" Alfa\n")});
    // The log persists between tests, so it is emptied here.
    DownloadErrorLog().clear();
}

TEST(TPrincipale, SwitchingPortfolioChangesCaptionAndKeepsTheTimerState)
{
    Fixture f(true, 5);
    auto w = f.window();
    DialogScript script;
    const int second = f.second;
    script.onModal = choose(second);
    w->AGestionePortafoglioExecute();
    EXPECT_EQ(script.modalTitles, QStringList{StrPlain(127)});
    EXPECT_EQ(PortfolioName(), QStringLiteral("Secondo"));
    EXPECT_EQ(w->windowTitle(), Str(128) + QStringLiteral(" : Secondo"));
    // The period comes from the second portfolio. Its AutoCheck is off, yet the timer stays
    // enabled because it was running before the switch.
    EXPECT_EQ(w->TDownload()->interval(), 600000) << "the new portfolio's period";
    EXPECT_TRUE(w->downloadTimerEnabled()) << "running as before the switch";
    EXPECT_EQ(w->openPortfolioId(), second);
}

TEST(TPrincipale, AFailedSwitchReportsTheErrorAndReopensThePreviousPortfolio)
{
    Fixture f;
    auto w = f.window();
    // The second portfolio's file is overwritten with 1200 bytes ("junk" repeated 300 times), so
    // opening it fails.
    WriteFile(f.root.file(QStringLiteral("Archivio/%1.por").arg(f.second)), QByteArray("junk").repeated(300));
    DialogScript script;
    const int second = f.second;
    script.onModal = choose(second);
    w->AGestionePortafoglioExecute();
    ASSERT_EQ(script.messages.size(), 1);
    // One message starting with Str(242) is expected. The first portfolio stays open, and the
    // caption and id stay with it.
    EXPECT_TRUE(script.messages.first().startsWith(Str(242)));
    EXPECT_TRUE(f.m.progetto->isOpen());
    EXPECT_EQ(PortfolioName(), QStringLiteral("Primo"));
    EXPECT_EQ(w->windowTitle(), Str(128) + QStringLiteral(" : Primo"));
    EXPECT_EQ(w->openPortfolioId(), f.first);
}

TEST(TPrincipale, AListOfPortfoliosThatCannotBeReadIsReportedAndThePortfolioStaysOpen)
{
    Fixture f;
    auto w = f.window();
    {
        // Imp is replaced by a table with only id and Portafoglio, and the file is closed before
        // the window reads it again.
        QSqlDatabase db = OpenDatabaseFile(ImpostazioniPath(), {});
        RunSql(db, QStringLiteral("DROP TABLE Imp"));
        RunSql(db, QStringLiteral("CREATE TABLE Imp (id INTEGER PRIMARY KEY, Portafoglio TEXT)"));
        CloseDatabase(db);
    }
    DialogScript script;
    bool okOffered = true;
    script.onModal = [&](QDialog &d) {
        // The chooser's OK state is read while it is open, then the chooser is dismissed.
        okOffered = qobject_cast<TSceltaPortafoglio *>(&d)->okButton()->isEnabled();
        return int(QDialog::Rejected);
    };
    w->AGestionePortafoglioExecute();
    ASSERT_EQ(script.messages.size(), 1);
    // The single message names the settings file that could not be read.
    EXPECT_TRUE(script.messages.first().contains(ImpostazioniPath()));
    EXPECT_FALSE(okOffered) << "an empty list offers nothing to open";
    EXPECT_TRUE(f.m.progetto->isOpen());
    EXPECT_EQ(w->windowTitle(), Str(128) + QStringLiteral(" : Primo"));
}

TEST(TInfoProgramma, ShowsTheVersionInFourNumbers)
{
    TestRoot root;
    LoadLanguage({});
    TInfoProgramma about;
    EXPECT_EQ(about.windowTitle(), Str(115));
    const QString line = about.versionLine();
    EXPECT_TRUE(line.startsWith(Str(118) + QLatin1Char(' ')));
    const QString version = line.mid(Str(118).size() + 1).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(version.split(QLatin1Char('.')).size(), 4) << version.toStdString();
    // The " - Prerelease" ending appears exactly when IsPreRelease() is true.
    EXPECT_EQ(line.endsWith(QStringLiteral(" - Prerelease")), IsPreRelease());
}

TEST(TrayAnimation, CyclesTheIdleListFromItsThirdImageAndTheBusyListWhileBusy)
{
    TrayAnimation animation(nullptr);
    // Every image of both lists must render at 16×16.
    for (const QIcon &icon : TrayAnimation::idleImages() + TrayAnimation::busyImages())
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    EXPECT_EQ(animation.imageCount(), 7);
    // The idle list has seven images and starts at index 2.
    EXPECT_EQ(animation.imageIndex(), 2);
    animation.setBusy(true);
    EXPECT_EQ(animation.imageCount(), 16);
    // Sixteen steps through sixteen images end where they began, so index 0 afterwards means the
    // busy list started at 0 when setBusy(true) was called.
    for (int i = 0; i < 16; ++i)
        animation.step();
    EXPECT_EQ(animation.imageIndex(), 0) << "wraps round";
    animation.setBusy(false);
    EXPECT_EQ(animation.imageCount(), 7);
}

TEST(TAttesaDoppio, HideButtonMinimisesTheProgramAndTheWindowStaysHidden)
{
    TestRoot root;
    LoadLanguage({});
    QWidget main;
    main.show();
    TAttesaDoppio progress(&main);
    EXPECT_EQ(progress.windowTitle(), Str(40));
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
    // The size is fixed at 302×117; once the layout is activated, every child must fit inside it.
    EXPECT_EQ(progress.size(), QSize(302, 117));
    progress.layout()->activate();
    for (QWidget *child : progress.findChildren<QWidget *>())
        EXPECT_TRUE(progress.rect().contains(child->geometry())) << child->metaObject()->className();
    IProgress &p = progress;
    // A range of 3 stepped twice leaves the bar at 2, and the inner text goes to Label2.
    p.setOuterRange(3);
    p.stepOuter();
    p.stepOuter();
    p.setInnerText(QStringLiteral("2024"));
    EXPECT_EQ(progress.ProgressBar1()->value(), 2);
    EXPECT_EQ(progress.Label2()->text(), QStringLiteral("2024"));
    p.show();
    EXPECT_TRUE(progress.isVisible());
    // The hide button hides the window and minimises its parent, and from then on show() is
    // ignored.
    progress.Button1Click();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(main.isMinimized());
    p.show();
    EXPECT_FALSE(progress.isVisible()) << "does not come back for the rest of the operation";
}

TEST(TPrincipale, AStockWhoseLastDownloadFailedIsMarkedAndItsFeedHealthShownWhileSelected)
{
    TestRoot root;
    root.installDemo();
    DataModules m;
    m.create();
    SetPortfolio(QStringLiteral("1.por"), QStringLiteral("Demo"));
    m.progetto->OpenPortfolio(PortfolioPath());
    TPrincipale main(*m.impostazioni, *m.progetto, *m.archivio, *m.quotazioni, 1);
    main.FillStockTree();
    QList<QTreeWidgetItem *> leaves;
    QStringList captions;
    for (QTreeWidgetItemIterator it(main.tree()); *it; ++it) {
        if (TLAzioni::stockIdOf(*it) > 0) {
            leaves << *it;
            captions << TLAzioni::captionOf(*it);
        }
    }
    ASSERT_GE(leaves.size(), 2);
    const auto country = [&](int i) { return TLAzioni::countryOf(leaves.at(i)); };
    const auto id = [&](int i) { return TLAzioni::stockIdOf(leaves.at(i)); };
    const QDateTime now = QDateTime::currentDateTime();
    FeedHealth health;
    // The first stock's history succeeded a minute before its failure, so its latest event is a
    // failure. The second stock's quote failure is followed by a success, so only the first stock
    // should be marked.
    health.recordHistory(country(0), id(0), now.addSecs(-60));
    health.recordFailure(country(0), id(0), Str(257), now, Feed::History);
    health.recordFailure(country(1), id(1), Str(257), now.addSecs(-60), Feed::Quote);
    health.recordQuote(country(1), id(1), now);
    // Saved so the window, which is never handed this object, reads the records when it rebuilds
    // the tree.
    ASSERT_TRUE(health.save());

    // Refills the tree and the leaves list. The checks below rely on the leaves coming back in the
    // same order.
    const auto rebuilt = [&] {
        main.FillStockTree();
        leaves.clear();
        QStringList out;
        for (QTreeWidgetItemIterator it(main.tree()); *it; ++it) {
            if (TLAzioni::stockIdOf(*it) > 0) {
                leaves << *it;
                out << TLAzioni::captionOf(*it);
            }
        }
        return out;
    };
    EXPECT_EQ(rebuilt(), captions) << "captions stay as they were";
    for (int i = 0; i < leaves.size(); ++i)
        EXPECT_EQ(leaves.at(i)->icon(0).isNull(), i != 0) << captions.at(i).toStdString();

    const auto *status = main.statusBar()->findChild<QLabel *>(QStringLiteral("feedHealth"));
    ASSERT_TRUE(status);
    // at the design width the failing stock's line shows whole, its failure in the tooltip
    main.resize(1036, 600);
    // At 1036 pixels wide the failing stock's short line must fit the label without being cut.
    main.show();
    main.tree()->setCurrentItem(leaves.at(0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->text().contains(Str(265)));
    EXPECT_TRUE(status->text().contains(QLocale::system().toString(now, QLocale::ShortFormat)));
    EXPECT_LE(status->sizeHint().width(), status->width()) << status->text().toStdString();
    EXPECT_EQ(status->toolTip(), FeedHealthText(health.row(country(0), id(0))));
    EXPECT_TRUE(status->toolTip().contains(Str(257))) << "the failure's own text";
    main.tree()->setCurrentItem(leaves.at(1));
    EXPECT_EQ(status->text(), FeedHealthShortText(health.row(country(1), id(1))));
    EXPECT_EQ(status->toolTip(), FeedHealthText(health.row(country(1), id(1))));
    // a node that is no stock has no feed of its own
    main.tree()->setCurrentItem(main.tree()->topLevelItem(0));
    EXPECT_EQ(status->text(), QString());
    EXPECT_EQ(status->toolTip(), QString());

    // a later success takes the mark away
    health.recordHistory(country(0), id(0), now.addSecs(1));
    ASSERT_TRUE(health.save());
    rebuilt();
    EXPECT_TRUE(leaves.at(0)->icon(0).isNull());
}
