#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariant>
#include <QLocale>
#include <QString>

// What the downloads last made of one stock.
struct FeedHealthRow
{
    QDateTime lastHistory; // the last history download that left no gap
    QDateTime lastQuote; // the last current quote that could be read
    QDateTime lastFailure;
    QString failure; // the text of the last failure
    bool historyFailing = false; // the last history download left a gap
    bool quoteFailing = false; // the last current quote could not be had
    bool failing = false; // either of the two

    bool empty() const
    {
        return !lastHistory.isValid() && !lastQuote.isValid() && !lastFailure.isValid();
    }
};

enum class Feed { History, Quote };

// The per-stock download outcomes, kept in their own INI file beside Tavrel.ini so that no
// registry, portfolio or quote table changes. The object reads the whole file once and keeps what
// is recorded in memory until save(): a download of thousands of stocks reads and writes the
// file once, not once per stock.
class FeedHealth
{
public:
    explicit FeedHealth(QString path = DefaultPath());
    // what was recorded and not saved yet is saved
    ~FeedHealth();
    FeedHealth(const FeedHealth &) = delete;
    FeedHealth &operator=(const FeedHealth &) = delete;

    FeedHealthRow row(const QString &country, int stockId) const;
    // row().failing, without reading the times
    bool failing(const QString &country, int stockId) const;
    // A success ends the failing state of its own feed only: a quote had today says nothing of a
    // gap in the history. A failure keeps the successes it follows.
    void recordHistory(const QString &country, int stockId, const QDateTime &when);
    void recordQuote(const QString &country, int stockId, const QDateTime &when);
    void recordFailure(
        const QString &country, int stockId, const QString &text, const QDateTime &when, Feed feed);

    // Writes the stocks recorded since the last save into the file, keeping every other stock
    // as the file has it then; false when the file could not be written (what was recorded is
    // kept for the next try).
    bool save();

    // <ProgramFolder>/Salute.ini
    static QString DefaultPath();

private:
    using Values = QHash<QString, QVariant>; // a stock's keys and values
    void recordSuccess(const QString &country, int stockId, Feed feed, const QDateTime &when);
    Values &changed(const QString &country, int stockId);

    QString m_path;
    QHash<QString, Values> m_stocks; // by "<Country>/<id>"
    QSet<QString> m_unsaved;
};

// The status bar's lines of a stock: last history, last quote and, when there is one, the last
// failure with its text, in the locale's short date and time; nothing for a stock never fetched.
QString FeedHealthText(const FeedHealthRow &row, const QLocale &locale = QLocale::system());
// The same told in one line short enough for the status bar at the design width: the last
// failure's time while a feed is failing, else the newest success; the whole text goes in its
// tooltip.
QString FeedHealthShortText(const FeedHealthRow &row, const QLocale &locale = QLocale::system());
