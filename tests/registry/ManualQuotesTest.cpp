#include "ManualQuotes.h"
#include "ChartScaling.h"
#include "DMArchivio.h"
#include "DMQuotazioni.h"
#include "DialogScript.h"
#include "FImpostaSplit.h"
#include "FModificaValori.h"
#include "FNewQuotazione.h"
#include "FakeMainWindow.h"
#include "QuoteCommands.h"
#include "QuoteEditState.h"
#include "SplitListModel.h"
#include "SqlUtil.h"
#include "TestRoot.h"
#include "ULinguaggi.h"
#include "UMerge.h"

#include <QCheckBox>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <limits>

#include <gtest/gtest.h>

namespace {

// ENI (Italia 14) with one downloaded row in 1990, far outside any period the view loads.
struct QuoteFile : ::testing::Test
{
    TestRoot root;
    TQuotazioni quotes;
    FakeMainWindow main;
    DialogScript script;

    void SetUp() override
    {
        LoadLanguage(QStringLiteral("English"));
        const QString path = root.file(QStringLiteral("Quotazioni/Italia/14.tvr"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        quotes.OpenQuoteFile(path);
        MergeHistory(quotes, 14, QStringLiteral("Italia"),
            { QStringLiteral("1990-03-01,2,3,1,2.5,700,2.5") });
    }

    // answers the add dialog with the five texts and the day, pressing OK
    void answerAdd(const QStringList &texts, const QDate &day)
    {
        script.onModal = [texts, day](QDialog &d) {
            auto &dialog = dynamic_cast<TNewQuotazione &>(d);
            for (int i = 0; i < 5; ++i)
                dialog.edit(i)->setText(texts[i]);
            dialog.date()->setDate(day);
            dialog.BitBtn1Click();
            return dialog.result();
        };
    }
};

QStringList local(const QList<double> &values)
{
    QStringList out;
    for (double v : values)
        out << UserNumberText(v); // as the program writes a number into a field
    return out;
}

} // namespace

TEST(CheckNewQuote, ReadsTheUsersFormatAndRunsTheChecksInTheirOrder)
{
    LoadLanguage(QStringLiteral("English"));
    const QLocale italian(QLocale::Italian);
    const QDate today(2026, 12, 12);
    const QDate stored(1990, 3, 1);
    const auto dayStored = [&](const QDate &day) { return day == stored; };
    const QStringList good = { QStringLiteral("12,5"), QStringLiteral("12"), QStringLiteral("12,1"),
        QStringLiteral("12,4"), QStringLiteral("1000") };

    const NewQuoteChecks ok = CheckNewQuote(good, today.addDays(-1), today, dayStored, italian);
    EXPECT_TRUE(ok.messages.isEmpty()) << ok.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(ok.row);
    EXPECT_EQ(ok.row->Massimo, 12.5);
    EXPECT_EQ(ok.row->Minimo, 12);
    EXPECT_EQ(ok.row->Apertura, 12.1);
    EXPECT_EQ(ok.row->Chiusura, 12.4);
    EXPECT_EQ(ok.row->Volume, 1000);
    EXPECT_TRUE(ok.row->Imposto);
    EXPECT_FALSE(ok.row->Ora.isValid());
    EXPECT_EQ(ok.row->Split, 0);

    struct Case
    {
        QList<std::pair<int, const char *>> edits; // field, text
        QDate day;
        QStringList messages;
        int badField;
    };
    const QString invalid = Str(236);
    const Case cases[] = {
        { { { 0, "12.5" } }, today, { invalid + Str(8) }, 0 },
        { { { 1, "" } }, today, { invalid + Str(9) }, 1 },
        { { { 3, "12,4x" } }, today, { invalid + Str(11) }, 3 },
        // only the first unreadable edit is named; the later checks still run
        { { { 4, "mille" }, { 2, "abc" } }, today.addDays(1), { invalid + Str(10), Str(237) }, 2 },
        { {}, today.addDays(1), { Str(237) }, -1 },
        { {}, stored, { Str(235) }, -1 },
        // a thousands separator is never written into a field: one typed is a mistake
        { { { 4, "1.000.000,5" } }, today.addDays(1), { invalid + Str(12), Str(237) }, 4 },
        // values that read as numbers but make no quote: the first such field is named
        { { { 0, "11,9" } }, today, { Str(270) }, 0 },
        { { { 4, "-1" } }, today, { invalid + Str(12) }, 4 },
        { { { 2, "0" } }, today, { invalid + Str(10) }, 2 },
        { { { 3, "-12,4" }, { 4, "-1" } }, today.addDays(1), { invalid + Str(11), Str(237) }, 3 },
        { { { 0, "0" }, { 1, "0" }, { 2, "0" }, { 3, "0" }, { 4, "0" } }, today, { invalid + Str(8) },
            0 },
    };
    for (const Case &c : cases) {
        QStringList texts = good;
        for (const auto &[field, text] : c.edits)
            texts[field] = QString::fromUtf8(text);
        const NewQuoteChecks checks = CheckNewQuote(texts, c.day, today, dayStored, italian);
        EXPECT_EQ(checks.messages, c.messages) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(checks.badField, c.badField) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(checks.row);
    }

    // a day without trades, and a day that traded at one price
    QStringList quiet = good;
    quiet[0] = quiet[1] = quiet[2] = quiet[3] = QStringLiteral("12");
    quiet[4] = QStringLiteral("0");
    EXPECT_TRUE(CheckNewQuote(quiet, today, today, dayStored, italian).row);
}

TEST_F(QuoteFile, AnAddedDayIsAFixedRowThatAHistoryDownloadLeavesAlone)
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    answerAdd(local({ 12.5, 12, 12.1, 12.4, 1000 }), yesterday);
    main.timer = true;
    bool timerDuringDialog = true;
    const auto answer = script.onModal;
    script.onModal = [&](QDialog &d) {
        timerDuringDialog = main.timer;
        return answer(d);
    };
    BBAggiungiClick(nullptr, main, quotes, 14, QStringLiteral("Italia"));
    EXPECT_FALSE(timerDuringDialog);
    EXPECT_TRUE(main.timer) << "given back";
    EXPECT_TRUE(script.messages.isEmpty());

