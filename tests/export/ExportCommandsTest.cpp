#include "ExportCommands.h"
#include "DialogScript.h"
#include "ExportFixture.h"
#include "ExportRoutines.h"
#include "FileHold.h"
#include "IMainWindow.h"
#include "ProgramData.h"
#include "ULinguaggi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

class FakeMainWindow : public IMainWindow
{
public:
    bool downloadTimerEnabled() const override { return timer; }
    void setDownloadTimerEnabled(bool enabled) override { timer = enabled; }
    void FillStockTree() override { ++treeFills; }
    void TCMainChange() override { }
    bool mainWindowVisible() const override { return visible; }
    void setTrayBusy(bool busy) override { trayBusy = busy; }

    bool timer = true;
    bool visible = true;
    bool trayBusy = true;
    int treeFills = 0;
};

// Answers the modal dialogs the command opens, in order, as a person would.
class ModalAnswers
{
public:
    using Answer = std::function<void(QWidget *)>;

    explicit ModalAnswers(std::initializer_list<Answer> answers)
        : m_answers(answers)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerIfShown(); });
        m_timer.start();
    }
    ~ModalAnswers()
    {
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " dialogs never shown";
    }

private:
    void answerIfShown()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == m_last || !dialog->isVisible() || m_answers.empty())
            return;
        m_last = dialog;
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        answer(dialog);
    }

    std::deque<Answer> m_answers;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

ModalAnswers::Answer chooseFolder(
    const QString &folder, const FakeMainWindow &window, const QString &title = Str(44))
{
    return [folder, &window, title](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), title);
        EXPECT_FALSE(window.timer) << "a timed download could start inside the chooser";
        dialog->setDirectory(folder);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

ModalAnswers::Answer cancel()
{
    return [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); };
}

ModalAnswers::Answer readMessage(QString &text, QMessageBox::Icon &icon)
{
    return [&text, &icon](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Tavrel"));
        text = box->text();
        icon = box->icon();
        box->accept();
    };
}

ModalAnswers::Answer answerYes()
{
    return [](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        box->done(QMessageBox::Yes);
    };
}

// What a message box looked like when the command showed it.
struct ShownBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon {};
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton {};
};

// Keeps every message box the script answers, besides its text.
class BoxRecorder
{
public:
    explicit BoxRecorder(DialogScript &script)
    {
        dialogHooks().runMessage = [&script, this](QMessageBox &box) {
            boxes << ShownBox { box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                box.standardButton(box.defaultButton()) };
            script.messages << box.text();
            return script.answer;
        };
    }
    QList<ShownBox> boxes;
};

// The progress window the main window would make, watching what the export does with it.
struct ProgressWatch
{
    const FakeMainWindow &window;
    int made = 0;
    int alive = 0;
    int shown = 0;
    bool timerDuringExport = true;

    class Window : public NullProgress
    {
    public:
        explicit Window(ProgressWatch &watch)
            : m_watch(watch)
        {
            ++m_watch.made;
            ++m_watch.alive;
        }
        ~Window() override { --m_watch.alive; }
        void show() override { ++m_watch.shown; }
        void keepAlive() override { m_watch.timerDuringExport = m_watch.window.timer; }

    private:
        ProgressWatch &m_watch;
    };

    ProgressFactory factory()
    {
        return [this] { return std::make_unique<Window>(*this); };
    }
};

struct CommandFixture : ExportFixture
{
    FakeMainWindow window;
    ProgressWatch progress { window };
    QString out = folder(QStringLiteral("Dati"));
    int stock = 0;

    CommandFixture()
    {
        stock = addStock(
            QStringLiteral("Italia"), QStringLiteral("ENI"), QStringLiteral("ENI.MI"), 0);
        addQuotes(
            QStringLiteral("Italia"), stock, { Quote(QDate(2020, 1, 2), 1, 2, 0.5, 1.5, 100) });
        follow(QStringLiteral("Italia"), stock);
    }
    void exportMetastock()
    {
        AEsportaMetastockExecute(nullptr, window, progetto, archivio, quotes, progress.factory());
    }
};

} // namespace

