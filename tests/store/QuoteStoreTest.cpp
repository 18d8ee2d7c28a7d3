/*
 * Checks the quote store TQuotazioni and the quote-file path helpers, each inside a fresh TestRoot
 * whose template is Seed/Quotazioni.tvr. OpenQuoteFile copies the template for a missing file only
 * after its hook has run. It adds Imposto to files lacking it and leaves nothing open when any
 * step fails. Rows are read with lenient dates and NULL prices as 0, and prices are adjusted by
 * each row's Split percentage. ApplySplits rewrites every row's Split from the Split table in one
 * transaction and refuses adjustments prices cannot hold. Nested DbTransaction objects join the
 * outermost one.
 */
#include "DMQuotazioni.h"
#include "DbTransaction.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "TestRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Inserts one quote row with high one above close, low one below, and open equal to close. The
// default split binds NULL.
void insertQuote(TQuotazioni &q, const char *day, double close, QVariant split = {})
{
    RunSql(q.database(), QStringLiteral("INSERT INTO Valute (Data, Chiusura, Massimo, Minimo, Apertura, Split) VALUES (?, ?, ?, ?, ?, ?)"),
           {QString::fromLatin1(day), close, close + 1, close - 1, close, split});
}

// a quote file as an older version wrote it: no Imposto column
QString makeOldQuoteFile(const TestRoot &root)
{
    // 7.tvr under Italia, with a Valute table lacking Imposto and one row that closes at 3.5.
    const QString path = root.file(QStringLiteral("Quotazioni/Italia/7.tvr"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // A connection name of its own. The block drops the handle before removeDatabase.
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
    // The hook runs only when the file has to be created.
    quotes.OpenQuoteFile(path, [&] { ++created; });
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(quotes.Valute().isEmpty());
    // The template already holds the Imposto column.
    EXPECT_TRUE(HasColumn(quotes.database(), QStringLiteral("Valute"), QStringLiteral("Imposto")));

    // an existing file is opened as it is
    quotes.OpenQuoteFile(path, [&] { ++created; });
    // The second open finds the file and does not call the hook.
    EXPECT_EQ(created, 1);
}

// Readers of prices only find files; a country outside the list never becomes a path.
TEST(ExistingQuoteFilePath, FindsOnlyFilesThatExistUnderAListedCountry)
{
    TestRoot root;
    WriteFile(root.file(QStringLiteral("Quotazioni/Italia/5.tvr")), QByteArray("x"));
    QDir().mkpath(root.file(QStringLiteral("Quotazioni/Italia/6.tvr")));
    // The country is matched without regard to case, and the path uses the listed spelling.
    EXPECT_EQ(ExistingQuoteFilePath(QStringLiteral("ITALIA"), 5), QuoteFilePath(QStringLiteral("Italia"), 5));
    EXPECT_FALSE(ExistingQuoteFilePath(QStringLiteral("Italia"), 7)); // no file
    // A folder with the file's name does not count as a file.
    EXPECT_FALSE(ExistingQuoteFilePath(QStringLiteral("Italia"), 6)); // a folder
    // Id 0 gives no path.
    EXPECT_FALSE(ExistingQuoteFilePath(QStringLiteral("Italia"), 0));
    // A country outside the list, here one that climbs out of the folder, gives no path.
    EXPECT_FALSE(ExistingQuoteFilePath(QStringLiteral("../Italia"), 5));
    // Looking up a path never creates a file.
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("Quotazioni/Italia/7.tvr"))));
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
    // The hook threw before the copy, so no file is left and the store is not open.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(quotes.isOpen());

    std::vector<bool> fileExistedAtHook;
    const auto hook = [&] { fileExistedAtHook.push_back(QFile::exists(path)); };
    quotes.OpenQuoteFile(path, hook);
    // The hook saw no file yet, which shows it runs before the template is copied.
    EXPECT_EQ(fileExistedAtHook, std::vector<bool> { false });
    EXPECT_TRUE(quotes.isOpen());

    // a missing template fails the open; the stock stays marked new and no file is left
    QFile::remove(root.file(QStringLiteral("Seed/Quotazioni.tvr")));
    const QString other = root.file(QStringLiteral("Quotazioni/USA/2.tvr"));
    EXPECT_THROW(quotes.OpenQuoteFile(other, hook), StoreError);
    EXPECT_FALSE(QFile::exists(other));
    // The failed open also closes the file that was open before.
    EXPECT_FALSE(quotes.isOpen());
}

