#include "DMArchivio.h"
#include "DMImpostazioni.h"
#include "DMProgetto.h"
#include "FAcquisti.h"
#include "FAggiungiFondi.h"
#include "FAttesaDoppio.h"
#include "FDettagliAzioni.h"
#include "FElencoAzioni.h"
#include "FGestEcon.h"
#include "FGraficoAndamentoAzioni.h"
#include "FGraficoStorico.h"
#include "FInfoProgramma.h"
#include "FImpostaSplit.h"
#include "FModificaValori.h"
#include "FNewQuotazione.h"
#include "FPortafoglio.h"
#include "FPrincipale.h"
#include "FQuoteView.h"
#include "FScegliAzioni.h"
#include "FSceltaNazioni.h"
#include "FSceltaPortafoglio.h"
#include "FSettaggi.h"
#include "FVendite.h"
#include "OperationsReport.h"
#include "StmpOperazioni.h"
#include "ProgramData.h"
#include "Startup.h"
#include "TLAzioni.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// The controls of a window that a screen reader must be able to name: whatever takes the focus
// or can be pressed, and is shown.
QList<QWidget *> controls(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        if (w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(w))
            out << w;
    }
    return out;
}

// a part of another control, read out as that control: the text field of a date picker or a
// drop-down list, the tab bar of a tab widget, the viewport of a view
bool partOfAControl(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (!parent)
        return false;
    if (qobject_cast<QTabBar *>(w) && qobject_cast<QTabWidget *>(parent))
        return true;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent); area && area->viewport() == w)
        return true;
    return qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent);
}

QString accessibleName(QWidget *w)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

QString describe(QWidget *w, const QString &name)
{
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                              w->objectName(), name);
}

// What a screen reader would get wrong in a window: a control without a name, a name with
// mark-up, padding or a colour's code in place of words, two controls of one name, and a label
// that shows a value but is named without it.
QStringList nameProblems(QWidget *window)
{
    QStringList out;
    QHash<QString, QWidget *> seen;
    for (QWidget *w : controls(window)) {
        const QString name = accessibleName(w);
        if (name.trimmed().isEmpty() || name.contains(QLatin1Char('<')) || name != name.trimmed()
            || name.startsWith(QLatin1Char('#')))
            out << describe(w, name);
        // a drop-down list is read out by its current item, its caption coming with it
        if (qobject_cast<QComboBox *>(w) || partOfAControl(w))
            continue;
        if (QWidget *other = seen.value(name))
            out << describe(w, name) + QStringLiteral(" also ") + describe(other, name);
        else
            seen.insert(name, w);
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->window() != window || label->text().isEmpty())
            continue;
        const QString name = accessibleName(label);
        if (!label->accessibleName().isEmpty() && !name.contains(label->text()))
            out << describe(label, name) + QStringLiteral(" hides ") + label->text();
    }
    return out;
}

QStringList unnamedControls(QWidget *window)
{
    return nameProblems(window);
}

// The Demo portfolio, open.
struct DemoRoot
{
    TestRoot root;
    DataModules m;
    DemoRoot()
    {
        root.installDemo();
        m.create();
        SetPortfolio(QStringLiteral("1.por"), QStringLiteral("Demo"));
        m.progetto->OpenPortfolio(PortfolioPath());
    }
};

} // namespace

