#include "ValueHistory.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "TestRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QLocale>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Day 0 is the day before the first deposit; the days run over 29 February and a weekend
// (days 4 and 5), and day 8 is today.
QDate day(int n)
{
    return QDate(2024, 2, 27).addDays(n);
}

constexpr int kToday = 8;

struct Quote
{
    int day;
    double chiusura;
    double split;
};

struct Operation
{
    const char *country;
    int stock;
    int quantity;
    int bought;
    std::optional<int> sold;
};

class History
{
public:
    History()
    {
        m_root.addPortfolioFile(QStringLiteral("1.por"));
        m_progetto.OpenPortfolio(QStringLiteral("1.por"));
    }

    TProgetto &progetto() { return m_progetto; }
    QSqlDatabase db() const { return m_progetto.database(); }

    void addQuotes(const QString &country, int stock, const std::vector<Quote> &quotes)
    {
        const QString path = QuoteFilePath(country, stock);
        QDir().mkpath(QuoteFolder(country));
        TQuotazioni file;
        file.OpenQuoteFile(path);
        for (const Quote &q : quotes)
            RunSql(file.database(),
                QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Data, Chiusura, Split) "
                               "VALUES (?, ?, ?, ?, ?)"),
                { stock, country, SqlDate(day(q.day)), q.chiusura, q.split });
    }

    void addOperation(const Operation &op)
    {
        RunSql(db(),
            QStringLiteral("INSERT INTO Operazioni (DataAcquisto, ValutaAcquisto, DataVendita, "
                           "Quantita, NomeNAzione, Id_Azione) VALUES (?, 6, ?, ?, ?, ?)"),
            { SqlDate(day(op.bought)), SqlDate(op.sold ? day(*op.sold) : QDate()), op.quantity,
                QString::fromLatin1(op.country), op.stock });
    }

    void addStorico(const QString &data, double liquidi, double investiti)
    {
        RunSql(db(),
            QStringLiteral("INSERT INTO Storico (Data, Liquidi, Investiti) VALUES (?, ?, ?)"),
            { data, liquidi, investiti });
    }

    void rebuild() { RebuildValueHistory(m_progetto, day(kToday)); }

    // every Storico row as text, in id order: what a failure message can show
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        QSqlQuery q = RunSql(db(),
            QStringLiteral("SELECT id, Data, Liquidi, Investiti FROM Storico "
                           "ORDER BY id"));
        while (q.next())
            out.push_back(QStringLiteral("%1 %2 %3 %4")
                              .arg(q.value(0).toString(), q.value(1).toString(),
                                  QString::number(DoubleFromSql(q.value(2)), 'g', 17),
                                  QString::number(DoubleFromSql(q.value(3)), 'g', 17))
                              .toStdString());
        return out;
    }

    // every file under Quotazioni
    QStringList quoteFiles() const
    {
        QStringList out;
        QDirIterator it(QuotesFolder(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }

    // the example of a deposit of 1000 on day 1, a purchase for 600 on day 3 and its sale for
    // 700 on day 6
    void depositBuyAndSell(double deposit)
    {
        addQuotes(
            QStringLiteral("Italia"), 5, { { 1, 5, 0 }, { 2, 12, -50 }, { 3, 7, 0 }, { 6, 8, 0 } });
        m_progetto.AppendCashMovement(deposit, day(1));
        m_progetto.AppendCashMovement(-600, day(3));
        m_progetto.AppendCashMovement(700, day(6));
        addOperation({ "Italia", 5, 100, 3, 6 });
    }

private:
    TestRoot m_root;
    TProgetto m_progetto;
};

// Investiti of days 0 to 8 as read back, by day
std::vector<double> investedByDay(TProgetto &progetto)
{
    std::vector<double> out;
    for (const StoricoRow &r : progetto.Storico())
        out.push_back(r.Investiti);
    return out;
}

class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

TEST(RebuildValueHistory, CashAndInvestedFromTheDayBeforeTheFirstMovementThroughToday)
{
    struct Case
    {
        const char *name;
        QLocale locale;
        double deposit;
        const char *firstMovementData; // as stored
    };
    const Case cases[] = {
        { "whole amounts", QLocale::c(), 1000, "2024-02-28" },
        { "decimals under a comma locale", QLocale(QLocale::Italian, QLocale::Italy), 1234.5,
            "2024-02-28" },
        { "first movement with a time of day", QLocale::c(), 1000, "2024-02-28 15:30:00" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LocaleScope locale(c.locale);
        History h;
        h.depositBuyAndSell(c.deposit);
        RunSql(h.db(), QStringLiteral("UPDATE Contanti SET Data=? WHERE Data=?"),
            { QString::fromLatin1(c.firstMovementData), SqlDate(day(1)) });
        h.addStorico(SqlDate(day(2)).toString(), c.deposit, 5); // stale: rewritten
        h.rebuild();

        const QList<StoricoRow> rows = h.progetto().Storico();
        ASSERT_EQ(rows.size(), 9);
        const double d = c.deposit;
        const double liquidi[] = { 0, d, d, d - 600, d - 600, d - 600, d + 100, d + 100, d + 100 };
        // held from day 3 to day 5 at the close of day 3, the last before the weekend
        const double investiti[] = { 0, 0, 0, 700, 700, 700, 0, 0, 0 };
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(rows[i].Data, day(i)) << i;
            EXPECT_EQ(rows[i].Liquidi, liquidi[i]) << "day " << i;
            EXPECT_EQ(rows[i].Investiti, investiti[i]) << "day " << i;
        }
    }
}

TEST(RebuildValueHistory, InvestedSumsEveryHoldingAtItsCloseOnOrBeforeTheDay)
{
    // Italia 5 closes, by day: 0 (no row yet), 5, 6 (12 halved by a split), 7, 7, 7, 8, 9, 10;
    // USA 3: 100 from day 0, 50 from day 5
    struct Case
    {
        const char *name;
        std::vector<Operation> operations;
        std::vector<double> invested;
    };
    const std::vector<Case> cases = {
        { "open holding counts through today", { { "Italia", 5, 10, 1, {} } },
            { 0, 50, 60, 70, 70, 70, 80, 90, 100 } },
        { "a sale ends the day before it", { { "Italia", 5, 10, 1, 6 } },
            { 0, 50, 60, 70, 70, 70, 0, 0, 0 } },
        { "no close on or before the day counts 0", { { "Italia", 5, 10, 0, 3 } },
            { 0, 50, 60, 0, 0, 0, 0, 0, 0 } },
        { "disposal", { { "Italia", 5, -10, 3, {} } }, { 0, 0, 0, -70, -70, -70, -80, -90, -100 } },
        { "two holdings of one stock", { { "Italia", 5, 10, 1, 3 }, { "Italia", 5, 20, 6, {} } },
            { 0, 50, 60, 0, 0, 0, 160, 180, 200 } },
        { "stocks of two countries add up", { { "Italia", 5, 10, 1, {} }, { "usa", 3, 1, 4, {} } },
            { 0, 50, 60, 70, 170, 120, 130, 140, 150 } },
        { "a sale after today counts through today", { { "Italia", 5, 10, 3, 12 } },
            { 0, 0, 0, 70, 70, 70, 80, 90, 100 } },
        { "bought before the history starts adds nothing", { { "Italia", 5, 10, -3, {} } },
            { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "sold on its purchase day adds nothing", { { "Italia", 5, 10, 3, 3 } },
            { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "missing quote file", { { "Italia", 9, 10, 1, {} } }, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "unknown country", { { "Atlantis", 5, 10, 1, {} } }, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        h.addQuotes(QStringLiteral("Italia"), 5,
            { { 1, 5, 0 }, { 2, 12, -50 }, { 3, 7, 0 }, { 6, 8, 0 }, { 7, 9, 0 }, { 8, 10, 0 } });
        h.addQuotes(QStringLiteral("USA"), 3, { { 0, 100, 0 }, { 5, 50, 0 } });
        h.progetto().AppendCashMovement(1000, day(1));
        for (const Operation &op : c.operations)
            h.addOperation(op);
        const QStringList files = h.quoteFiles();
        h.rebuild();
        EXPECT_EQ(investedByDay(h.progetto()), c.invested);
        EXPECT_EQ(h.quoteFiles(), files) << "no quote file is created";
    }
}

TEST(RebuildValueHistory, RowsBeforeTheStartGoAndLaterRowsKeepTheLastBalanceOnly)
{
    History h;
    h.addQuotes(QStringLiteral("Italia"), 5, { { 3, 7, 0 }, { 8, 10, 0 } });
    h.progetto().AppendCashMovement(1000, day(1));
    h.progetto().AppendCashMovement(-600, day(3));
    h.addOperation({ "Italia", 5, 100, 3, {} });
    h.addStorico(SqlDate(day(-5)).toString(), 1, 1);
    h.addStorico(SqlDate(day(-1)).toString(), 2, 2);
    h.addStorico(SqlDate(day(0)).toString(), 3, 3);
    h.addStorico(QStringLiteral("2024-03-02 00:00:00"), 4, 4); // day 4 with a time of day
    h.addStorico(SqlDate(day(10)).toString(), 5, 999);
    const auto before = h.progetto().Storico();

    h.rebuild();

    const QList<StoricoRow> rows = h.progetto().Storico();
    ASSERT_EQ(rows.size(), 10);
    for (int i = 0; i <= kToday; ++i)
        EXPECT_EQ(rows[i].Data, day(i)) << "one row per day";
    EXPECT_EQ(rows[0].id, before[2].id) << "a row in range is kept";
    EXPECT_EQ(rows[4].id, before[3].id) << "a row with a time of day is the row of its day";
    EXPECT_EQ(rows[4].Liquidi, 400);
    EXPECT_EQ(rows[4].Investiti, 700);
    EXPECT_EQ(rows[8].Investiti, 1000);
    EXPECT_EQ(rows[9].id, before[4].id);
    EXPECT_EQ(rows[9].Data, day(10));
    EXPECT_EQ(rows[9].Liquidi, 400);
    EXPECT_EQ(rows[9].Investiti, 0) << "nothing is invested after today";
}

TEST(RebuildValueHistory, WithoutACashMovementNothingChanges)
{
    History h;
    h.addQuotes(QStringLiteral("Italia"), 5, { { 3, 7, 0 } });
    h.addOperation({ "Italia", 5, 100, 3, {} });
    h.addStorico(SqlDate(day(-5)).toString(), 1, 1);
    h.addStorico(SqlDate(day(4)).toString(), 2, 3);
    const auto before = h.rows();
    h.rebuild();
    EXPECT_EQ(h.rows(), before);
}

TEST(RebuildValueHistory, ASecondRebuildGivesTheSameRows)
{
    History h;
    h.depositBuyAndSell(1000);
    h.rebuild();
    const auto first = h.rows();
    h.rebuild();
    EXPECT_EQ(h.rows(), first);
}

TEST(RebuildValueHistory, AFailedWriteLeavesTheHistoryAsItWas)
{
    // the rebuild deletes the row of day -2, rewrites that of day 2 and adds the others
    for (const char *statement : { "DELETE", "UPDATE", "INSERT" }) {
        SCOPED_TRACE(statement);
        History h;
        h.depositBuyAndSell(1000);
        h.addStorico(SqlDate(day(-2)).toString(), 1, 1);
        h.addStorico(SqlDate(day(2)).toString(), 2, 2);
        h.addStorico(SqlDate(day(9)).toString(), 3, 3);
        RunSql(h.db(),
            QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON Storico "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(QString::fromLatin1(statement)));
        const auto before = h.rows();
        EXPECT_THROW(h.rebuild(), StoreError);
        EXPECT_EQ(h.rows(), before);
    }
}

TEST(RebuildValueHistory, ASplitKeepsTheWorthOfTheSharesHeldBeforeIt)
{
    // 2:1 on day 3 and again on day 7: the rows before each carry the compounded adjustment
    const std::vector<Quote> quotes = { { 1, 100, -75 }, { 2, 110, -75 }, { 3, 56, -50 },
        { 6, 60, -50 }, { 7, 31, 0 }, { 8, 32, 0 } };
    struct Case
    {
        const char *name;
        Operation operation;
        std::vector<double> invested;
    };
    const Case cases[] = {
        { "bought before both splits", { "Italia", 5, 10, 1, {} },
            { 0, 1000, 1100, 1120, 1120, 1120, 1200, 1240, 1280 } },
        { "bought between them", { "Italia", 5, 10, 3, {} },
            { 0, 0, 0, 560, 560, 560, 600, 620, 640 } },
        { "bought after both", { "Italia", 5, 10, 7, {} }, { 0, 0, 0, 0, 0, 0, 0, 310, 320 } },
        { "bought on a day without a row", { "Italia", 5, 10, 4, {} },
            { 0, 0, 0, 0, 560, 560, 600, 620, 640 } },
        { "sold after the first split", { "Italia", 5, 10, 2, 6 },
            { 0, 0, 1100, 1120, 1120, 1120, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        h.addQuotes(QStringLiteral("Italia"), 5, quotes);
        h.progetto().AppendCashMovement(1000, day(1));
        h.addOperation(c.operation);
        h.rebuild();
        const std::vector<double> got = investedByDay(h.progetto());
        ASSERT_EQ(got.size(), c.invested.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.invested[i], 1e-9) << "day " << i;
    }
}
