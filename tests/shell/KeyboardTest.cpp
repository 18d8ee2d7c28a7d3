/*
 * Drives the Demo portfolio's main window with keys, the way a person would, using Qt Test under
 * GoogleTest. DemoWindow builds the shared setup: the Demo installed, the data modules created, a
 * language loaded, the portfolio opened, and a shown, active TPrincipale. Each test checks one
 * keyboard rule. Menu commands carry mnemonics that do not clash. Alt plus a mnemonic, or F10,
 * opens a menu. Window shortcuts fire even when an edit or the grid has focus. Escape hides each
 * dialog and chart window.
 */
#include "DialogScript.h"
#include "FAggiungiFondi.h"
#include "FDettagliAzioni.h"
#include "FElencoAzioni.h"
#include "FGestEcon.h"
#include "FGrafici.h"
#include "FGraficoAndamentoAzioni.h"
#include "FGraficoStorico.h"
#include "FInfoProgramma.h"
#include "FModificaValori.h"
#include "FNewQuotazione.h"
#include "FPortafoglio.h"
#include "FPrincipale.h"
#include "FQuoteView.h"
#include "FSceltaNazioni.h"
#include "FSceltaPortafoglio.h"
#include "FSettaggi.h"
#include "ProgramData.h"
#include "Startup.h"
#include "TLAzioni.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The Demo portfolio, open, in its window, shown and active so that keys reach it as a
// person's would.
struct DemoWindow
{
    TestRoot root;
    DataModules m;
    // Declared after root and m, so it is built after them and destroyed before them, while the
    // data modules it holds references to still exist.
    std::unique_ptr<TPrincipale> window;

    explicit DemoWindow(const QString &language = QStringLiteral("Italiano"))
    {
        root.installDemo();
        m.create();
        // The language is loaded before the window is built, so the window's captions and
        // mnemonics come in that language; the first test builds one window per language for this
        // reason.
        LoadLanguage(language);
        SetPortfolio(QStringLiteral("1.por"), QStringLiteral("Demo"));
        m.progetto->OpenPortfolio(PortfolioPath());
        window = std::make_unique<TPrincipale>(*m.impostazioni, *m.progetto, *m.archivio,
                                               *m.quotazioni, 1);
        window->FillStockTree();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

// Takes the character after the first '&' and upper-cases it, so "&File" and "&file" both give
// 'F'. A caption with no '&', or with '&' as its last character, gives a null QChar, which the
// tests count as having no mnemonic.
QChar mnemonicOf(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
}

} // namespace

TEST(Keyboard, EveryCommandSitsOnAMenuAndEveryMenuAndItemHasItsOwnMnemonic)
{
    for (const QString &language : {QStringLiteral("Italiano"), QStringLiteral("English")}) {
        DemoWindow d(language);
        const std::string lang = language.toStdString();
        QSet<QString> onMenus;
        QSet<QChar> titles;
        // Title mnemonics must differ across the whole bar. The items set below is rebuilt for
        // each menu, so items in different menus may share a letter, but two items in the same
        // menu may not.
        for (QAction *title : d.window->menuBar()->actions()) {
            const QChar key = mnemonicOf(title->text());
            EXPECT_FALSE(key.isNull()) << lang << " " << title->text().toStdString();
            EXPECT_FALSE(titles.contains(key)) << lang << " " << title->text().toStdString();
            titles << key;
            QSet<QChar> items;
            for (QAction *item : title->menu()->actions()) {
                // Separators and hidden items need no mnemonic and are not counted as being on a
                // menu.
                if (item->isSeparator() || !item->isVisible())
                    continue;
                onMenus << item->objectName();
                const QChar itemKey = mnemonicOf(item->text());
                EXPECT_FALSE(itemKey.isNull()) << lang << " " << item->text().toStdString();
                EXPECT_FALSE(items.contains(itemKey)) << lang << " " << item->text().toStdString();
                items << itemKey;
            }
        }
        // Only actions added to the window itself are checked here. One with an empty object name
        // is exempt from the menu rule but not from the tooltip rule.
        for (QAction *a : d.window->actions()) {
            if (!a->objectName().isEmpty()) {
                EXPECT_TRUE(onMenus.contains(a->objectName())) << lang << " "
                                                               << a->objectName().toStdString();
            }
            // a tooltip shows the caption as written, without the mnemonic's mark
            EXPECT_FALSE(a->toolTip().contains(QLatin1Char('&'))) << a->toolTip().toStdString();
        }
    }
}

TEST(Keyboard, AltWithAMenuMnemonicAndF10OpenTheMenus)
{
    DemoWindow d;
    const QList<QAction *> titles = d.window->menuBar()->actions();
    for (QAction *title : titles) {
        // toLatin1 gives keyClick a plain char. The key goes to the stock tree, so the Alt
        // shortcuts are tested from a focused child rather than from the bare window.
        QTest::keyClick(d.window->tree(), mnemonicOf(title->text()).toLatin1(), Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), title->menu()) << title->text().toStdString();
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        // A second Escape is sent only while a popup is still active, so the next title starts
        // with no menu open.
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    }
    QTest::keyClick(d.window->tree(), Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), titles.first()->menu());
    if (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
}

