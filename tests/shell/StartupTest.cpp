/*
 * Drives the program's startup through its real entry points, with a TestRoot giving each test its
 * own program folder and a DialogScript standing in for the user at every modal dialog and message
 * box. The tests check which dialogs appear and in what order, which portfolio ends up open and
 * what the main window shows, through StartUp, DataModules::create and OpenProgramRoot. They also
 * cover preferences, the single-copy claim on a root, unwritable folders and ShowMessage refusing
 * to stack a box over itself. A DialogScript with no onModal cancels every dialog, which several
 * tests use to end startup.
 */
#include "DialogScript.h"
#include "FileHold.h"
#include "FPortafoglio.h"
#include "FPrincipale.h"
#include "FSceltaPortafoglio.h"
#include "FSettaggi.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "Startup.h"
#include "StoreError.h"
#include "FQuoteView.h"
#include "TLAzioni.h"
#include "TestRoot.h"
#include "ULinguaggi.h"
#include "USettaggi.h"

#include <QCheckBox>
#include <QProcess>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// a portfolio row with its file and, unless told otherwise, a settings row
int addPortfolio(TImpostazioni &imp, const QString &name, bool withSettings = true)
{
    // The returned row supplies both the file name, opened with a .por suffix, and the id that the
    // chooser and the main window are later checked against.
    const auto row = imp.NewPortfolio(name);
    // Passing false leaves the portfolio without a settings row, so its file can be overwritten
    // with junk before startup reads it.
    if (withSettings) {
        TProgetto p;
        p.OpenPortfolio(row->NomeFile + QStringLiteral(".por"));
        p.EnsureSettingsRow();
    }
    return row->id;
}

int acceptChooserOn(QDialog &d, int id)
{
    auto *chooser = qobject_cast<TSceltaPortafoglio *>(&d);
    // Any dialog other than the chooser is cancelled, so an unexpected dialog makes StartUp fail
    // rather than silently going on.
    if (!chooser)
        return QDialog::Rejected;
    chooser->selectPortfolio(id);
    chooser->accept();
    return chooser->result();
}

} // namespace

TEST(StartUp, WithOnePortfolioNoChooserIsShown)
{
    TestRoot root;
    DataModules m;
    m.create();
    addPortfolio(*m.impostazioni, QStringLiteral("Solo"));
    DialogScript script;
    auto window = StartUp(m);
    ASSERT_TRUE(window);
    // Nothing recorded as modal proves the single portfolio was opened without asking.
    EXPECT_TRUE(script.modalTitles.isEmpty());
    EXPECT_EQ(PortfolioName(), QStringLiteral("Solo"));
    EXPECT_EQ(window->windowTitle(), Str(128) + QStringLiteral(" : Solo"));
}

TEST(StartUp, WithSeveralPortfoliosTheChosenOneIsOpened)
{
    TestRoot root;
    DataModules m;
    m.create();
    addPortfolio(*m.impostazioni, QStringLiteral("Uno"));
    const int due = addPortfolio(*m.impostazioni, QStringLiteral("Due"));
    DialogScript script;
    // The chooser is expected to be the only modal dialog, and accepting it with the second
    // portfolio's id must open that one rather than the first.
    script.onModal = [due](QDialog &d) { return acceptChooserOn(d, due); };
    auto window = StartUp(m);
    ASSERT_TRUE(window);
    EXPECT_EQ(script.modalTitles, QStringList{Str(120)});
    EXPECT_EQ(PortfolioName(), QStringLiteral("Due"));
    // The path is derived from the id, e.g. id 2 gives "2.por".
    EXPECT_EQ(PortfolioPath(), QStringLiteral("%1.por").arg(due));
    EXPECT_EQ(window->openPortfolioId(), due);

    // cancelling the chooser ends the program without a main window
    script.onModal = [](QDialog &) { return int(QDialog::Rejected); };
    // The same DataModules are reused, so the second StartUp finds both portfolios again and shows
    // the chooser, which is now rejected.
    EXPECT_FALSE(StartUp(m));
}

