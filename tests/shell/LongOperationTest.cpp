/*
 * Checks that the main window stays responsive, yet keeps its data consistent, while quotes
 * download from a local QuoteServer simulator. Fixture installs and opens the Demo, then starts
 * the simulator with a fixed today, a first day for each followed stock, and a slow pattern whose
 * matching requests are delayed. pointDownloadsAtTheSimulator makes the window's downloads use the
 * simulator's address and date, and must be called before any download starts. One test clicks,
 * types and closes around the window during a download, then checks the stored quotes and stamps.
 * The other posts a click on the progress window from a separate thread while a slow request
 * waits, and times the answer.
 */
#include "DialogScript.h"
#include "DownloadErrorLog.h"
#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "FAttesaDoppio.h"
#include "FPrincipale.h"
#include "ProgramData.h"
#include "QuoteServer.h"
#include "Startup.h"
#include "TLAzioni.h"
#include "TestRoot.h"
#include "ULinguaggi.h"
#include "USettaggi.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

namespace {

using namespace std::chrono;

// Fixed dates keep the simulator's series and the expected days the same on every run.
constexpr quotegen::Date kToday{year(2024), March, day(15)};
constexpr quotegen::Date kFirstDay{year(2023), January, day(2)};

// quotegen::Date holds year, month and day as chrono types; each is cast to the plain integer
// QDate takes.
QDate toQDate(quotegen::Date d)
{
    return QDate(int(d.year()), unsigned(d.month()), unsigned(d.day()));
}

// The Demo portfolio against a simulator whose stocks begin in 2023 and whose 2023 answers
// come slowly, so that a user has time to click about while they are awaited.
struct Fixture
{
    TestRoot root;
    DataModules m;
    std::unique_ptr<QuoteServer> server;
    // One row per portfolio row, in portfolio order; the tests use it to know which stocks were
    // fetched.
    QList<StockWithIndexRow> followed;

    // by default the 2023 answers come slowly, so that a user has time to click about; slowOf
    // may pick other requests from the data
    explicit Fixture(const std::function<QString(DataModules &)> &slowOf = {}, int delayMs = 100)
    {
        root.installDemo();
        m.create();
        SetPortfolio(QStringLiteral("1.por"), QStringLiteral("Demo"));
        m.progetto->OpenPortfolio(PortfolioPath());
        LoadLanguage(QStringLiteral("English"));

        QuotedOptions options;
        // Port 0 is used together with baseUrl() later, so no fixed port number is relied on.
        options.port = 0;
        options.registry = root.file(QStringLiteral("Archivio/Archivio.tvr")).toStdString();
        options.today = kToday;
        // slowOf runs only after the data modules exist and the portfolio is open, because the
        // choosers in the second test read the portfolio and the archive.
        options.slow = {slowOf ? slowOf(m).toStdString() : std::string("c=2023")};
        options.delayMs = delayMs;
        for (const PortafoglioRow &row : m.progetto->Portafoglio()) {
            const auto stock = m.archivio->StockWithIndex(row.Nazione, row.id_Azione);
            followed << *stock;
            // Keyed by the upper-cased NomeDown, the same key the first test passes to PriceSeries
            // to rebuild the days the simulator serves.
            options.firstDays[stock->stock.NomeDown.toUpper().toStdString()] = kFirstDay;
        }
        server = std::make_unique<QuoteServer>(options);
        server->start();
    }

    void pointDownloadsAtTheSimulator(TPrincipale &w)
    {
        // The factory keeps this and w by reference, so the fixture and the window must outlive
        // any download it starts. Every context gets the simulator for both base URLs and kToday
        // as its date, so the window and the server agree on which days exist.
        w.downloads().setContextFactory([this, &w] {
            DownloadContext ctx(*m.progetto, *m.archivio, *m.quotazioni, w,
                                [&w] { return w.createProgress(); });
            ctx.historyBaseUrl = ctx.quotesBaseUrl = QString::fromStdString(server->baseUrl());
            ctx.today = toQDate(kToday);
            return ctx;
        });
    }
};

QList<QTreeWidgetItem *> stockLeaves(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Only items with a positive stock id are kept, in the iterator's pre-order.
        if (TLAzioni::stockIdOf(*it) > 0)
            out << *it;
    }
    return out;
}

