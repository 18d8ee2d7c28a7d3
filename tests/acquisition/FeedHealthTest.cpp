/*
 * Tests FeedHealth, which keeps each stock's download outcomes in an ini file, and the two
 * functions that turn a FeedHealthRow into status text. The first test writes events through one
 * FeedHealth object and reads them back through new ones on the same path. So it checks what
 * reached the file, not what one object holds in memory. The other two tests fill rows by hand and
 * build their expected strings from the same locale's short date format, so they hold whatever
 * that format looks like.
 */
#include "FeedHealth.h"
#include "AcquisitionTestSupport.h"
#include "ULinguaggi.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Every expected time comes from this origin plus a minute offset, so at(3) is 09:03 on the same
// day.
const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 0));

QDateTime at(int minutes)
{
    return kStart.addSecs(60 * minutes);
}

} // namespace

// Each case lists events in the order they are recorded, with the row fields expected afterwards.
TEST(FeedHealthFile, KeepsEachStocksOutcomesAndKnowsWhetherTheLastDownloadFailed)
{
    enum Kind { History, Quote, HistoryFailure, QuoteFailure };
    struct Event
    {
        Kind kind;
        int minute;
        const char *text = "";
    };
    const struct
    {
        const char *what;
        QList<Event> events;
        int history; // the minute of the last success of each kind, -1 for none
        int quote;
        int failure;
        const char *failureText;
        // The expected flags for each feed on its own; the row's overall failing flag is checked
        // as their OR.
        bool historyFailing;
        bool quoteFailing;
    } cases[] = {
        { "never fetched", {}, -1, -1, -1, "", false, false },
        { "a history", { { History, 1 } }, 1, -1, -1, "", false, false },
        { "a failure alone", { { QuoteFailure, 1, "down" } }, -1, -1, 1, "down", false, true },
        { "a failure after a success", { { History, 1 }, { HistoryFailure, 2, "down" } }, 1, -1,
            2, "down", true, false },
        // a later success of the same feed ends it, and the failure stays to be read
        { "a history after a failed history",
            { { HistoryFailure, 1, "page" }, { History, 2 } }, 2, -1, 1, "page", false, false },
        { "a quote after a failed quote", { { Quote, 1 }, { QuoteFailure, 2, "x" }, { Quote, 3 } },
            -1, 3, 2, "x", false, false },
        // a success of the other feed does not
        { "a quote after a failed history", { { HistoryFailure, 1, "page" }, { Quote, 2 } }, -1, 2,
            1, "page", true, false },
        { "a history after a failed quote",
            { { Quote, 1 }, { QuoteFailure, 2, "x" }, { History, 3 } }, 3, 1, 2, "x", false, true },
        // the newest failure's text replaces the older one's
        { "two failures", { { HistoryFailure, 1, "first" }, { QuoteFailure, 2, "second" } }, -1,
            -1, 2, "second", true, true },
        // in the same minute the order of the records decides
        { "same time, failure last", { { Quote, 5 }, { QuoteFailure, 5, "late" } }, -1, 5, 5,
            "late", false, true },
    };
    // A new temporary directory per case keeps one case's file from leaking into the next.
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Salute.ini"));
        {
            // The writer lives only in this block, so it is destroyed before any reader opens the
            // same path.
            FeedHealth writer(path);
            for (const Event &e : c.events) {
                if (e.kind == History)
                    writer.recordHistory(QStringLiteral("Italia"), 14, at(e.minute));
                else if (e.kind == Quote)
                    writer.recordQuote(QStringLiteral("Italia"), 14, at(e.minute));
                else
                    writer.recordFailure(QStringLiteral("Italia"), 14, QString::fromUtf8(e.text),
                        at(e.minute), e.kind == HistoryFailure ? Feed::History : Feed::Quote);
            }
        }
        // read back through another object, with the country in other capitals
        const FeedHealthRow row = FeedHealth(path).row(QStringLiteral("ITALIA"), 14);
        // A minute of -1 maps to a null QDateTime, which is what a field never set reads back as.
        const auto when = [](int minute) { return minute < 0 ? QDateTime() : at(minute); };
        EXPECT_EQ(row.lastHistory, when(c.history)) << c.what;
        EXPECT_EQ(row.lastQuote, when(c.quote)) << c.what;
        EXPECT_EQ(row.lastFailure, when(c.failure)) << c.what;
        EXPECT_EQ(row.failure, QString::fromUtf8(c.failureText)) << c.what;
        EXPECT_EQ(row.historyFailing, c.historyFailing) << c.what;
        EXPECT_EQ(row.quoteFailing, c.quoteFailing) << c.what;
        EXPECT_EQ(row.failing, c.historyFailing || c.quoteFailing) << c.what;
        // failing() is a separate query and must agree with the row read back above.
        EXPECT_EQ(FeedHealth(path).failing(QStringLiteral("Italia"), 14), row.failing) << c.what;
        // A row is empty exactly when no event was ever recorded for the stock.
        EXPECT_EQ(row.empty(), c.events.isEmpty()) << c.what;
        // another stock of the same country, and the same id in another country, are apart
        EXPECT_TRUE(FeedHealth(path).row(QStringLiteral("Italia"), 15).empty()) << c.what;
        EXPECT_TRUE(FeedHealth(path).row(QStringLiteral("USA"), 14).empty()) << c.what;
    }
}