    auto row = quotes.QuoteOn(yesterday);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Massimo, 12.5);
    EXPECT_EQ(row->Minimo, 12);
    EXPECT_EQ(row->Apertura, 12.1);
    EXPECT_EQ(row->Chiusura, 12.4);
    EXPECT_EQ(row->Volume, 1000);
    EXPECT_TRUE(row->Imposto);
    EXPECT_EQ(row->id_azione, 14);
    EXPECT_EQ(row->Nazione, QStringLiteral("Italia"));
    EXPECT_FALSE(row->Ora.isValid());

    MergeHistory(quotes, 14, QStringLiteral("Italia"),
        { yesterday.toString(Qt::ISODate) + QStringLiteral(",20,21,19,20.5,5000,20.5") });
    row = quotes.QuoteOn(yesterday);
    EXPECT_EQ(row->Chiusura, 12.4);
    EXPECT_EQ(row->Volume, 1000);
}

TEST_F(QuoteFile, AnAddThatFailsAChecksStoresNothingAndKeepsTheDialogOpen)
{
    struct Case
    {
        QStringList texts;
        QDate day;
        QString message;
    };
    const QStringList good = local({ 12.5, 12, 12.1, 12.4, 1000 });
    QStringList empty = good;
    empty[1].clear();
    QStringList highBelowLow = good;
    highBelowLow[0] = QLocale().toString(11.5);
    QStringList negativeVolume = good;
    negativeVolume[4] = QStringLiteral("-1000");
    const Case cases[] = {
        { empty, QDate::currentDate(), Str(236) + Str(9) },
        { highBelowLow, QDate::currentDate(), Str(270) },
        { negativeVolume, QDate::currentDate(), Str(236) + Str(12) },
        { good, QDate::currentDate().addDays(1), Str(237) },
        // a day stored outside the loaded period: the whole file is searched
        { good, QDate(1990, 3, 1), Str(235) },
    };
    for (const Case &c : cases) {
        script.messages.clear();
        answerAdd(c.texts, c.day);
        BBAggiungiClick(nullptr, main, quotes, 14, QStringLiteral("Italia"));
        EXPECT_EQ(script.messages, QStringList { c.message });
        EXPECT_EQ(quotes.Valute().size(), 1) << c.message.toStdString();
        EXPECT_EQ(quotes.QuoteOn(QDate(1990, 3, 1))->Chiusura, 2.5);
    }
}