TEST(Accessibility, EveryControlOfTheMainWindowAndTheDialogsHasAPlainName)
{
    DemoRoot demo;
    DataModules &m = demo.m;
    LoadLanguage(QStringLiteral("Italiano"));

    TPrincipale main(*m.impostazioni, *m.progetto, *m.archivio, *m.quotazioni, 1);
    main.FillStockTree();
    main.show();
    main.tree()->setCurrentItem(main.tree()->findItems(QStringLiteral("ENEL"), Qt::MatchContains | Qt::MatchRecursive).first());
    EXPECT_TRUE(unnamedControls(&main).isEmpty()) << unnamedControls(&main).join(QLatin1Char('\n')).toStdString();

    NullProgress quiet;
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<TSettaggi>(*m.progetto));
    dialogs.push_back(std::make_unique<TSceltaPortafoglio>(*m.impostazioni, 1));
    dialogs.push_back(std::make_unique<TPortafoglio>());
    dialogs.push_back(std::make_unique<TElencoAzioni>(*m.archivio));
    dialogs.push_back(std::make_unique<TDettagliAzioni>(*m.archivio, QStringLiteral("Italia"), QString()));
    dialogs.push_back(std::make_unique<TSceltaNazioni>());
    dialogs.push_back(std::make_unique<TScegliAzioni>(QStringList{QStringLiteral("Italia")}, *m.archivio,
                                                      m.progetto->Portafoglio(), quiet));
    dialogs.push_back(std::make_unique<TInfoProgramma>());
    dialogs.push_back(std::make_unique<TNewQuotazione>([](const QDate &) { return false; }));
    dialogs.push_back(std::make_unique<TModificaValori>(QuoteRow{}));
    dialogs.push_back(std::make_unique<TImpostaSplit>(*m.quotazioni));
    dialogs.push_back(std::make_unique<TAttesaDoppio>(&main));
    dialogs.push_back(std::make_unique<TGestEcon>(*m.progetto, *m.archivio));
    dialogs.push_back(std::make_unique<TAggiungiFondi>());
    dialogs.push_back(std::make_unique<TSOperazioni>(ReadOperationsReport(*m.progetto)));
    dialogs.push_back(std::make_unique<TAcquisti>(ImpostazioniRow::Defaults(), *m.quotazioni));
    PortafoglioRow held;
    held.Acquistate = true;
    held.Quantita = 10;
    dialogs.push_back(std::make_unique<TVendite>(held, *m.quotazioni));
    dialogs.push_back(std::make_unique<TGraficoStorico>(*m.progetto, std::function<void()>()));
    dialogs.push_back(std::make_unique<TGraficoAndamentoAzioni>(*m.progetto));
    for (const auto &dialog : dialogs) {
        dialog->show();
        const QStringList unnamed = unnamedControls(dialog.get());
        EXPECT_TRUE(unnamed.isEmpty()) << dialog->metaObject()->className() << ":\n"
                                          << unnamed.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Accessibility, TabReachesEveryControlOfTheMainWindowAndLeavesTheGrid)
{
    DemoRoot demo;
    DataModules &m = demo.m;
    PortafoglioRow held = m.progetto->Portafoglio().first();
    held.Acquistate = true;
    m.progetto->UpdatePortafoglio(held);
    TPrincipale main(*m.impostazioni, *m.progetto, *m.archivio, *m.quotazioni, 1);
    main.FillStockTree();
    main.show();
    QApplication::setActiveWindow(&main);
    QTreeWidgetItem *stock = nullptr;
    for (QTreeWidgetItemIterator it(main.tree()); *it; ++it) {
        if (TLAzioni::stockIdOf(*it) == held.id_Azione && TLAzioni::countryOf(*it).compare(held.Nazione, Qt::CaseInsensitive) == 0)
            stock = *it;
    }
    ASSERT_TRUE(stock);
    main.tree()->setCurrentItem(stock);
    TQuoteView *view = main.quoteView();

    // walk the focus chain from the tree with Tab until it comes back
    QList<QWidget *> reached;
    main.tree()->setFocus();
    for (int i = 0; i < 60; ++i) {
        QWidget *next = QApplication::focusWidget();
        if (!next || (i > 0 && next == main.tree()))
            break;
        reached << next;
        QTest::keyClick(next, Qt::Key_Tab);
    }
    const QList<QWidget *> expected = {main.tree(), view->findChild<QTabBar *>(QStringLiteral("TCMain")),
                                       view->grid(), view->DBMaxPerd(), view->DBMaxGua(), view->DBStop(),
                                       view->DBEdit1(), view->DBEdit2()};
    for (QWidget *w : expected)
        EXPECT_TRUE(reached.contains(w)) << w->metaObject()->className() << " " << w->objectName().toStdString();
    // in the order a user reads them: tree, tabs, grid, then the holding panel's edits
    for (int i = 1; i < expected.size(); ++i)
        EXPECT_LT(reached.indexOf(expected[i - 1]), reached.indexOf(expected[i])) << i;
}