TEST(AEsportaMetastockExecute, CancelledChoiceWritesAndSaysNothing)
{
    CommandFixture f;
    DialogScript script; // logs any message box instead of waiting for a person
    {
        ModalAnswers answers { cancel() };
        f.exportMetastock();
    }
    EXPECT_EQ(script.messages, QStringList()) << "nothing was exported, so nothing finished";
    EXPECT_EQ(f.progress.made, 0);
    EXPECT_TRUE(f.window.timer);
    EXPECT_TRUE(QDir(f.out).isEmpty());
}

TEST(AEsportaMetastockExecute, ExportsIntoTheChosenFolderWithTheTimerOff)
{
    for (const bool visible : { true, false }) {
        CommandFixture f;
        f.window.visible = visible;
        QString text;
        QMessageBox::Icon icon {};
        int progressAliveAtMessage = -1;
        {
            ModalAnswers answers { chooseFolder(f.out, f.window), [&](QWidget *w) {
                                      progressAliveAtMessage = f.progress.alive;
                                      readMessage(text, icon)(w);
                                  } };
            f.exportMetastock();
        }
        EXPECT_EQ(text, Str(45));
        EXPECT_EQ(ReadMetastockFolder(f.out + QStringLiteral("/Italia")).size(), 1);
        EXPECT_EQ(f.progress.made, 1);
        EXPECT_EQ(f.progress.shown, visible ? 1 : 0);
        EXPECT_EQ(progressAliveAtMessage, 0) << "the progress window is closed before the message";
        EXPECT_FALSE(f.progress.timerDuringExport);
        EXPECT_TRUE(f.window.timer);
        EXPECT_FALSE(f.window.trayBusy);
    }
}

TEST(AEsportaMetastockExecute, FailureIsShownNamingTheFolderAndEverythingIsGivenBack)
{
    CommandFixture f;
    WriteFile(f.out + QStringLiteral("/Italia"), "a file in the way");
    QString text;
    QMessageBox::Icon icon {};
    {
        ModalAnswers answers { chooseFolder(f.out, f.window), readMessage(text, icon) };
        f.exportMetastock();
    }
    EXPECT_TRUE(text.startsWith(f.out + QStringLiteral("/Italia:"))) << text.toStdString();
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(f.progress.alive, 0);
    EXPECT_TRUE(f.window.timer);
    EXPECT_FALSE(f.window.trayBusy);
}

TEST(AEsportaCSVExecute, TheChosenFilterPicksTheFormAndOnlyTheFolderIsUsed)
{
    const struct
    {
        const char *filter;
        const char *written;
        const char *notWritten;
    } cases[]
        = { { "CSV (*.csv)", "ENI.csv", "ENI.txt" }, { "ASCII (*.txt)", "ENI.txt", "ENI.csv" } };
    for (const auto &c : cases) {
        CommandFixture f;
        QString proposed;
        {
            const ModalAnswers::Answer nameFile = [&](QWidget *w) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                ASSERT_TRUE(dialog);
                EXPECT_EQ(dialog->windowTitle(), StrPlain(196));
                EXPECT_FALSE(f.window.timer);
                EXPECT_EQ(dialog->nameFilters(),
                    (QStringList {
                        QStringLiteral("CSV (*.csv)"), QStringLiteral("ASCII (*.txt)") }));
                proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
                dialog->selectNameFilter(QString::fromLatin1(c.filter));
                dialog->selectFile(f.out + QStringLiteral("/named.csv"));
                QMetaObject::invokeMethod(dialog, "accept");
            };
            // the named file is new: the dialog asks before going on
            ModalAnswers answers { nameFile, answerYes() };
            AEsportaCSVExecute(
                nullptr, f.window, f.progetto, f.archivio, f.quotes, QStringLiteral("ENI.MI"));
        }
        EXPECT_EQ(proposed, QStringLiteral("ENI.MI"));
        const QString written = f.out + QStringLiteral("/Italia/")
            + QString::fromLatin1(NoIndexFolder) + QLatin1Char('/');
        EXPECT_TRUE(QFile::exists(written + QString::fromLatin1(c.written))) << c.filter;
        EXPECT_FALSE(QFile::exists(written + QString::fromLatin1(c.notWritten))) << c.filter;
        EXPECT_FALSE(QFile::exists(f.out + QStringLiteral("/named.csv")));
        EXPECT_EQ(f.window.treeFills, 1);
        EXPECT_TRUE(f.window.timer);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(AcceptCsvTarget, RefusesAMissingFolderAndAsksBeforeANewFile)
{
    TestRoot root;
    const QString existing = root.file(QStringLiteral("Tmp/old.csv"));
    WriteFile(existing, "x");
    const QString fresh = root.file(QStringLiteral("Tmp/new.csv"));
    const QString missingFolder = root.file(QStringLiteral("Tmp/none"));
    const QString question = fresh + QLatin1Char('\n') + Str(119);
    const struct
    {
        QString path;
        QMessageBox::StandardButton answer;
        bool accepted;
        QString shown; // the one message box, or none
        QMessageBox::Icon icon;
    } cases[] = {
        { missingFolder + QStringLiteral("/new.csv"), QMessageBox::Yes, false,
            missingFolder + QLatin1Char('\n') + Str(117), QMessageBox::Warning },
        { existing, QMessageBox::No, true, {}, {} },
        { fresh, QMessageBox::Yes, true, question, QMessageBox::Question },
        { fresh, QMessageBox::No, false, question, QMessageBox::Question },
    };
    for (const auto &c : cases) {
        DialogScript script;
        script.answer = c.answer;
        BoxRecorder recorder(script);
        EXPECT_EQ(AcceptCsvTarget(nullptr, c.path), c.accepted) << c.path.toStdString();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(recorder.boxes.isEmpty());
            continue;
        }
        ASSERT_EQ(recorder.boxes.size(), 1);
        const ShownBox &box = recorder.boxes.constFirst();
        EXPECT_EQ(box.caption, QStringLiteral("Tavrel"));
        EXPECT_EQ(box.text, c.shown);
        EXPECT_EQ(box.icon, c.icon);
        if (c.icon == QMessageBox::Question) {
            EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(box.defaultButton, QMessageBox::No);
        }
    }
}