TEST(OpenQuoteFile, OlderFileGainsImpostoOnceAndKeepsItsRowsAsNotFixedByHand)
{
    TestRoot root;
    const QString path = makeOldQuoteFile(root);
    TQuotazioni quotes;
    // Two opens show Imposto is added once; old rows read Imposto as false and keep their prices.
    for (int open = 0; open < 2; ++open) {
        quotes.OpenQuoteFile(path);
        const auto rows = quotes.Valute();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_FALSE(rows.first().Imposto);
        EXPECT_DOUBLE_EQ(rows.first().Chiusura, 3.5);
        // Closing releases the file so that the next pass opens it again.
        quotes.CloseQuoteFile();
    }
    // A separate connection reads the schema and counts the Imposto columns.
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
    // 4096 identical bytes, which is not an SQLite file.
    WriteFile(path, QByteArray(4096, '\x5a'));
    TQuotazioni quotes;
    try {
        quotes.OpenQuoteFile(path);
        FAIL();
    } catch (const StoreError &e) {
        // The error message carries the file's full path.
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_FALSE(quotes.isOpen());
}

TEST(QuoteRow, SplitAdjustedPrices)
{
    struct Case { double split; double close; double expected; };
    // A split is a percent change applied to every price: -50 halves 10 to 5, +100 doubles 2.5 to
    // 5, -75 turns 8 into 2, and 0 leaves the price as it is.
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
    // The first row's NULL split reads as 0, and the second row is halved.
    insertQuote(quotes, "2024-03-04", 10, -50.0);
    const auto rows = quotes.Valute();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0].ChiusuraSplit(), 10);
    // Massimo was inserted as close + 1.
    EXPECT_DOUBLE_EQ(rows[0].MassimoSplit(), 11);
    EXPECT_DOUBLE_EQ(rows[1].ChiusuraSplit(), 5);
    // Only the second row is on or after 2024-03-02.
    EXPECT_EQ(quotes.QuotesSince(QDate(2024, 3, 2)).size(), 1);
    EXPECT_EQ(quotes.QuotesSince({}).first().Data, QDate(2024, 3, 4));
}