TEST(StartUp, WithNoPortfolioOneIsCreatedFirstAndItsEmptySettingsOpenTheSettingsDialog)
{
    TestRoot root;
    WritePreference(QStringLiteral("Lingua"), QStringLiteral("English"));
    DataModules m;
    m.create();
    DialogScript script;
    QString chooserTitle;
    // With no portfolio, three dialogs are expected in turn: the name dialog creates "Primo", the
    // chooser is accepted as it stands, and the settings dialog opens because the new portfolio's
    // settings are empty.
    script.onModal = [&](QDialog &d) {
        if (auto *name = qobject_cast<TPortafoglio *>(&d)) {
            name->Edit1()->setText(QStringLiteral("Primo"));
            name->accept();
            return name->result();
        }
        if (auto *chooser = qobject_cast<TSceltaPortafoglio *>(&d)) {
            chooserTitle = chooser->windowTitle();
            chooser->accept();
            return chooser->result();
        }
        if (auto *settings = qobject_cast<TSettaggi *>(&d)) {
            settings->CBAutoCheck()->setChecked(true);
            // The expected interval of 300000 ms comes from this "5" at 60000 ms per unit.
            settings->ETempo()->setText(QStringLiteral("5"));
            settings->accept();
            return settings->result();
        }
        return int(QDialog::Rejected);
    };
    auto window = StartUp(m);
    ASSERT_TRUE(window);
    ASSERT_EQ(script.modalTitles.size(), 3);
    // the preferred language served the chooser; the portfolio's own then took over
    LoadLanguage(QStringLiteral("English"));
    EXPECT_EQ(chooserTitle, Str(120));
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("English")) << "OK writes the chosen language back";
    EXPECT_EQ(PortfolioName(), QStringLiteral("Primo"));
    // Exactly one portfolio row shows the name dialog created a single portfolio.
    EXPECT_EQ(m.impostazioni->count(), 1);
    EXPECT_EQ(window->TDownload()->interval(), 300000);
    EXPECT_TRUE(window->TDownload()->isActive());
    EXPECT_TRUE(window->downloadTimerEnabled());
}

TEST(StartUp, NoPortfolioAndCancelEndsWithoutAMainWindow)
{
    TestRoot root;
    DataModules m;
    m.create();
    // Both cancels must leave no portfolio row behind.
    DialogScript script; // the name dialog and the chooser are both cancelled
    EXPECT_FALSE(StartUp(m));
    EXPECT_EQ(m.impostazioni->count(), 0);
}

TEST(StartUp, APortfolioThatCannotBeOpenedSendsTheUserBackToTheChooser)
{
    TestRoot root;
    DataModules m;
    m.create();
    const int broken = addPortfolio(*m.impostazioni, QStringLiteral("Rotto"), false);
    // "junk" repeated 300 times gives 1200 bytes of content that cannot be opened as a portfolio.
    WriteFile(root.file(QStringLiteral("Archivio/%1.por").arg(broken)), QByteArray("junk").repeated(300));
    DialogScript script;
    EXPECT_FALSE(StartUp(m)) << "the chooser was cancelled after the error";
    // A single message whose text starts with Str(242) is expected, followed by one return to the
    // chooser, which the default script cancels.
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages.first().startsWith(Str(242)));
    EXPECT_EQ(script.modalTitles, QStringList{Str(120)});
}

TEST(StartUp, AnUnreadableListOfPortfoliosIsReportedByNameAndEndsWithoutAMainWindow)
{
    TestRoot root;
    {
        // the table is there, its columns are not
        QSqlDatabase db = OpenDatabaseFile(ImpostazioniPath(), {});
        RunSql(db, QStringLiteral("DROP TABLE Imp"));
        RunSql(db, QStringLiteral("CREATE TABLE Imp (id INTEGER PRIMARY KEY, Portafoglio TEXT)"));
        CloseDatabase(db);
    }
    DataModules m;
    m.create();
    DialogScript script;
    EXPECT_FALSE(StartUp(m));
    ASSERT_EQ(script.messages.size(), 1);
    // The message must name the settings file, and no chooser may appear after it.
    EXPECT_TRUE(script.messages.first().contains(ImpostazioniPath()));
    EXPECT_TRUE(script.modalTitles.isEmpty());
}