TEST(AEsportaCSVExecute, ARefusedFileGoesBackToTheDialogAndOnlyAnAcceptedOneExports)
{
    CommandFixture f;
    const QString written = f.out + QStringLiteral("/Italia/") + QString::fromLatin1(NoIndexFolder)
        + QStringLiteral("/ENI.csv");
    for (const auto answer : { QMessageBox::No, QMessageBox::Yes }) {
        f.window.treeFills = 0;
        DialogScript script;
        script.answer = answer;
        // typed in the folder Dati: a file in a missing folder, then a new file, then cancel
        // when sent back again
        const QStringList typed = { QStringLiteral("none/named.csv"), QStringLiteral("named.csv") };
        int shown = 0;
        script.onModal = [&](QDialog &d) {
            auto &dialog = dynamic_cast<QFileDialog &>(d);
            if (shown >= typed.size())
                return int(QDialog::Rejected);
            dialog.setDirectory(f.out);
            dialog.selectFile(typed.at(shown++));
            return int(QDialog::Accepted);
        };
        AEsportaCSVExecute(
            nullptr, f.window, f.progetto, f.archivio, f.quotes, QStringLiteral("ENI.MI"));
        EXPECT_EQ(script.modalTitles.size(), answer == QMessageBox::No ? 3 : 2);
        EXPECT_EQ(script.messages,
            (QStringList { f.out + QStringLiteral("/none\n") + Str(117),
                f.out + QStringLiteral("/named.csv\n") + Str(119) }));
        EXPECT_EQ(QFile::exists(written), answer == QMessageBox::Yes);
        EXPECT_EQ(f.window.treeFills, answer == QMessageBox::Yes ? 1 : 0);
        EXPECT_FALSE(QFileInfo::exists(f.out + QStringLiteral("/none")));
        EXPECT_TRUE(f.window.timer);
    }
}