TEST(Keyboard, WindowKeysRunTheirCommandsFromAHoldingPanelEditAndTheGrid)
{
    DemoWindow d;
    TQuoteView *view = d.window->quoteView();
    // APPLE, the Demo's held stock, is selected at the first start: its thresholds are editable
    ASSERT_TRUE(view->DBMaxPerd()->isEnabled());
    DialogScript script;
    struct Case
    {
        const char *command;
        QKeySequence key;
    };
    // keys an edit keeps for itself unless told otherwise: end of line, cut to the end, undo
    // the line; and the stock list's new key, which no edit or grid takes
    const Case cases[] = {{"AGestEcon", QKeySequence(Qt::CTRL | Qt::Key_E)},
                          {"AEsportaCSV", QKeySequence(Qt::CTRL | Qt::Key_K)},
                          {"AStampaGrafico", QKeySequence(Qt::CTRL | Qt::Key_U)},
                          {"AMostraElencoAzioni", QKeySequence(Qt::CTRL | Qt::Key_L)},
                          {"AImpostazioni", QKeySequence(Qt::CTRL | Qt::Key_I)}};
    // Each of the five keys is tried from three focus holders, the quote view's two edits and its
    // grid, for fifteen presses in all.
    for (QWidget *focus : std::initializer_list<QWidget *>{view->DBMaxPerd(), view->DBEdit2(),
                                                           view->grid()}) {
        for (const Case &c : cases) {
            QAction *action = d.window->action(QString::fromLatin1(c.command));
            // The shortcut is asserted first, so a changed binding fails here instead of looking
            // like a key the focus holder swallowed.
            ASSERT_EQ(action->shortcut(), c.key) << c.command;
            QSignalSpy ran(action, &QAction::triggered);
            focus->setFocus();
            // The sequence's first combination is split back into key and modifiers; Ctrl+E gives
            // Qt::Key_E with Qt::ControlModifier.
            const auto combo = c.key[0];
            QTest::keyClick(focus, combo.key(), combo.keyboardModifiers());
            // Exactly one trigger is expected; zero means the focused widget kept the key for
            // itself.
            EXPECT_EQ(ran.size(), 1) << c.command << " from " << focus->metaObject()->className();
        }
    }
    // select-all stays with the edits and the grid
    EXPECT_EQ(d.window->action(QStringLiteral("AMostraElencoAzioni"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_L));
    // All QAction children are searched, not only the window's own actions, so no action anywhere
    // may take the platform's select-all sequence.
    for (QAction *a : d.window->findChildren<QAction *>())
        EXPECT_NE(a->shortcut(), QKeySequence(QKeySequence::SelectAll)) << a->objectName().toStdString();
}

TEST(Keyboard, EscapeClosesEveryDialogAndTheChartWindows)
{
    DemoWindow d;
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<TSettaggi>(*d.m.progetto));
    windows.push_back(std::make_unique<TSceltaPortafoglio>(*d.m.impostazioni, 1));
    windows.push_back(std::make_unique<TPortafoglio>());
    windows.push_back(std::make_unique<TElencoAzioni>(*d.m.archivio));
    windows.push_back(
        std::make_unique<TDettagliAzioni>(*d.m.archivio, QStringLiteral("Italia"), QString()));
    windows.push_back(std::make_unique<TSceltaNazioni>());
    windows.push_back(std::make_unique<TInfoProgramma>());
    windows.push_back(std::make_unique<TNewQuotazione>([](const QDate &) { return false; }));
    windows.push_back(std::make_unique<TModificaValori>(QuoteRow{}));
    windows.push_back(std::make_unique<TGestEcon>(*d.m.progetto, *d.m.archivio));
    windows.push_back(std::make_unique<TAggiungiFondi>());
    windows.push_back(
        std::make_unique<TGraficoStorico>(*d.m.progetto, std::function<void()>()));
    windows.push_back(std::make_unique<TGraficoAndamentoAzioni>(*d.m.progetto));
    auto analysis = std::make_unique<TGrafici>(ImpostazioniRow::Defaults());
    // The unique_ptr owns this window. If delete-on-close stayed on, Escape would free it, and the
    // vector would delete it a second time at the end of the test.
    analysis->setAttribute(Qt::WA_DeleteOnClose, false);
    windows.push_back(std::move(analysis));
    for (const auto &w : windows) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get())) << w->metaObject()->className();
        QWidget *focus = QApplication::focusWidget();
        // Escape goes where a real key press would: to the focus widget if it lies in this window,
        // otherwise to the window itself.
        QTest::keyClick(focus && focus->window() == w.get() ? focus : w.get(), Qt::Key_Escape);
        // Either closing or rejecting the window passes, as long as it ends up hidden.
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    }
}