TEST(DataModules, MissingOrCorruptRegistryIsReportedByName)
{
    // Both an empty registry and 1600 bytes of junk must make create throw a StoreError naming the
    // file.
    for (const QByteArray &content : {QByteArray(), QByteArray("junk").repeated(400)}) {
        TestRoot root;
        const QString registry = root.file(QStringLiteral("Archivio/Archivio.tvr"));
        WriteFile(registry, content);
        DataModules m;
        try {
            m.create();
            // Reached only if create did not throw.
            ADD_FAILURE();
        } catch (const StoreError &e) {
            EXPECT_TRUE(e.message().contains(registry));
        }
    }
    TestRoot root;
    // A missing settings file must also make create throw.
    QFile::remove(root.file(QStringLiteral("Archivio/Impostazioni.tvr")));
    DataModules m;
    EXPECT_THROW(m.create(), StoreError);
}

TEST(Preferences, MissingValueReadsEmptyAndWrittenValuesComeBack)
{
    TestRoot root;
    // An unset preference reads as an empty QString.
    EXPECT_EQ(ReadPreference(QStringLiteral("Lingua")), QString());
    WritePreference(QStringLiteral("Lingua"), QStringLiteral("English"));
    EXPECT_EQ(ReadPreference(QStringLiteral("Lingua")), QStringLiteral("English"));
    EXPECT_TRUE(ReadFile(ConfigIniPath()).contains("Software"));
}

TEST(StartUp, OpensOnTheStockSelectedAtTheLastCloseOrOnAFirstRunOnTheFirstHeldStock)
{
    TestRoot root;
    root.installDemo();
    DialogScript script;
    // The caption of the tree's current item identifies the selected stock.
    const auto selectedCaption = [](TPrincipale &w) {
        return TLAzioni::captionOf(w.tree()->currentItem());
    };
    {
        DataModules m;
        m.create();
        auto window = StartUp(m);
        ASSERT_TRUE(window);
        // On this first run of the demo the selection is expected on the APPLE entry, and the
        // chart must be shown, never an empty pane.
        EXPECT_TRUE(selectedCaption(*window).contains(QStringLiteral("<b>APPLE")))
            << selectedCaption(*window).toStdString();
        EXPECT_TRUE(window->quoteView()->chartShown()) << "never an empty pane";
        const auto ferrari = window->tree()->findItems(QStringLiteral("FERRARI"),
                                                        Qt::MatchContains | Qt::MatchRecursive);
        ASSERT_FALSE(ferrari.isEmpty());
        // Selecting FERRARI and closing the window is what the next StartUp must restore.
        window->tree()->setCurrentItem(ferrari.first());
        window->close();
    }
    DataModules m;
    m.create();
    auto window = StartUp(m);
    ASSERT_TRUE(window);
    EXPECT_TRUE(selectedCaption(*window).contains(QStringLiteral("FERRARI")))
        << selectedCaption(*window).toStdString();
    EXPECT_TRUE(window->quoteView()->chartShown());
}

