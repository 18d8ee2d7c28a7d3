#include "DMQuotazioni.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "TestRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

void insertQuote(TQuotazioni &q, const char *day, double close, QVariant split = {})
{
    RunSql(q.database(), QStringLiteral("INSERT INTO Valute (Data, Chiusura, Massimo, Minimo, Apertura, Split) VALUES (?, ?, ?, ?, ?, ?)"),
           {QString::fromLatin1(day), close, close + 1, close - 1, close, split});
}

// a quote file as an older version wrote it: no Imposto column
QString makeOldQuoteFile(const TestRoot &root)
{
    const QString path = root.file(QStringLiteral("Quotazioni/Italia/7.tvr"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-quotes"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        RunSql(db, QStringLiteral("CREATE TABLE Valute (id INTEGER PRIMARY KEY AUTOINCREMENT, id_azione INTEGER, "
                                  "Nazione TEXT, Massimo REAL, Minimo REAL, Apertura REAL, Chiusura REAL, Data TEXT, "
                                  "Ora TEXT, Volume REAL, Split REAL)"));
        RunSql(db, QStringLiteral("CREATE TABLE Split (id INTEGER PRIMARY KEY, Split REAL, Data TEXT)"));
        RunSql(db, QStringLiteral("INSERT INTO Valute (Data, Chiusura) VALUES ('2020-01-02', 3.5)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-quotes"));
    return path;
}

} // namespace