void clickButtonOf(TPrincipale &w, const char *command)
{
    // The click goes to the toolbar button for the command, the path a mouse user takes, rather
    // than calling trigger().
    auto *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QWidget *button = bar->widgetForAction(w.action(QString::fromLatin1(command)));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST(LongOperations, NoUserActionDuringADownloadMovesItsRows)
{
    Fixture f;
    DialogScript script;
    auto w = std::make_unique<TPrincipale>(*f.m.impostazioni, *f.m.progetto, *f.m.archivio,
                                           *f.m.quotazioni, 1);
    w->FillStockTree();
    w->show();
    f.pointDownloadsAtTheSimulator(*w);
    const QList<QTreeWidgetItem *> leaves = stockLeaves(w->tree());
    // Every followed stock must have a leaf the meddler can click.
    ASSERT_EQ(leaves.size(), f.followed.size());

    // a user clicking about while the years are fetched: the stocks of the tree one after the
    // other, the commands that start another long operation or open a management window, the
    // close box; and, once, the progress window's own button, which must still answer
    int attempts = 0;
    bool hiddenByItsButton = false;
    QTimer meddler;
    // The meddler ticks every 15 ms while the download runs inside trigger() below. It only acts
    // on ticks while downloads().running() is true.
    meddler.setInterval(15);
    QObject::connect(&meddler, &QTimer::timeout, [&] {
        if (!w->downloads().running())
            return;
        ++attempts;
        // The leaves are visited in rotation; with three leaves, attempts 1, 2, 3 and 4 click
        // leaves 1, 2, 0 and 1.
        QTreeWidgetItem *item = leaves.at(attempts % leaves.size());
        QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {},
                          w->tree()->visualItemRect(item).center());
        QTest::keyClick(w->tree(), Qt::Key_Down);
        for (const char *command : {"AImpostazioni", "AEsportaCSV", "AEsportaMetastock",
                                    "AScaricaPadri", "ApriElencoCompleto"})
            clickButtonOf(*w, command);
        // The close box is pressed on every tick; the check further down expects the window to
        // stay up anyway.
        w->close();
        // On the fifth tick only, the progress window's first QPushButton is clicked, and
        // hiddenByUser() records whether the click took effect.
        if (attempts == 5) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<TAttesaDoppio *>(top);
                if (progress && progress->isVisible()) {
                    QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
                    hiddenByItsButton = progress->hiddenByUser();
                }
            }
        }
    });
    meddler.start();
    w->action(QStringLiteral("AScaricaQuotazioni"))->trigger();
    meddler.stop();

    // More than five ticks are needed, or the progress-button click was never made.
    ASSERT_GT(attempts, 5) << "the download was over before anyone could click";
    EXPECT_TRUE(hiddenByItsButton);
    EXPECT_TRUE(script.modalTitles.isEmpty()) << script.modalTitles.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(w->isVisible() || w->isMinimized()) << "the close box waits for the download";
    EXPECT_FALSE(w->longOperationRunning());

    // every file holds its own stock's days, all of them
    const QDate today = toQDate(kToday);
    // Each stock's quote file is opened fresh. Every row must carry that stock's id and country,
    // and the stored days must equal the simulator's days from kFirstDay to kToday.
    for (const StockWithIndexRow &s : f.followed) {
        TQuotazioni quotes;
        quotes.OpenQuoteFile(QuoteFilePath(s.country, s.stock.id));
        const QList<QuoteRow> rows = quotes.Valute();
        QList<QDate> days;
        for (const QuoteRow &row : rows) {
            EXPECT_EQ(row.id_azione, s.stock.id) << s.stock.NomeAzione.toStdString();
            EXPECT_EQ(row.Nazione, s.country) << s.stock.NomeAzione.toStdString();
            days << row.Data;
        }
        QList<QDate> expected;
        const quotegen::PriceSeries series(s.stock.NomeDown.toUpper().toStdString(), kFirstDay);
        for (const auto &d : series.days(kFirstDay, kToday))
            expected << toQDate(d.date);
        std::sort(expected.begin(), expected.end());
        // days is compared unsorted against the sorted expected list, so Valute() must return the
        // rows in ascending date order with no repeats.
        EXPECT_TRUE(days == expected) << s.stock.NomeAzione.toStdString() << ": " << days.size()
                                      << " days stored, " << expected.size() << " served";
    }

    // the stamp went to the followed stocks and to no other row of their countries
    QSet<QString> followedKeys;
    QSet<QString> countries;
    for (const StockWithIndexRow &s : f.followed) {
        // A key is the country followed by the id, so country "Italia" with id 12 gives
        // "Italia12".
        followedKeys << s.country + QString::number(s.stock.id);
        countries << s.country;
    }
    for (const QString &country : countries) {
        f.m.archivio->BindCountry(country);
        for (const StockRow &row : f.m.archivio->Azione()) {
            const bool isFollowed = followedKeys.contains(country + QString::number(row.id));
            // Followed stocks must carry kToday as UltimoStorico; every other row of their
            // countries must keep a null date.
            EXPECT_EQ(row.UltimoStorico, isFollowed ? today : QDate())
                << country.toStdString() << " " << row.NomeAzione.toStdString();
        }
    }
}