namespace {

// A folder that cannot be written, even by the superuser: a read-only view mounted over it
// when the tests run as root, its write permissions taken away otherwise.
class ReadOnlyFolder
{
public:
    // geteuid() == 0 picks the bind mount because the superuser ignores permission bits; otherwise
    // owner write permission is dropped, leaving read and execute.
    explicit ReadOnlyFolder(const QString &path)
        : m_path(path)
        , m_mounted(geteuid() == 0)
    {
        if (m_mounted)
            m_done = QProcess::execute(QStringLiteral("mount"),
                                       {QStringLiteral("--bind"), QStringLiteral("-o"), QStringLiteral("ro"),
                                        path, path})
                     == 0;
        else
            m_done = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ReadOnlyFolder()
    {
        // Only a change that succeeded is undone, so a failed mount never leads to an umount.
        if (!m_done)
            return;
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool done() const { return m_done; }

private:
    QString m_path;
    bool m_mounted;
    bool m_done = false;
};

} // namespace

TEST(OpenProgramRoot, ASecondCopyOnTheSameRootIsRefusedByNameAndTheRootIsFreeOnceTheFirstEnds)
{
    TestRoot root;
    WritePreference(QStringLiteral("Lingua"), QStringLiteral("English"));
    DialogScript script;
    DataModules first;
    // The returned claim holds the root until it is reset or destroyed.
    auto claim = OpenProgramRoot(first);
    ASSERT_TRUE(claim);
    EXPECT_TRUE(script.messages.isEmpty());

    DataModules second;
    EXPECT_FALSE(OpenProgramRoot(second));
    // The refusal names the root through Str(304) and opens no archive for the second copy.
    EXPECT_EQ(script.messages, QStringList{Str(304).arg(root.path())});
    EXPECT_FALSE(second.archivio) << "the second copy opens nothing";

    // Releasing the first claim must free the root for a third attempt.
    claim.reset();
    DataModules third;
    EXPECT_TRUE(OpenProgramRoot(third));
}

TEST(OpenProgramRoot, ARootThatCannotBeWrittenIsToldOnceInTheUsersLanguageNamingTheFolder)
{
    TestRoot root;
    WritePreference(QStringLiteral("Lingua"), QStringLiteral("English"));
    // Italian is loaded so that the check below shows the stored English preference was read
    // before the message was built.
    LoadLanguage(QStringLiteral("Italiano"));
    // Both the root and its Archivio subfolder are made read-only in turn, and each must give
    // exactly one message naming that folder.
    for (const QString &folder : {root.path(), root.file(QStringLiteral("Archivio"))}) {
        ReadOnlyFolder readOnly(folder);
        ASSERT_TRUE(readOnly.done()) << "the test cannot make a folder read-only";
        DialogScript script;
        DataModules m;
        EXPECT_FALSE(OpenProgramRoot(m));
        EXPECT_EQ(CurrentLanguage(), QStringLiteral("English"));
        EXPECT_EQ(script.messages, QStringList{Str(303).arg(folder)});
    }
}

TEST(OpenProgramRoot, ARegistryInUseAtStartIsToldInTheUsersLanguage)
{
    TestRoot root;
    WritePreference(QStringLiteral("Lingua"), QStringLiteral("English"));
    LoadLanguage(QStringLiteral("Italiano"));
    // Holding the registry file keeps it in use while OpenProgramRoot runs.
    const FileHold hold(ArchivioPath());
    DialogScript script;
    DataModules m;
    EXPECT_FALSE(OpenProgramRoot(m));
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("English"));
    ASSERT_EQ(script.messages.size(), 1);
    // The text is printed on failure so a message that does not end with Str(20) can be seen.
    EXPECT_TRUE(script.messages.first().endsWith(Str(20))) << script.messages.first().toStdString();
}

TEST(ShowMessage, TheSameBoxIsNeverStackedOverItself)
{
    // The hooks are saved and restored so the replaced runMessage does not leak into other tests.
    const DialogHooks before = dialogHooks();
    QStringList shown;
    dialogHooks().runMessage = [&](QMessageBox &box) {
        shown << box.text();
        // while the box waits for the user the same failure is met again, and another one
        if (shown.size() == 1) {
            // The nested call with the same text returns Ok without showing a box, while "other"
            // is shown from inside the first box's callback.
            EXPECT_EQ(ShowMessage(nullptr, QMessageBox::Critical, box.text()), QMessageBox::Ok);
            ShowMessage(nullptr, QMessageBox::Critical, QStringLiteral("other"));
        }
        return QMessageBox::Ok;
    };
    ShowMessage(nullptr, QMessageBox::Critical, QStringLiteral("same"));
    ShowMessage(nullptr, QMessageBox::Critical, QStringLiteral("same"));
    dialogHooks() = before;
    // The second outer "same" is shown again because the first box had closed, giving same, other,
    // same.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("same"), QStringLiteral("other"), QStringLiteral("same")}))
        << "once closed, the box can come again";
}
