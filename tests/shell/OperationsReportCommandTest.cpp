/*
 * Checks that the operations report command pauses the timed download while its preview is open
 * and leaves the view as it was. With auto-check on, the download timer is already running when
 * the window is built. The preview is examined from inside DialogScript's onModal hook, because
 * the command waits until that hook returns. Afterwards the test checks that the timer runs again
 * and that the tree selection, the quote view's holding and the portfolio row count have not
 * changed.
 */
#include "DialogScript.h"
#include "FPrincipale.h"
#include "FQuoteView.h"
#include "ProgramData.h"
#include "Startup.h"
#include "StmpOperazioni.h"
#include "TLAzioni.h"
#include "TestRoot.h"

#include <QAction>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

TEST(TPrincipale, OperationsReportSuspendsTheTimerAndLeavesTheHoldingWhereItWas)
{
    TestRoot root;
    root.installDemo();
    DataModules m;
    m.create();
    SetPortfolio(QStringLiteral("1.por"), QStringLiteral("Demo"));
    m.progetto->OpenPortfolio(PortfolioPath());
    ImpostazioniRow settings = m.progetto->EnsureSettingsRow();
    // Auto-check with a nonzero interval is what makes TDownload active once the window exists, so
    // the later checks that it pauses and restarts have a running timer to observe.
    settings.AutoCheck = true;
    settings.TempoAutocheck = 5;
    m.progetto->SaveSettings(settings);
    // the Demo holds APPLE (its one open operation) beside stocks it only follows
    const QList<PortafoglioRow> rows = m.progetto->Portafoglio();
    const auto held = std::find_if(
        rows.cbegin(), rows.cend(), [](const PortafoglioRow &r) { return r.Acquistate; });
    ASSERT_NE(held, rows.cend());

    TPrincipale main(*m.impostazioni, *m.progetto, *m.archivio, *m.quotazioni, 1);
    main.FillStockTree();
    main.show();
    QTreeWidgetItem *stock = nullptr;
    // The whole tree is walked, and the stock is matched by id and by country compared without
    // case, because the tree's country captions can differ in case from the portfolio row.
    for (QTreeWidgetItemIterator it(main.tree()); *it; ++it) {
        if (TLAzioni::stockIdOf(*it) == held->id_Azione
            && TLAzioni::countryOf(*it).compare(held->Nazione, Qt::CaseInsensitive) == 0)
            stock = *it;
    }
    ASSERT_TRUE(stock);
    main.tree()->setCurrentItem(stock);
    ASSERT_TRUE(main.quoteView()->holding());
    ASSERT_EQ(main.quoteView()->holding()->id, held->id);
    ASSERT_TRUE(main.TDownload()->isActive());

    QAction *report = main.action(QStringLiteral("AStmpOperazioni"));
    ASSERT_TRUE(report->isEnabled());
    DialogScript script;
    bool shown = false;
    script.onModal = [&](QDialog &d) {
        auto *preview = qobject_cast<TSOperazioni *>(&d);
        EXPECT_TRUE(preview);
        if (!preview)
            return int(QDialog::Rejected);
        shown = true;
        EXPECT_FALSE(main.TDownload()->isActive()) << "no timed download under the preview";
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
        const QList<ReportBand> &bands = preview->report().bands;
        EXPECT_EQ(bands.size(), m.progetto->Operazioni().size());
        EXPECT_EQ(bands.value(0).NomeAzione, QStringLiteral("APPLE"));
        EXPECT_EQ(bands.value(0).DataVendita, QStringLiteral("__/__/____")) << "still held";
        return int(QDialog::Rejected);
    };
    report->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join(QLatin1Char('\n')).toStdString();
    // The timer must be running again after the preview closes, and the selection and holding must
    // be the ones in place before the command ran.
    EXPECT_TRUE(main.TDownload()->isActive()) << "the timer runs again";
    EXPECT_EQ(main.tree()->currentItem(), stock);
    ASSERT_TRUE(main.quoteView()->holding());
    EXPECT_EQ(main.quoteView()->holding()->id, held->id);
    EXPECT_EQ(m.progetto->Portafoglio().size(), rows.size());
}