TEST(TQuotazioni, RowsReadAsStoredWhateverTheShapeOfTheirDates)
{
    TestRoot root;
    QDir().mkpath(root.file(QStringLiteral("Quotazioni/Italia")));
    TQuotazioni quotes;
    // Reading with no file open throws instead of returning an empty list.
    EXPECT_THROW(quotes.Valute(), StoreError) << "no file open";
    quotes.OpenQuoteFile(root.file(QStringLiteral("Quotazioni/Italia/1.tvr")));
    // ISO dates read correctly even with a time after them. An impossible day, unpadded fields,
    // year 0, a word or NULL each read as a null date.
    struct Case { QVariant stored; QDate read; };
    const Case cases[] = {
        {QStringLiteral("2024-03-04"), QDate(2024, 3, 4)},
        {QStringLiteral("2024-03-05 00:00:00"), QDate(2024, 3, 5)},
        {QStringLiteral("2024-03-06T10:00:00"), QDate(2024, 3, 6)},
        {QStringLiteral("2024-02-30"), QDate()},
        {QStringLiteral("2024-3-7"), QDate()},
        {QStringLiteral("0000-01-01"), QDate()},
        {QStringLiteral("ieri"), QDate()},
        {QVariant(QMetaType(QMetaType::QString)), QDate()},
    };
    const QString insert = QStringLiteral("INSERT INTO Valute (Data, Chiusura) VALUES (?, ?)");
    double close = 0;
    // Closes run from 1 to 8 in case order, so each row can be found again by its close.
    for (const Case &c : cases)
        RunSql(quotes.database(), insert, {c.stored, ++close});
    // A row with every column filled, dated 2024-03-08.
    RunSql(quotes.database(),
           QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Data, Ora, Massimo, Volume, "
                          "Split, Imposto) "
                          "VALUES (9, 'Italia', '2024-03-08', '09:30:00', 12.5, 1234.5, -50, 1)"));
    const QList<QuoteRow> rows = quotes.Valute();
    for (const Case &c : cases) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QuoteRow &r) {
            // &c - cases is the case's index, so case i has close i + 1.
            return r.Chiusura == double(&c - cases + 1);
        });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->Data, c.read) << c.stored.toString().toStdString();
        // Ora and Massimo were left NULL in these rows: Ora reads as invalid and Massimo as 0.
        EXPECT_FALSE(row->Ora.isValid());
        EXPECT_EQ(row->Massimo, 0) << "an empty price reads as 0";
    }
    const QuoteRow full = *quotes.QuoteOn(QDate(2024, 3, 8));
    EXPECT_EQ(full.id_azione, 9);
    EXPECT_EQ(full.Nazione, QStringLiteral("Italia"));
    EXPECT_EQ(full.Ora, QTime(9, 30));
    EXPECT_EQ(full.Massimo, 12.5);
    // Massimo 12.5 with a split of -50 halves to 6.25.
    EXPECT_EQ(full.MassimoSplit(), 6.25);
    EXPECT_EQ(full.Volume, 1234.5);
    // Imposto stored as 1 reads as true.
    EXPECT_TRUE(full.Imposto);
    EXPECT_GT(full.id, 0);
}

TEST(TQuotazioni, NewestTakesTheLatestDaysFirstAndRowsWithoutADateLastByTime)
{
    TestRoot root;
    QDir().mkpath(root.file(QStringLiteral("Quotazioni/Italia")));
    TQuotazioni quotes;
    quotes.OpenQuoteFile(root.file(QStringLiteral("Quotazioni/Italia/1.tvr")));
    struct Row { int stock; const char *country; QVariant day; QVariant time; double close; };
    // Stock 1 in Italia has five rows, two of them without a date. The stock 2 row and the Francia
    // row must never be returned.
    const Row stored[] = {
        {1, "Italia", QStringLiteral("2024-03-04"), {}, 4},
        {1, "Italia", {}, QStringLiteral("10:00:00"), 10},
        {1, "Italia", QStringLiteral("2024-03-01"), {}, 1},
        {1, "Italia", {}, QStringLiteral("11:00:00"), 11},
        {1, "Italia", QStringLiteral("2024-03-05"), QStringLiteral("09:00:00"), 5},
        {2, "Italia", QStringLiteral("2024-03-06"), {}, 6},
        {1, "Francia", QStringLiteral("2024-03-07"), {}, 7},
    };
    for (const Row &r : stored)
        RunSql(quotes.database(),
               QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Data, Ora, Chiusura) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {r.stock, QString::fromLatin1(r.country), r.day, r.time, r.close});
    auto closes = [&](int count, const QString &country) {
        QList<double> result;
        for (const QuoteRow &r : quotes.Newest(count, 1, country))
            result << r.Chiusura;
        return result;
    };
    // Dated rows come first, newest day first (5, 4, 1). Undated rows follow, later time first
    // (11, 10). count caps the list, and 0 gives none.
    const std::pair<int, QList<double>> cases[] = {
        {2, {5, 4}}, {3, {5, 4, 1}}, {4, {5, 4, 1, 11}}, {10, {5, 4, 1, 11, 10}}, {0, {}}};
    for (const auto &[count, expected] : cases)
        EXPECT_EQ(closes(count, QStringLiteral("Italia")), expected) << count;
    // The country matches without regard to case.
    EXPECT_EQ(closes(2, QStringLiteral("ITALIA")), (QList<double>{5, 4}))
        << "the country without regard to case";
    const QuoteRow newest = quotes.Newest(1, 1, QStringLiteral("Italia")).first();
    EXPECT_EQ(newest.Data, QDate(2024, 3, 5));
    // The newest row carries its own time and country as stored.
    EXPECT_EQ(newest.Ora, QTime(9, 0));
    EXPECT_EQ(newest.Nazione, QStringLiteral("Italia"));
}

