/*
 * Tests the dialog that names a new portfolio (TPortafoglio) and the portfolio chooser
 * (TSceltaPortafoglio), which adds and deletes portfolios in a TImpostazioni. Each test makes its
 * own TestRoot and loads the default language. A DialogScript answers the dialogs the chooser
 * opens and records its messages. Adding a portfolio copies a seed file to
 * Archivio/<NomeFile>.por; deleting one removes that file. The second argument of the chooser is
 * the id of the open portfolio, which it refuses to delete.
 */
#include "DMImpostazioni.h"
#include "DialogScript.h"
#include "FPortafoglio.h"
#include "FSceltaPortafoglio.h"
#include "ProgramData.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// names every new portfolio dialog with the given text and presses OK
std::function<int(QDialog &)> nameWith(const QString &name)
{
    // Any other dialog is rejected; qobject_cast gives null for it.
    return [name](QDialog &d) {
        auto *dialog = qobject_cast<TPortafoglio *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->Edit1()->setText(name);
        // accept() runs the dialog's own check, so the returned result is Rejected when the name
        // is refused.
        dialog->accept();
        return dialog->result();
    };
}

} // namespace

TEST(TPortafoglio, BlankNameKeepsTheDialogOpen)
{
    TestRoot root;
    LoadLanguage({});
    TPortafoglio dialog;
    EXPECT_EQ(dialog.windowTitle(), Str(125));
    EXPECT_EQ(dialog.name(), Str(126)) << "a name is proposed";
    // Both the empty name and one of spaces are refused; the dialog stays open and its field is
    // marked.
    for (const char *blank : {"", "    "}) {
        dialog.Edit1()->setText(QString::fromLatin1(blank));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << '"' << blank << '"';
        EXPECT_FALSE(dialog.Edit1()->styleSheet().isEmpty()) << "the field is marked";
    }
    // Surrounding spaces are kept: the name comes back exactly as typed.
    dialog.Edit1()->setText(QStringLiteral(" Nuovo "));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.name(), QStringLiteral(" Nuovo "));
}

TEST(TSceltaPortafoglio, NewPortfolioBecomesTheCurrentRowAndOkIsOnlyPossibleWithARow)
{
    TestRoot root;
    LoadLanguage({});
    TImpostazioni imp;
    DialogScript script;
    // No portfolio is open and the list is empty, so OK is disabled and accepting is refused.
    TSceltaPortafoglio chooser(imp, 0);
    EXPECT_FALSE(chooser.okButton()->isEnabled()) << "an empty list gives nothing to open";
    chooser.accept();
    EXPECT_EQ(chooser.result(), QDialog::Rejected);

    script.onModal = nameWith(QStringLiteral("Zeta"));
    chooser.ToolButton2Click();
    script.onModal = nameWith(QStringLiteral("Alfa"));
    chooser.ToolButton2Click();
    ASSERT_TRUE(chooser.current());
    EXPECT_EQ(chooser.current()->Portafoglio, QStringLiteral("Alfa"));
    EXPECT_TRUE(chooser.okButton()->isEnabled());
    // The new portfolio's file lies under Archivio, named by its NomeFile.
    EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("Archivio/%1.por").arg(chooser.current()->NomeFile))));

    // cancelling the name dialog adds nothing
    script.onModal = [](QDialog &) { return int(QDialog::Rejected); };
    chooser.ToolButton2Click();
    // Still the two portfolios added above.
    EXPECT_EQ(imp.count(), 2);
}

TEST(TSceltaPortafoglio, FailedFileCopyRemovesTheRowAndSaysSo)
{
    TestRoot root;
    LoadLanguage({});
    TImpostazioni imp;
    DialogScript script;
    // Without the seed file the copy fails, so the row just added is removed again and one message
    // is shown.
    QFile::remove(root.file(QStringLiteral("Seed/Portafoglio.por")));
    TSceltaPortafoglio chooser(imp, 0);
    script.onModal = nameWith(QStringLiteral("Alfa"));
    chooser.ToolButton2Click();
    EXPECT_EQ(imp.count(), 0);
    EXPECT_EQ(script.messages, QStringList{Str(243)});
}

TEST(TSceltaPortafoglio, DeleteAsksFirstAndNeverDeletesTheOpenPortfolio)
{
    TestRoot root;
    LoadLanguage({});
    TImpostazioni imp;
    const int open = imp.NewPortfolio(QStringLiteral("Open"))->id;
    const int other = imp.NewPortfolio(QStringLiteral("Other"))->id;
    DialogScript script;
    TSceltaPortafoglio chooser(imp, open);

    ASSERT_EQ(chooser.current()->id, open);
    // The open portfolio is refused at once, with a message and without a question.
    chooser.ToolButton1Click();
    EXPECT_EQ(script.messages, QStringList{Str(241)});
    EXPECT_EQ(imp.count(), 2);

    chooser.selectPortfolio(other);
    // The answer is given to the confirmation question asked before deleting.
    script.answer = QMessageBox::No;
    chooser.ToolButton1Click();
    EXPECT_EQ(imp.count(), 2) << "answering no changes nothing";
    EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("Archivio/%1.por").arg(other))));

    script.answer = QMessageBox::Yes;
    chooser.ToolButton1Click();
    EXPECT_EQ(script.messages.last(), Str(124));
    EXPECT_EQ(imp.count(), 1);
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("Archivio/%1.por").arg(other))));
}

TEST(TPortafoglio, AskedBeforeAnyWindowShowsItOpensInTheMiddleOfTheScreen)
{
    TestRoot root;
    LoadLanguage({});
    TImpostazioni imp;
    // The chooser has not been shown, so the name dialog has no visible window to centre on.
    TSceltaPortafoglio chooser(imp, 0); // not on screen yet, as at start-up
    DialogScript script;
    QPoint centre;
    script.onModal = [&](QDialog &d) {
        centre = d.geometry().center();
        return int(QDialog::Rejected);
    };
    chooser.ToolButton2Click();
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Two pixels of slack allow for rounding when the centre of a dialog with an odd size is
    // taken.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
}