namespace {

TAttesaDoppio *openProgressWindow()
{
    // Returns the first visible TAttesaDoppio among the top-level widgets, or nullptr while none
    // is shown.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *progress = qobject_cast<TAttesaDoppio *>(top);
        if (progress && progress->isVisible())
            return progress;
    }
    return nullptr;
}

// a click as a user's arrives: queued, to be taken whenever the program looks at its input
void postClick(QWidget *button, const QPointingDevice *mouse)
{
    // The press and release land at (5, 5) in the button's own coordinates. postEvent takes
    // ownership of each event and may be called from the test's second thread.
    const QPointF at(5, 5);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier, mouse));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier, mouse));
}

enum class Start { Command, Timer, IndexCommand };

// Starts the download the way its user or its timer does and waits until it is over.
void runDownload(TPrincipale &w, Start start)
{
    if (start == Start::Command) {
        // trigger() returns only when the operation is over, so this call blocks like the timer
        // branch's wait does.
        w.action(QStringLiteral("AScaricaQuotazioni"))->trigger();
    } else if (start == Start::IndexCommand) {
        w.action(QStringLiteral("AScaricaPadri"))->trigger();
    } else {
        // the window's own handler runs first, the download inside it; the timer comes back after
        // it with the interval it then has
        bool over = false;
        // This connection is made after the window's own, so it runs after the window's handler
        // has run the download. It then pushes the interval to an hour so the timer does not fire
        // again before it is disabled.
        const QMetaObject::Connection after = QObject::connect(w.TDownload(), &QTimer::timeout, [&] {
            over = true;
            w.TDownload()->setInterval(3600 * 1000);
        });
        // A 1 ms interval makes the timer fire as soon as events are processed.
        w.TDownload()->setInterval(1);
        w.setDownloadTimerEnabled(true);
        // qWaitFor keeps processing events for up to 60 s until the handler above has run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return over; }, 60000));
        QObject::disconnect(after);
        w.setDownloadTimerEnabled(false);
    }
}

} // namespace