TEST(TQuotazioni, CloseOnOrBefore)
{
    TestRoot root;
    QDir().mkpath(root.file(QStringLiteral("Quotazioni/Italia")));
    TQuotazioni quotes;
    quotes.OpenQuoteFile(root.file(QStringLiteral("Quotazioni/Italia/1.tvr")));
    // An empty table gives 0.
    EXPECT_DOUBLE_EQ(quotes.CloseOnOrBefore(QDate(2024, 3, 10)), 0.0) << "empty table";

    insertQuote(quotes, "2024-03-07", 7);        // Thursday
    insertQuote(quotes, "2024-03-08", 8);        // Friday
    // The close of 22 with a split of -50 reads as 11.
    insertQuote(quotes, "2024-03-11", 22, -50.0); // Monday, halved by a split
    struct Case { QDate day; double expected; };
    // Each day gives the split-adjusted close of the latest row dated on or before it, or 0 when
    // there is none.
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
    // Days on both sides of the split dates used below.
    const char *days[] = {"2005-05-31", "2005-06-01", "2006-02-28", "2006-03-01", "2007-01-01"};
    for (const char *day : days)
        insertQuote(quotes, day, 10, 33); // a stale adjustment the rewrite replaces

    struct Case
    {
        QList<std::pair<const char *, double>> splits;
        std::vector<double> expected; // Split of each day above
    };
    // A row's Split compounds the factors (1 + s/100) of the splits dated strictly after its day.
    // In the third case that is 0.5 × 0.5 = 0.25, i.e. -75, for 2005-05-31; -50 for the rows up to
    // 2006-02-28; and 0 from 2006-03-01 on, as a split's own day is not adjusted.
    const Case cases[] = {
        {{}, {0, 0, 0, 0, 0}},
        {{{"2005-06-01", -50}}, {-50, 0, 0, 0, 0}},
        {{{"2006-03-01", -50}, {"2005-06-01", -50}}, {-75, -50, -50, 0, 0}},
        {{{"2005-06-01", -50}, {"2006-03-01", 100}}, {0, 100, 100, 0, 0}},
        // a split dated in the future adjusts every stored row
        {{{"2099-01-01", 900}}, {900, 900, 900, 900, 900}},
    };
    for (const Case &c : cases) {
        // The Split table is emptied so that each case starts from its own splits alone.
        RunSql(quotes.database(), QStringLiteral("DELETE FROM Split"));
        for (const auto &[day, split] : c.splits)
            quotes.SaveSplit({0, QDate::fromString(QString::fromLatin1(day), Qt::ISODate), split});
        quotes.ApplySplits();
        const QList<QuoteRow> rows = quotes.Valute();
        ASSERT_EQ(rows.size(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(rows[i].Split, c.expected[i], 1e-9) << c.splits.size() << " splits, " << days[i];
    }
    // After the last case every row holds +900, so 10 × (1 + 900/100) = 100.
    EXPECT_DOUBLE_EQ(quotes.Valute().first().ChiusuraSplit(), 100);

    // a statement that fails half-way leaves every row as it was
    quotes.SaveSplit({0, QDate(2005, 6, 1), -50});
    // With splits of +900 in 2099 and -50 on 2005-06-01, the 2005-05-31 row would become 10 × 0.5
    // = 5, i.e. +400, which the trigger aborts.
    RunSql(quotes.database(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Split ON Valute "
                                             "WHEN NEW.Split = 400 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(quotes.ApplySplits(), StoreError);
    for (const QuoteRow &r : quotes.Valute())
        EXPECT_EQ(r.Split, 900) << r.Data.toString(Qt::ISODate).toStdString();
}

TEST(ApplySplits, SplitsThatCompoundBeyondWhatPricesCanHoldAreRefusedChangingNothing)
{
    TestRoot root;
    const QString path = root.file(QStringLiteral("Quotazioni/Italia/5.tvr"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    TQuotazioni quotes;
    quotes.OpenQuoteFile(path);
    // Three rows marked 33, which every refused case must leave unchanged.
    for (const char *day : {"2005-05-31", "2006-03-01", "2007-01-01"})
        insertQuote(quotes, day, 10, 33);

    struct Case
    {
        const char *what;
        QList<std::pair<const char *, double>> splits;
    };
    // Each case compounds, for some row, to a factor that is infinite, too large, too small or
    // zero.
    const Case cases[] = {
        {"one split of 1e300 %", {{"2006-01-01", 1e300}}},
        {"two that overflow once compounded", {{"2006-01-01", 1e200}, {"2006-06-01", 1e200}}},
        // small enough over both, but the rows between them get the second alone
        {"a later one too large for the rows between",
         {{"2005-06-01", -99.9999999999999}, {"2006-06-01", 1e16}}},
        {"next to nothing once compounded", {{"2006-01-01", -99.9999999}, {"2006-06-01", -99.9999999}}},
        {"a split of -100 %", {{"2006-01-01", -100}}},
    };
    for (const Case &c : cases) {
        RunSql(quotes.database(), QStringLiteral("DELETE FROM Split"));
        for (const auto &[day, split] : c.splits)
            quotes.SaveSplit({0, QDate::fromString(QString::fromLatin1(day), Qt::ISODate), split});
        // The whole rewrite is refused, whichever row fails.
        EXPECT_THROW(quotes.ApplySplits(), StoreError) << c.what;
        for (const QuoteRow &r : quotes.Valute())
            EXPECT_EQ(r.Split, 33) << c.what << " " << r.Data.toString(Qt::ISODate).toStdString();
    }

    // a reverse split of a million to one is real enough
    RunSql(quotes.database(), QStringLiteral("DELETE FROM Split"));
    // 99999900 % is a factor of 1e6, so a close of 10 becomes 1e7.
    quotes.SaveSplit({0, QDate(2006, 1, 1), 99999900});
    quotes.ApplySplits();
    EXPECT_DOUBLE_EQ(quotes.Valute().first().ChiusuraSplit(), 1e7);
}

// A write that runs inside another one (the split rewrite inside a merge) joins it.
TEST(DbTransaction, ATransactionInsideAnotherKeepsNothingUntilTheOuterOneCommits)
{
    TestRoot root;
    const QString path = root.file(QStringLiteral("Quotazioni/Italia/5.tvr"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    TQuotazioni quotes;
    quotes.OpenQuoteFile(path);
    const auto days = [&] {
        QStringList out;
        for (const QuoteRow &r : quotes.Valute())
            out << r.Data.toString(Qt::ISODate);
        return out;
    };
    {
        // An uncommitted DbTransaction rolls back when it goes out of scope.
        DbTransaction outer(quotes.database());
        insertQuote(quotes, "2005-05-31", 10);
        {
            DbTransaction inner(quotes.database());
            // This inner transaction is never committed, so it drops only its own row when it
            // ends.
            insertQuote(quotes, "2005-06-01", 10);
        } // not committed: only its own row goes
        {
            DbTransaction inner(quotes.database());
            insertQuote(quotes, "2005-06-02", 10);
            // Committed inside the outer transaction, this row still depends on the outer commit.
            inner.commit();
        }
        // Inside the outer transaction, both the outer row and the committed inner row are
        // visible.
        EXPECT_EQ(
            days(), (QStringList { QStringLiteral("2005-05-31"), QStringLiteral("2005-06-02") }));
    } // the outer one is not committed: everything goes
    // The outer transaction ended uncommitted and discarded everything, the committed inner row
    // included.
    EXPECT_TRUE(days().isEmpty());
    {
        DbTransaction outer(quotes.database());
        DbTransaction inner(quotes.database());
        insertQuote(quotes, "2005-06-03", 10);
        // The inner transaction commits first, then the outer one; only then is the row kept.
        inner.commit();
        outer.commit();
    }
    EXPECT_EQ(days(), QStringList { QStringLiteral("2005-06-03") });
}