TEST_F(QuoteFile, DeleteAsksAndRemovesTheRowOnlyOnYesAndOnlyFromItsOwnFile)
{
    const QuoteRow row = quotes.Valute().first();
    script.answer = QMessageBox::No;
    BBCancellaClick(nullptr, main, quotes, row);
    EXPECT_EQ(script.messages, QStringList { Str(233) });
    EXPECT_EQ(quotes.Valute().size(), 1);

    // a timed download that moved the quote store to another stock meanwhile
    const QString other = root.file(QStringLiteral("Quotazioni/Italia/15.tvr"));
    script.answer = QMessageBox::Yes;
    bool timerDuringQuestion = true;
    dialogHooks().runMessage = [&](QMessageBox &box) {
        timerDuringQuestion = main.timer;
        EXPECT_EQ(box.defaultButton(), static_cast<QAbstractButton *>(box.button(QMessageBox::No)));
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        quotes.OpenQuoteFile(other);
        MergeHistory(quotes, 15, QStringLiteral("Italia"),
            { QStringLiteral("1990-03-01,2,3,1,2.5,700,2.5") });
        return QMessageBox::Yes;
    };
    BBCancellaClick(nullptr, main, quotes, row);
    EXPECT_FALSE(timerDuringQuestion);
    EXPECT_EQ(quotes.Valute().size(), 1) << "another stock's row stays";

    quotes.OpenQuoteFile(root.file(QStringLiteral("Quotazioni/Italia/14.tvr")));
    script.answer = QMessageBox::Yes;
    dialogHooks().runMessage = [](QMessageBox &) { return QMessageBox::Yes; };
    BBCancellaClick(nullptr, main, quotes, row);
    EXPECT_TRUE(quotes.Valute().isEmpty());
}

TEST(QuoteEditState, TypingFixesTheRowAndReleasingARowThatWasFixedAsksForTheWholeHistory)
{
    enum Step { Type, Tick, Untick };
    struct Case
    {
        bool fixedAtOpen;
        QList<Step> steps;
        bool imposto;
        bool releases;
    };
    const Case cases[] = {
        {false, {}, false, false},
        {true, {}, true, false},
        {true, {Untick}, false, true},
        {false, {Type}, true, false},
        {false, {Type, Untick}, false, true},
        {false, {Tick, Untick}, false, true},
        {true, {Untick, Tick}, true, false},
    };
    for (const Case &c : cases) {
        QuoteRow row;
        row.Chiusura = 2.5;
        row.Imposto = c.fixedAtOpen;
        QuoteEditState state(row);
        for (Step s : c.steps) {
            if (s == Type)
                EXPECT_TRUE(state.type(3, QStringLiteral("3,75"), QLocale(QLocale::Italian)));
            else
                state.setImposto(s == Tick);
        }
        EXPECT_EQ(state.row().Imposto, c.imposto) << c.fixedAtOpen << " " << c.steps.size();
        EXPECT_EQ(state.releasesFixedRow(), c.releases) << c.fixedAtOpen << " " << c.steps.size();
    }
    QuoteEditState state(QuoteRow{});
    EXPECT_FALSE(state.type(0, QStringLiteral("12.5"), QLocale(QLocale::Italian)));
    EXPECT_EQ(state.row().Massimo, 0) << "a text that is no number changes no value";
    EXPECT_TRUE(state.type(3, QStringLiteral("3,75"), QLocale(QLocale::Italian)));
    EXPECT_EQ(state.row().Chiusura, 3.75);
}

