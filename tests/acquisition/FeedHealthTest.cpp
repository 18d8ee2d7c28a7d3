#include "FeedHealth.h"
#include "AcquisitionTestSupport.h"
#include "ULinguaggi.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 0));

QDateTime at(int minutes)
{
    return kStart.addSecs(60 * minutes);
}

} // namespace

TEST(FeedHealthFile, KeepsEachStocksOutcomesAndKnowsWhetherTheLastDownloadFailed)
{
    enum Kind { History, Quote, Failure };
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
        bool failing;
    } cases[] = {
        { "never fetched", {}, -1, -1, -1, "", false },
        { "a history", { { History, 1 } }, 1, -1, -1, "", false },
        { "a failure alone", { { Failure, 1, "down" } }, -1, -1, 1, "down", true },
        { "a failure after a success", { { History, 1 }, { Failure, 2, "down" } }, 1, -1, 2, "down",
            true },
        // a later success of either kind ends it, and the failure stays to be read
        { "a quote after a failed history", { { Failure, 1, "page" }, { Quote, 2 } }, -1, 2, 1,
            "page", false },
        { "a history after a failed quote", { { Quote, 1 }, { Failure, 2, "x" }, { History, 3 } },
            3, 1, 2, "x", false },
        // the newest failure's text replaces the older one's
        { "two failures", { { Failure, 1, "first" }, { Failure, 2, "second" } }, -1, -1, 2,
            "second", true },
        // in the same minute the order of the records decides
        { "same time, failure last", { { Quote, 5 }, { Failure, 5, "late" } }, -1, 5, 5, "late",
            true },
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Salute.ini"));
        {
            FeedHealth writer(path);
            for (const Event &e : c.events) {
                if (e.kind == History)
                    writer.recordHistory(QStringLiteral("Italia"), 14, at(e.minute));
                else if (e.kind == Quote)
                    writer.recordQuote(QStringLiteral("Italia"), 14, at(e.minute));
                else
                    writer.recordFailure(
                        QStringLiteral("Italia"), 14, QString::fromUtf8(e.text), at(e.minute));
            }
        }
        // read back through another object, with the country in other capitals
        const FeedHealthRow row = FeedHealth(path).row(QStringLiteral("ITALIA"), 14);
        const auto when = [](int minute) { return minute < 0 ? QDateTime() : at(minute); };
        EXPECT_EQ(row.lastHistory, when(c.history)) << c.what;
        EXPECT_EQ(row.lastQuote, when(c.quote)) << c.what;
        EXPECT_EQ(row.lastFailure, when(c.failure)) << c.what;
        EXPECT_EQ(row.failure, QString::fromUtf8(c.failureText)) << c.what;
        EXPECT_EQ(row.failing, c.failing) << c.what;
        EXPECT_EQ(row.empty(), c.events.isEmpty()) << c.what;
        // another stock of the same country, and the same id in another country, are apart
        EXPECT_TRUE(FeedHealth(path).row(QStringLiteral("Italia"), 15).empty()) << c.what;
        EXPECT_TRUE(FeedHealth(path).row(QStringLiteral("USA"), 14).empty()) << c.what;
    }
}

TEST(FeedHealthFile, TheStatusTextShowsShortDatesAndTheFailure)
{
    TestRoot root;
    LoadLanguage(QStringLiteral("English"));
    const QLocale locale(QLocale::Italian, QLocale::Italy);
    const QString history = locale.toString(at(0), QLocale::ShortFormat);
    const QString failure = locale.toString(at(3), QLocale::ShortFormat);
    FeedHealthRow row;
    EXPECT_EQ(FeedHealthText(row, locale), QString());
    row.lastHistory = at(0);
    EXPECT_EQ(FeedHealthText(row, locale),
        Str(263) + QStringLiteral(": ") + history + QStringLiteral("   ") + Str(264)
            + QStringLiteral(": -"));
    row.lastFailure = at(3);
    row.failure = Str(257);
    EXPECT_TRUE(
        FeedHealthText(row, locale)
            .endsWith(Str(265) + QStringLiteral(": ") + failure + QLatin1Char(' ') + Str(257)));
}