TEST(FeedHealthFile, TheStatusTextShowsShortDatesAndTheFailure)
{
    // Str(n) texts resolve against the language loaded here, so the expected strings match what
    // the code builds.
    TestRoot root;
    LoadLanguage(QStringLiteral("English"));
    const QLocale locale(QLocale::Italian, QLocale::Italy);
    // The expected dates are formatted just as the text is, in Italian short format.
    const QString history = locale.toString(at(0), QLocale::ShortFormat);
    const QString failure = locale.toString(at(3), QLocale::ShortFormat);
    FeedHealthRow row;
    // A default row, with nothing ever recorded, gives an empty text.
    EXPECT_EQ(FeedHealthText(row, locale), QString());
    row.lastHistory = at(0);
    // With only a history time set, the quote part still appears with "-" for its time.
    EXPECT_EQ(FeedHealthText(row, locale),
        Str(263) + QStringLiteral(": ") + history + QStringLiteral("   ") + Str(264)
            + QStringLiteral(": -"));
    row.lastFailure = at(3);
    row.failure = Str(257);
    // Once a failure is set, only the tail is checked: its caption, its date, a space, then the
    // failure text.
    EXPECT_TRUE(
        FeedHealthText(row, locale)
            .endsWith(Str(265) + QStringLiteral(": ") + failure + QLatin1Char(' ') + Str(257)));
}

TEST(FeedHealthFile, TheShortStatusTextNamesTheFailureWhileFailingElseTheNewestSuccess)
{
    TestRoot root;
    LoadLanguage(QStringLiteral("English"));
    const QLocale locale(QLocale::Italian, QLocale::Italy);
    // Builds one "caption: short date" line, the only shape the short text takes.
    const auto line = [&](int caption, int minute) -> QString {
        return Str(caption) + QStringLiteral(": ")
            + locale.toString(at(minute), QLocale::ShortFormat);
    };
    struct Case
    {
        const char *what;
        int history, quote, failure; // minutes, -1 for never
        bool failing;
        QString expected;
    };
    // For example, "a newer history" has history at 3 and quote at 2, so the history caption wins
    // with minute 3. "a failure since mended" is not failing, so the quote at 4 is shown, not the
    // failure at 3.
    const Case cases[] = {
        { "never fetched", -1, -1, -1, false, QString() },
        { "history only", 0, -1, -1, false, line(263, 0) },
        { "a newer quote", 0, 2, -1, false, line(264, 2) },
        { "a newer history", 3, 2, -1, false, line(263, 3) },
        { "failing", 0, 2, 3, true, line(265, 3) },
        { "a failure since mended", 0, 4, 3, false, line(264, 4) },
    };
    for (const Case &c : cases) {
        FeedHealthRow row;
        const auto when = [](int minute) { return minute < 0 ? QDateTime() : at(minute); };
        row.lastHistory = when(c.history);
        row.lastQuote = when(c.quote);
        row.lastFailure = when(c.failure);
        row.failure = Str(257);
        row.failing = c.failing;
        EXPECT_EQ(FeedHealthShortText(row, locale), c.expected) << c.what;
        // Even while failing, the short text names the failure's time, never its text.
        EXPECT_FALSE(FeedHealthShortText(row, locale).contains(Str(257))) << c.what;
    }
}