TEST_F(QuoteFile, TheEditDialogStoresTheRowAndReleasingAFixedRowEmptiesUltimoStorico)
{
    TArchivio archivio;
    archivio.BindCountry(QStringLiteral("Italia"));
    const QDate stamp(2026, 12, 1);
    enum class Do { ReleaseFixed, TypeClose, TypeThenCancel, TypeNoNumber };
    for (const Do what : {Do::ReleaseFixed, Do::TypeClose, Do::TypeThenCancel, Do::TypeNoNumber}) {
        archivio.SetUltimoStorico(14, stamp);
        QuoteRow row = quotes.Valute().first();
        row.Chiusura = 2.5;
        row.Imposto = what == Do::ReleaseFixed;
        quotes.UpdateQuote(row);
        script.onModal = [&](QDialog &d) {
            auto &dialog = dynamic_cast<TModificaValori &>(d);
            EXPECT_FALSE(dialog.date()->isEnabled());
            EXPECT_EQ(dialog.date()->date(), QDate(1990, 3, 1));
            EXPECT_FALSE(main.timer);
            switch (what) {
            case Do::ReleaseFixed:
                EXPECT_TRUE(dialog.DBCheckBox1()->isChecked());
                dialog.DBCheckBox1()->click();
                break;
            case Do::TypeClose:
            case Do::TypeThenCancel:
                dialog.edit(3)->selectAll();
                QTest::keyClicks(dialog.edit(3), QLocale().toString(4.5));
                EXPECT_TRUE(dialog.DBCheckBox1()->isChecked()) << "typing fixes the row";
                break;
            case Do::TypeNoNumber:
                dialog.edit(3)->selectAll();
                QTest::keyClicks(dialog.edit(3), QStringLiteral("x"));
                EXPECT_EQ(dialog.edit(3)->text(), QLocale().toString(2.5)) << "refused in the edit";
                dialog.edit(3)->selectAll();
                QTest::keyClick(dialog.edit(3), Qt::Key_Delete);
                dialog.BitBtn1Click();
                EXPECT_EQ(dialog.result(), QDialog::Rejected) << "an empty value keeps the dialog open";
                return int(QDialog::Rejected);
            }
            if (what == Do::TypeThenCancel)
                return int(QDialog::Rejected);
            dialog.BitBtn1Click();
            return dialog.result();
        };
        DBAzioniDblClick(nullptr, main, quotes, archivio, 14, row);
        const QuoteRow stored = quotes.Valute().first();
        const auto ultimo = archivio.stock(14)->UltimoStorico;
        switch (what) {
        case Do::ReleaseFixed:
            EXPECT_FALSE(stored.Imposto);
            EXPECT_FALSE(ultimo.isValid()) << "the next download fetches the whole history";
            break;
        case Do::TypeClose:
            EXPECT_EQ(stored.Chiusura, 4.5);
            EXPECT_TRUE(stored.Imposto);
            EXPECT_EQ(ultimo, stamp);
            break;
        case Do::TypeThenCancel:
        case Do::TypeNoNumber:
            EXPECT_EQ(stored.Chiusura, 2.5);
            EXPECT_FALSE(stored.Imposto);
            EXPECT_EQ(ultimo, stamp);
            break;
        }
        EXPECT_TRUE(main.timer) << "given back";
    }
}