TEST(AutomaticExport, WritesWhatTheSettingsAskAndReportsAnUnsetFolderOrAFailure)
{
    CommandFixture f;
    ImpostazioniRow settings = ImpostazioniRow::Defaults();
    const auto run = [&] {
        return AutomaticExport(
            settings, f.window, f.progetto, f.archivio, f.quotes, f.progress.factory());
    };
    settings.AutoSaveMetastock = true;
    settings.DirMetastock.clear();
    for (const int kind : { 0, 1 }) {
        settings.TipExp = kind;
        const QString report = run();
        EXPECT_TRUE(report.contains(StrColon(57))) << report.toStdString();
        EXPECT_TRUE(report.endsWith(QLatin1Char('\r')));
    }
    EXPECT_TRUE(QDir(f.out).isEmpty());

    settings.DirMetastock = f.out;
    settings.AutoSaveMetastock = false;
    EXPECT_EQ(run(), QString());
    settings.AutoSaveMetastock = true;
    settings.TipExp = 2;
    EXPECT_EQ(run(), QString());
    EXPECT_TRUE(QDir(f.out).isEmpty());

    settings.TipExp = 1;
    EXPECT_EQ(run(), QString());
    EXPECT_TRUE(QFile::exists(f.out + QStringLiteral("/Italia/")
        + QString::fromLatin1(NoIndexFolder) + QStringLiteral("/ENI.csv")));
    settings.TipExp = 0;
    EXPECT_EQ(run(), QString());
    EXPECT_EQ(ReadMetastockFolder(f.out + QStringLiteral("/Italia")).size(), 1);
    EXPECT_TRUE(f.window.timer);

    QFile::remove(f.out + QStringLiteral("/Italia/MASTER"));
    QDir().mkdir(f.out + QStringLiteral("/Italia/MASTER"));
    const QString report = run();
    EXPECT_TRUE(report.contains(f.out + QStringLiteral("/Italia/MASTER"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QLatin1Char('\r')));
}

TEST(SelectFolder, GivesTheChosenFolderOrNothing)
{
    TestRoot root;
    FakeMainWindow window;
    const QString chosen = root.file(QStringLiteral("Tmp"));
    const QString title = QStringLiteral("Seleziona cartella Metastock");
    QString folder = QStringLiteral("stale");
    {
        ModalAnswers answers { cancel() };
        EXPECT_FALSE(SelectFolder(nullptr, title, root.path(), folder));
    }
    EXPECT_EQ(folder, QString());
    window.timer = false; // the chooser answer checks it
    {
        ModalAnswers answers { chooseFolder(chosen, window, title) };
        EXPECT_TRUE(SelectFolder(nullptr, title, root.path(), folder));
    }
    EXPECT_EQ(folder, chosen);

    // a kernel folder is never where it opens: listing it reads files that never answer
    QString opened;
    {
        ModalAnswers answers { [&opened](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_TRUE(dialog);
            opened = dialog->directory().absolutePath();
            dialog->reject();
        } };
        EXPECT_FALSE(SelectFolder(nullptr, title, QStringLiteral("/proc"), folder));
    }
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_FALSE(opened.startsWith(QStringLiteral("/proc"))) << opened.toStdString();
}

TEST(ExportCommands, ARegistryHeldByAnotherProgramEndsTheExportWithOneMessage)
{
    for (const bool csv : { false, true }) {
        CommandFixture f;
        for (const char *name : { "ENEL", "FERRARI" })
            f.follow(QStringLiteral("Italia"),
                f.addStock(QStringLiteral("Italia"), QString::fromLatin1(name), QString(), 0));
        f.archivio.BindCountry(QStringLiteral("USA")); // where the main window stands
        DialogScript script;
        script.onModal = [&f](QDialog &d) { // the CSV save dialog, on a file that is there
            auto &dialog = dynamic_cast<QFileDialog &>(d);
            WriteFile(f.out + QStringLiteral("/ENI.csv"), "");
            dialog.setDirectory(f.out);
            dialog.selectFile(QStringLiteral("ENI.csv"));
            return int(QDialog::Accepted);
        };
        int encountered = 0;
        {
            FileHold other(ArchivioPath());
            LockEncounters encounters(f.archivio.database());
            if (csv) {
                AEsportaCSVExecute(
                    nullptr, f.window, f.progetto, f.archivio, f.quotes, QStringLiteral("ENI.MI"));
            } else {
                ModalAnswers answers { chooseFolder(f.out, f.window) };
                f.exportMetastock();
            }
            encountered = encounters.count();
        }
        EXPECT_EQ(script.messages, QStringList { ArchivioPath() + QStringLiteral(": ") + Str(20) })
            << csv;
        EXPECT_EQ(encountered, 1) << csv << ": one try, not one per row";
        EXPECT_EQ(f.window.treeFills, 0) << csv << ": a rebuild would tell it again";
        EXPECT_EQ(f.archivio.boundCountry(), QStringLiteral("USA"));
        EXPECT_TRUE(f.window.timer);
    }
}