TEST(LongOperations, TheProgressWindowAnswersAtOnceWhileARequestWaitsAndCancelStopsIt)
{
    // the first stock's newest half-year, or the first index's member list, is awaited
    const struct
    {
        // Each start mode runs twice, once hiding and once cancelling, for six runs, each with its
        // own Fixture and window.
        const char *what;
        Start start;
    } cases[] = {
        {"download by command", Start::Command},
        {"timed download", Start::Timer},
        {"index download", Start::IndexCommand},
    };
    for (const auto &c : cases) {
        for (const bool cancel : {false, true}) {
            const std::string what = std::string(c.what) + (cancel ? ", cancel" : ", hide");
            QString slow;
            // For the index start, the first index in the first country with a non-empty NomeDown
            // becomes the slow request. Otherwise, or if no such index exists, the first portfolio
            // stock's newest request is used. The text is kept in slow so inFlight matches exactly
            // what the server was told to delay.
            const auto slowOf = [&](DataModules &m) {
                if (c.start == Start::IndexCommand) {
                    m.archivio->BindCountry(CountryList().first());
                    for (const IndexRow &index : m.archivio->AzionePadre()) {
                        if (!index.NomeDown.trimmed().isEmpty())
                            return slow = QStringLiteral("s=@") + index.NomeDown + QLatin1Char('&');
                    }
                }
                const PortafoglioRow first = m.progetto->Portafoglio().first();
                return slow = QStringLiteral("s=") +
                              m.archivio->StockWithIndex(first.Nazione, first.id_Azione)->stock.NomeDown +
                              QStringLiteral("&a=00&b=01&c=2024");
            };
            // long enough that waiting it out shows; a cancelled one is never waited out
            Fixture f(slowOf, cancel ? 30000 : 2500);
            // Kept alive for the whole run, so any dialog the download opens is handled while it
            // waits.
            DialogScript script;
            auto w = std::make_unique<TPrincipale>(*f.m.impostazioni, *f.m.progetto, *f.m.archivio,
                                                   *f.m.quotazioni, 1);
            w->FillStockTree();
            w->show();
            f.pointDownloadsAtTheSimulator(*w);
            // The log persists between runs, so it is cleared here to make the counts below come
            // from this run alone.
            DownloadErrorLog().clear();

            // True once the server has received a request containing the slow text, that is, while
            // that request is being delayed.
            const auto inFlight = [&] {
                const std::vector<std::string> served = f.server->requests();
                return std::any_of(served.begin(), served.end(), [&](const std::string &r) {
                    return QString::fromStdString(r).contains(slow);
                });
            };
            // The user's click comes from outside, at the moment the request is awaited, whatever
            // the program is doing: a thread of the test posts it then and starts the clock.
            std::atomic<QWidget *> target{nullptr};
            // These atomics are shared between the GUI thread and the user thread; target is set
            // by the watcher, posted and stop by the two sides.
            std::atomic<bool> posted{false};
            std::atomic<bool> stop{false};
            QElapsedTimer sinceClick;
            const QPointingDevice *mouse = QPointingDevice::primaryPointingDevice();
            // The user thread polls every 2 ms until both a target button exists and the slow
            // request is in flight, then starts the clock and posts the click. stop lets it leave
            // without clicking.
            std::thread user([&] {
                while (!stop && !(target && inFlight()))
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (stop)
                    return;
                sinceClick.start();
                postClick(target, mouse);
                posted = true;
            });
            TAttesaDoppio *progress = nullptr;
            qint64 answeredMs = -1;
            QTimer watcher;
            // Every 5 ms the watcher first looks for the progress window and picks the button to
            // click. After the click, in a hide run, it records the time at which the window is no
            // longer visible.
            watcher.setInterval(5);
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                if (!progress) {
                    progress = openProgressWindow();
                    if (!progress)
                        return;
                    EXPECT_TRUE(progress->CancelButton()->isVisible()) << what;
                    target = cancel ? progress->CancelButton() : progress->HideButton();
                } else if (posted && answeredMs < 0 && !cancel && !progress->isVisible()) {
                    answeredMs = sinceClick.elapsed();
                }
            });
            watcher.start();
            runDownload(*w, c.start);
            watcher.stop();
            // stop is set before join, so a thread that never saw its moment still ends before the
            // locals it uses go away.
            stop = true;
            user.join();
            // A cancel is answered when the download returns, so its time is read only here.
            if (cancel && posted)
                answeredMs = sinceClick.elapsed();

            ASSERT_TRUE(posted) << what << ": no progress window while the request waited";
            // A hide run needs the watcher to have seen the window go; a cancel run needs only the
            // click.
            ASSERT_GE(answeredMs, 0) << what;
            std::cout << what << ": answered " << answeredMs << " ms after the click\n";
            // Under a second, against delays of 2500 ms or 30000 ms, means the click was not
            // simply handled once the request had been waited out.
            EXPECT_LT(answeredMs, 1000) << what;
            EXPECT_FALSE(w->longOperationRunning()) << what;
            const std::vector<std::string> served = f.server->requests();
            if (cancel) {
                // nothing asked after the request in flight, and the report says so once
                EXPECT_TRUE(QString::fromStdString(served.back()).contains(slow)) << what;
                EXPECT_EQ(DownloadErrorLog().count(Str(279)), 1) << what;
                if (c.start == Start::Command) {
                    // For a command-started download, the shown messages must also contain
                    // Str(279) exactly once.
                    EXPECT_EQ(script.messages.join(QString()).count(Str(279)), 1) << what;
                }
            } else {
                // hidden, the download goes on to its end
                EXPECT_TRUE(w->isMinimized()) << what;
                // Requests made after the slow one show that the download went on past it.
                EXPECT_FALSE(QString::fromStdString(served.back()).contains(slow)) << what;
                EXPECT_FALSE(DownloadErrorLog().contains(Str(279))) << what;
            }
        }
    }
}