TEST_F(QuoteFile, TheEditDialogRefusesValuesThatMakeNoQuote)
{
    TArchivio archivio;
    archivio.BindCountry(QStringLiteral("Italia"));
    struct Case
    {
        const char *what;
        int field; // typed into
        double typed;
        int marked; // -1: OK stores the row
        QString message;
    };
    // the row holds high 2, low 1, open 2.5, close 2.5, volume 700
    const Case cases[] = {
        { "high below low", 0, 0.5, 0, Str(270) },
        { "low above high", 1, 2.5, 0, Str(270) },
        { "negative volume", 4, -700, 4, Str(236) + Str(12) },
        { "close of 0", 3, 0, 3, Str(236) + Str(11) },
        { "negative open", 2, -2.5, 2, Str(236) + Str(10) },
        { "high equal to low", 0, 1, -1, {} },
        { "no volume", 4, 0, -1, {} },
    };
    for (const Case &c : cases) {
        script.messages.clear();
        QuoteRow row = quotes.Valute().first();
        row.Massimo = 2;
        row.Minimo = 1;
        row.Volume = 700;
        row.Imposto = false;
        quotes.UpdateQuote(row);
        bool focused = false;
        bool red = false;
        script.onModal = [&](QDialog &d) {
            auto &dialog = dynamic_cast<TModificaValori &>(d);
            dialog.edit(c.field)->selectAll();
            QTest::keyClicks(dialog.edit(c.field), QLocale().toString(c.typed));
            dialog.BitBtn1Click();
            if (c.marked >= 0) {
                QLineEdit *edit = dialog.edit(c.marked);
                focused = dialog.focusWidget() == edit;
                const QLabel *label = nullptr;
                for (const QLabel *l : dialog.findChildren<QLabel *>())
                    label = l->buddy() == edit ? l : label;
                red = label && edit->styleSheet().contains(QStringLiteral("red"))
                    && label->styleSheet().contains(QStringLiteral("red"));
            }
            return dialog.result();
        };
        DBAzioniDblClick(nullptr, main, quotes, archivio, 14, row);
        const QuoteRow stored = quotes.Valute().first();
        if (c.marked < 0) {
            EXPECT_TRUE(script.messages.isEmpty()) << c.what;
            EXPECT_TRUE(stored.Imposto) << c.what;
            continue;
        }
        EXPECT_EQ(script.messages, QStringList { c.message }) << c.what;
        EXPECT_TRUE(focused) << c.what;
        EXPECT_TRUE(red) << c.what;
        EXPECT_FALSE(stored.Imposto) << c.what << ": the dialog stayed open, nothing stored";
        EXPECT_EQ(stored.Massimo, 2) << c.what;
        EXPECT_EQ(stored.Volume, 700) << c.what;
    }

    // a row the service gave with high below low can still be released untouched: the next
    // download replaces it
    QuoteRow bad = quotes.Valute().first();
    bad.Massimo = 1;
    bad.Minimo = 2;
    bad.Imposto = true;
    quotes.UpdateQuote(bad);
    script.messages.clear();
    script.onModal = [](QDialog &d) {
        auto &dialog = dynamic_cast<TModificaValori &>(d);
        dialog.DBCheckBox1()->click();
        dialog.BitBtn1Click();
        return dialog.result();
    };
    DBAzioniDblClick(nullptr, main, quotes, archivio, 14, bad);
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_FALSE(quotes.Valute().first().Imposto);
}

TEST_F(QuoteFile, TheSplitListEditsOneRowAtATimeAndRefusesASplitThatZeroesThePrices)
{
    quotes.SaveSplit({0, QDate(2001, 1, 1), -50});
    SplitListModel list(quotes);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_FALSE(list.editing());

    const int added = list.AAggiungiSplit();
    EXPECT_EQ(added, 0) << "the newest first";
    EXPECT_TRUE(list.editing());
    EXPECT_EQ(list.rows().at(0).Data, QDate::currentDate());
    EXPECT_EQ(list.AAggiungiSplit(), added) << "no second row while one is pending";
    EXPECT_EQ(list.rowCount(), 2);

    const QModelIndex split = list.index(added, SplitListModel::Split);
    struct Case
    {
        QVariant value;
        bool taken;
        QString refusal;
    };
    const Case cases[] = {
        {-100.0, false, Str(134)},
        {QLocale().toString(-150.5), false, Str(134)},
        {QStringLiteral("meta"), false, Str(236) + Str(187)},
        // prices that no history has: too large to store once compounded, or next to nothing
        {1e300, false, Str(269)},
        {std::numeric_limits<double>::infinity(), false, Str(269)},
        {std::numeric_limits<double>::quiet_NaN(), false, Str(269)},
        {QLocale().toString(1e300), false, Str(269)},
        // a trillionth and a half passes on its own, not with the -50 of the earlier split
        {-99.99999999985, false, Str(269)},
        {QLocale().toString(-66.5), true, {}},
        {-50.0, true, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list.setData(split, c.value), c.taken) << c.value.toString().toStdString();
        EXPECT_EQ(list.refusal(), c.refusal) << c.value.toString().toStdString();
    }
    EXPECT_TRUE(quotes.Splits().size() == 1) << "nothing written before the save";
    list.ASalva();
    EXPECT_FALSE(list.editing());
    ASSERT_EQ(quotes.Splits().size(), 2);
    EXPECT_EQ(quotes.Splits().first().Split, -50);

    // a change dropped, a row inserted and dropped, a stored row deleted
    list.setData(list.index(1, SplitListModel::Split), 100.0);
    list.ACancellaSplit(1);
    EXPECT_EQ(list.rows().at(1).Split, -50);
    list.AAggiungiSplit();
    list.ACancellaSplit(0);
    EXPECT_EQ(list.rowCount(), 2);
    list.ACancellaSplit(1);
    EXPECT_EQ(quotes.Splits().size(), 1);
    EXPECT_EQ(quotes.Splits().first().Data, QDate::currentDate());
}