TEST(OpenQuoteFile, MissingFileIsCopiedFromTheTemplateAndReportsItsCreation)
{
    TestRoot root;
    const QString path = root.file(QStringLiteral("Quotazioni/Italia/5.tvr"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    int created = 0;
    TQuotazioni quotes;
    quotes.OpenQuoteFile(path, [&] { ++created; });
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(quotes.Valute().isEmpty());
    EXPECT_TRUE(HasColumn(quotes.database(), QStringLiteral("Valute"), QStringLiteral("Imposto")));

    // an existing file is opened as it is
    quotes.OpenQuoteFile(path, [&] { ++created; });
    EXPECT_EQ(created, 1);
}

// The hook empties the stock's UltimoStorico: a quote file may exist only once that is done, or
// an empty file would stand beside the stamp of a history it does not hold.
TEST(OpenQuoteFile, TheStockIsMarkedNewBeforeItsFileExistsAndAFailureLeavesNoFile)
{
    TestRoot root;
    TQuotazioni quotes;
    QDir().mkpath(root.file(QStringLiteral("Quotazioni/USA")));
    const QString path = root.file(QStringLiteral("Quotazioni/USA/1.tvr"));

    // the marking fails, as if the program died before it was done
    EXPECT_THROW(
        quotes.OpenQuoteFile(path, [] { throw StoreError(QStringLiteral("registry busy")); }),
        StoreError);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(quotes.isOpen());

    std::vector<bool> fileExistedAtHook;
    const auto hook = [&] { fileExistedAtHook.push_back(QFile::exists(path)); };
    quotes.OpenQuoteFile(path, hook);
    EXPECT_EQ(fileExistedAtHook, std::vector<bool> { false });
    EXPECT_TRUE(quotes.isOpen());

    // a missing template fails the open; the stock stays marked new and no file is left
    QFile::remove(root.file(QStringLiteral("Seed/Quotazioni.tvr")));
    const QString other = root.file(QStringLiteral("Quotazioni/USA/2.tvr"));
    EXPECT_THROW(quotes.OpenQuoteFile(other, hook), StoreError);
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(quotes.isOpen());
}

TEST(OpenQuoteFile, OlderFileGainsImpostoOnceAndKeepsItsRowsAsNotFixedByHand)
{
    TestRoot root;
    const QString path = makeOldQuoteFile(root);
    TQuotazioni quotes;
    for (int open = 0; open < 2; ++open) {
        quotes.OpenQuoteFile(path);
        const auto rows = quotes.Valute();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_FALSE(rows.first().Imposto);
        EXPECT_DOUBLE_EQ(rows.first().Chiusura, 3.5);
        quotes.CloseQuoteFile();
    }
    QSqlDatabase db = OpenDatabaseFile(path, {});
    QSqlQuery q = RunSql(db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Valute') WHERE name='Imposto'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    CloseDatabase(db);
}

TEST(OpenQuoteFile, CorruptFileIsReportedWithItsName)
{
    TestRoot root;
    const QString path = root.file(QStringLiteral("Quotazioni/Italia/9.tvr"));
    WriteFile(path, QByteArray(4096, '\x5a'));
    TQuotazioni quotes;
    try {
        quotes.OpenQuoteFile(path);
        FAIL();
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_FALSE(quotes.isOpen());
}

TEST(QuoteRow, SplitAdjustedPrices)
{
    struct Case { double split; double close; double expected; };
    const Case cases[] = {{-50, 10, 5}, {0, 10, 10}, {100, 2.5, 5}, {-75, 8, 2}};
    for (const Case &c : cases) {
        QuoteRow r;
        r.Split = c.split;
        r.Chiusura = r.Massimo = r.Minimo = r.Apertura = c.close;
        EXPECT_DOUBLE_EQ(r.ChiusuraSplit(), c.expected);
        EXPECT_DOUBLE_EQ(r.MassimoSplit(), c.expected);
        EXPECT_DOUBLE_EQ(r.MinimoSplit(), c.expected);
        EXPECT_DOUBLE_EQ(r.AperturaSplit(), c.expected);
    }
}

TEST(TQuotazioni, EmptySplitReadsAsNoAdjustment)
{
    TestRoot root;
    QDir().mkpath(root.file(QStringLiteral("Quotazioni/Italia")));
    TQuotazioni quotes;
    quotes.OpenQuoteFile(root.file(QStringLiteral("Quotazioni/Italia/1.tvr")));
    insertQuote(quotes, "2024-03-01", 10);
    insertQuote(quotes, "2024-03-04", 10, -50.0);
    const auto rows = quotes.Valute();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0].ChiusuraSplit(), 10);
    EXPECT_DOUBLE_EQ(rows[0].MassimoSplit(), 11);
    EXPECT_DOUBLE_EQ(rows[1].ChiusuraSplit(), 5);
    EXPECT_EQ(quotes.QuotesSince(QDate(2024, 3, 2)).size(), 1);
    EXPECT_EQ(quotes.QuotesSince({}).first().Data, QDate(2024, 3, 4));
}

TEST(TQuotazioni, CloseOnOrBefore)
{
    TestRoot root;
    QDir().mkpath(root.file(QStringLiteral("Quotazioni/Italia")));
    TQuotazioni quotes;
    quotes.OpenQuoteFile(root.file(QStringLiteral("Quotazioni/Italia/1.tvr")));
    EXPECT_DOUBLE_EQ(quotes.CloseOnOrBefore(QDate(2024, 3, 10)), 0.0) << "empty table";

    insertQuote(quotes, "2024-03-07", 7);        // Thursday
    insertQuote(quotes, "2024-03-08", 8);        // Friday
    insertQuote(quotes, "2024-03-11", 22, -50.0); // Monday, halved by a split
    struct Case { QDate day; double expected; };
    const Case cases[] = {
        {QDate(2024, 3, 10), 8},  // Sunday: the Friday before
        {QDate(2024, 3, 9), 8},   // Saturday
        {QDate(2024, 3, 8), 8},   // the day itself
        {QDate(2024, 3, 11), 11}, // split-adjusted
        {QDate(2030, 1, 1), 11},  // after the last row
        {QDate(2024, 3, 6), 0},   // before the first row
        {QDate(1950, 1, 1), 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(quotes.CloseOnOrBefore(c.day), c.expected) << c.day.toString(Qt::ISODate).toStdString();
}

TEST(ApplySplits, EachRowGetsTheCompoundedAdjustmentOfTheSplitsAfterItsDayInOneTransaction)
{
    TestRoot root;
    const QString path = root.file(QStringLiteral("Quotazioni/Italia/5.tvr"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    TQuotazioni quotes;
    quotes.OpenQuoteFile(path);
    const char *days[] = {"2005-05-31", "2005-06-01", "2006-02-28", "2006-03-01", "2007-01-01"};
    for (const char *day : days)
        insertQuote(quotes, day, 10, 33); // a stale adjustment the rewrite replaces

    struct Case
    {
        QList<std::pair<const char *, double>> splits;
        std::vector<double> expected; // Split of each day above
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0, 0}},
        {{{"2005-06-01", -50}}, {-50, 0, 0, 0, 0}},
        {{{"2006-03-01", -50}, {"2005-06-01", -50}}, {-75, -50, -50, 0, 0}},
        {{{"2005-06-01", -50}, {"2006-03-01", 100}}, {0, 100, 100, 0, 0}},
        // a split dated in the future adjusts every stored row
        {{{"2099-01-01", 900}}, {900, 900, 900, 900, 900}},
    };
    for (const Case &c : cases) {
        RunSql(quotes.database(), QStringLiteral("DELETE FROM Split"));
        for (const auto &[day, split] : c.splits)
            quotes.SaveSplit({0, QDate::fromString(QString::fromLatin1(day), Qt::ISODate), split});
        quotes.ApplySplits();
        const QList<QuoteRow> rows = quotes.Valute();
        ASSERT_EQ(rows.size(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(rows[i].Split, c.expected[i], 1e-9) << c.splits.size() << " splits, " << days[i];
    }
    EXPECT_DOUBLE_EQ(quotes.Valute().first().ChiusuraSplit(), 100);

    // a statement that fails half-way leaves every row as it was
    quotes.SaveSplit({0, QDate(2005, 6, 1), -50});
    RunSql(quotes.database(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Split ON Valute "
                                             "WHEN NEW.Split = 400 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(quotes.ApplySplits(), StoreError);
    for (const QuoteRow &r : quotes.Valute())
        EXPECT_EQ(r.Split, 900) << r.Data.toString(Qt::ISODate).toStdString();
}