TEST_F(QuoteFile, TheSplitCommandAppliesTheListHoweverItCloses)
{
    MergeHistory(quotes, 14, QStringLiteral("Italia"), {QStringLiteral("2005-06-01,2,3,1,2.5,700,2.5")});
    RunSql(quotes.database(), QStringLiteral("UPDATE Valute SET Split=25"));
    // closed without changes: every row recomputed all the same
    AImponiSplitExecute(nullptr, main, quotes);
    for (const QuoteRow &r : quotes.Valute())
        EXPECT_EQ(r.Split, 0);

    // a split added and OK: stored and applied at once
    script.onModal = [&](QDialog &d) {
        auto &list = dynamic_cast<TImpostaSplit &>(d);
        EXPECT_FALSE(main.timer);
        EXPECT_TRUE(list.AAggiungiSplit()->isEnabled());
        EXPECT_FALSE(list.ASalva()->isEnabled());
        list.AAggiungiSplit()->trigger();
        EXPECT_FALSE(list.AAggiungiSplit()->isEnabled());
        EXPECT_TRUE(list.ASalva()->isEnabled());
        list.model()->setData(list.model()->index(0, SplitListModel::Data), QDate(2005, 6, 1));
        list.model()->setData(list.model()->index(0, SplitListModel::Split), -50.0);
        list.BBOKClick();
        return list.result();
    };
    AImponiSplitExecute(nullptr, main, quotes);
    EXPECT_TRUE(main.timer);
    const QList<QuoteRow> rows = quotes.Valute();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Split, -50);
    EXPECT_DOUBLE_EQ(rows[0].ChiusuraSplit(), 1.25);
    EXPECT_EQ(rows[1].Split, 0) << "the split day is already on the new basis";
}

TEST_F(QuoteFile, TheSplitListIsDrivenWithTabEnterDeleteAndEscapeAlone)
{
    quotes.SaveSplit({0, QDate(2001, 1, 1), -50});
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto open = [](TImpostaSplit &list) {
        list.show();
        list.activateWindow();
        return QTest::qWaitForWindowActive(&list);
    };
    {
        TImpostaSplit list(quotes);
        ASSERT_TRUE(open(list));
        EXPECT_EQ(focused(), static_cast<QWidget *>(list.grid())) << "the list takes the focus first";
        QTest::keyClick(focused(), Qt::Key_Tab);
        auto *add = qobject_cast<QPushButton *>(focused());
        ASSERT_TRUE(add) << "Tab reaches the commands";
        EXPECT_EQ(add->text(), Str(231));
        QTest::keyClick(add, Qt::Key_Return);
        ASSERT_TRUE(list.model()->editing()) << "Enter on the button adds a row";
        ASSERT_TRUE(focused() && list.grid()->isAncestorOf(focused())) << "its day is being edited";
        QTest::keyClick(focused(), Qt::Key_Tab); // today, as proposed, then the split
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), QLocale().toString(-25));
        QTest::keyClick(focused(), Qt::Key_Return);
        QApplication::processEvents(); // the editor closes once its commit has run
        EXPECT_EQ(focused(), static_cast<QWidget *>(list.grid()));
        QTest::keyClick(focused(), Qt::Key_Return); // OK
        EXPECT_EQ(list.result(), QDialog::Accepted);
        EXPECT_FALSE(list.isVisible());
    }
    QList<SplitRow> splits = quotes.Splits();
    ASSERT_EQ(splits.size(), 2);
    EXPECT_EQ(splits.first().Data, QDate::currentDate());
    EXPECT_EQ(splits.first().Split, -25);
    {
        TImpostaSplit list(quotes);
        ASSERT_TRUE(open(list));
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Down);
        ASSERT_EQ(list.grid()->currentIndex().row(), 1);
        QTest::keyClick(focused(), Qt::Key_Delete);
        EXPECT_EQ(quotes.Splits().size(), 1);
        QTest::keyClick(focused(), Qt::Key_Escape);
        EXPECT_FALSE(list.isVisible());
        EXPECT_EQ(list.result(), QDialog::Rejected);
    }
    splits = quotes.Splits();
    ASSERT_EQ(splits.size(), 1);
    EXPECT_EQ(splits.first().Split, -25);
}
