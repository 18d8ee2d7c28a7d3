#include "ExportFixture.h"
#include "ExportRoutines.h"
#include "ProgramData.h"
#include "StoreError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A portfolio of one stock with two days, one of them before a halving split.
struct OneStock : ExportFixture
{
    QString out = folder(QStringLiteral("Export"));
    int stock = 0;

    OneStock()
    {
        const int index = addIndex(QStringLiteral("Italia"), QStringLiteral("XY?Z"));
        stock = addStock(
            QStringLiteral("Italia"), QStringLiteral("AB/CD: E"), QStringLiteral("ABCD.MI"), index);
        addQuotes(QStringLiteral("Italia"), stock,
            { Quote(QDate(2004, 3, 15), 12.3, 12.45, 12.1, 12.4, 1500000),
                Quote(QDate(1966, 1, 3), 24.6, 0.0000125, 20, 0.3 * 3, 250, -50) });
        follow(QStringLiteral("Italia"), stock);
    }
    QString file(const char *extension) const
    {
        return out + QStringLiteral("/Italia/XYZ/ABCD E.") + QString::fromLatin1(extension);
    }
};

} // namespace

TEST(ExportCsv, WritesTheUsersDatesAndNumbersByteForByte)
{
    const struct
    {
        const char *locale;
        QByteArray content;
    } cases[] = {
        { "it_IT",
            "\"Data\";\"Massimo\";\"Minimo\";\"Apertura\";\"Chiusura\";\"Volumi\"\r\n"
            "03/01/1966;6,25E-6;10;12,3;0,45;250\r\n"
            "15/03/2004;12,45;12,1;12,3;12,4;1500000\r\n" },
        { "en_US",
            "\"Data\";\"Massimo\";\"Minimo\";\"Apertura\";\"Chiusura\";\"Volumi\"\r\n"
            "1/3/1966;6.25E-6;10;12.3;0.45;250\r\n"
            "3/15/2004;12.45;12.1;12.3;12.4;1500000\r\n" },
    };
    for (const auto &c : cases) {
        OneStock f;
        ASSERT_TRUE(ExportCsv(f.progetto, f.archivio, f.quotes, f.out, CsvForm::Csv,
            QLocale(QString::fromLatin1(c.locale))));
        EXPECT_EQ(ReadFile(f.file("csv")), c.content) << c.locale;
        EXPECT_FALSE(QFile::exists(f.file("txt")));
    }
}

TEST(ExportCsv, TextFormHasNoHeaderCompactDatesAndPointDecimals)
{
    OneStock f;
    ASSERT_TRUE(ExportCsv(
        f.progetto, f.archivio, f.quotes, f.out, CsvForm::Text, QLocale(QStringLiteral("it_IT"))));
    EXPECT_EQ(ReadFile(f.file("txt")),
        QByteArray("19660103 12.3 6.25E-6 10 0.45 250\r\n"
                   "20040315 12.3 12.45 12.1 12.4 1500000\r\n"));
    EXPECT_FALSE(QFile::exists(f.file("csv")));
}

TEST(ExportCsv, FoldersFollowCountryAndIndexAndOnlyStocksWithQuotesGetAFile)
{
    OneStock f;
    const int empty = f.addIndex(QStringLiteral("Italia"), QStringLiteral("EMPTY INDEX"));
    const int noQuotes = f.addStock(
        QStringLiteral("Italia"), QStringLiteral("NO QUOTES"), QStringLiteral("NQ"), empty);
    f.follow(QStringLiteral("Italia"), noQuotes);
    const int orphan
        = f.addStock(QStringLiteral("usa"), QStringLiteral("ORPHAN"), QStringLiteral("ORP"), 4242);
    f.addQuotes(QStringLiteral("USA"), orphan, { Quote(QDate(2020, 1, 2), 1, 1, 1, 1, 1) });
    f.follow(QStringLiteral("USA"), orphan);
    f.follow(QStringLiteral("Italia"), 999999);
    f.follow(QStringLiteral("Atlantis"), f.stock);
    // a later stock of the same cleaned name replaces the earlier file
    const int twin = f.addStock(
        QStringLiteral("Italia"), QStringLiteral("AB/CD: E"), QStringLiteral("TWIN"), 0);
    f.archivio.BindCountry(QStringLiteral("Italia"));
    auto row = *f.archivio.stock(twin);
    row.id_padre = f.archivio.stock(f.stock)->id_padre;
    f.archivio.UpdateStock(row);
    f.addQuotes(QStringLiteral("Italia"), twin, { Quote(QDate(2021, 6, 1), 2, 2, 2, 2, 2) });
    f.follow(QStringLiteral("Italia"), twin);

    ASSERT_TRUE(ExportCsv(
        f.progetto, f.archivio, f.quotes, f.out, CsvForm::Csv, QLocale(QStringLiteral("en_GB"))));
    EXPECT_EQ(QDir(f.out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("Italia"), QStringLiteral("USA") }));
    EXPECT_EQ(
        QDir(f.out + QStringLiteral("/Italia")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("XYZ") });
    EXPECT_TRUE(ReadFile(f.file("csv")).endsWith("01/06/2021;2;2;2;2;2\r\n"));
    EXPECT_EQ(ReadFile(f.out + QStringLiteral("/USA/") + QString::fromLatin1(NoIndexFolder)
                  + QStringLiteral("/ORPHAN.csv")),
        QByteArray("\"Data\";\"Massimo\";\"Minimo\";\"Apertura\";\"Chiusura\";\"Volumi\"\r\n"
                   "02/01/2020;1;1;1;1;1\r\n"));
    // exporting creates no quote file
    EXPECT_FALSE(QFile::exists(QuoteFilePath(QStringLiteral("Italia"), noQuotes)));
}

TEST(ExportCsv, StocksWhoseNamesCleanToLittleStillGetAFileAndTheExportGoesOn)
{
    const struct
    {
        const char *name;
        const char *symbol;
        const char *file; // "%1" is the stock's id
    } cases[] = {
        { "..", "DOTS.MI", "...csv" },
        { ".", "DOT.MI", "..csv" },
        { "???", "A/B", "AB.csv" },
        { "*:*", "??", "%1.csv" },
        { "LAST", "LAST.MI", "LAST.csv" },
    };
    OneStock f;
    f.archivio.BindCountry(QStringLiteral("Italia"));
    const int index = f.archivio.stock(f.stock)->id_padre;
    QStringList expected { QStringLiteral("ABCD E.csv") };
    for (const auto &c : cases) {
        const int id = f.addStock(QStringLiteral("Italia"), QString::fromLatin1(c.name),
            QString::fromLatin1(c.symbol), index);
        f.addQuotes(QStringLiteral("Italia"), id, { Quote(QDate(2020, 1, 2), id, id, id, id, 1) });
        f.follow(QStringLiteral("Italia"), id);
        expected << QString::fromLatin1(c.file).replace(QStringLiteral("%1"), QString::number(id));
    }

    ASSERT_TRUE(ExportCsv(
        f.progetto, f.archivio, f.quotes, f.out, CsvForm::Csv, QLocale(QStringLiteral("it_IT"))));
    const QString folder = f.out + QStringLiteral("/Italia/XYZ/");
    expected.sort();
    // a name that begins with a dot is a hidden file here
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
    EXPECT_EQ(QDir(f.out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Italia") });
    EXPECT_TRUE(ReadFile(folder + QStringLiteral("...csv")).startsWith("\"Data\""));
}

TEST(ExportCsv, BadFolderNamesAndBlockedFoldersAreNamedAndEarlierFilesStay)
{
    const struct
    {
        const char *indexName;
        bool blockIndexFolder;
        QString expectedInError;
    } cases[] = {
        { "???", false, QStringLiteral("/Italia/???:") },
        { "..", false, QStringLiteral("/Italia/..:") },
        { ".", false, QStringLiteral("/Italia/.:") },
        { "OTHER", true, QStringLiteral("/Italia/OTHER:") },
    };
    for (const auto &c : cases) {
        OneStock f;
        const int other = f.addIndex(QStringLiteral("Italia"), QString::fromLatin1(c.indexName));
        const int later = f.addStock(
            QStringLiteral("Italia"), QStringLiteral("LATER"), QStringLiteral("L"), other);
        f.addQuotes(QStringLiteral("Italia"), later, { Quote(QDate(2020, 1, 2), 1, 1, 1, 1, 1) });
        f.follow(QStringLiteral("Italia"), later);
        if (c.blockIndexFolder)
            WriteFile(f.out + QStringLiteral("/Italia/OTHER"), "a file in the way");

        try {
            ExportCsv(f.progetto, f.archivio, f.quotes, f.out, CsvForm::Csv,
                QLocale(QStringLiteral("it_IT")));
            ADD_FAILURE() << "no error for " << c.indexName;
        } catch (const StoreError &e) {
            EXPECT_TRUE(e.message().startsWith(f.out + c.expectedInError))
                << e.message().toStdString();
        }
        EXPECT_TRUE(
            ReadFile(f.file("csv")).endsWith("15/03/2004;12,45;12,1;12,3;12,4;1500000\r\n"));
        // nothing lands beside the folders either
        EXPECT_EQ(QDir(f.out + QStringLiteral("/Italia")).entryList(QDir::Files | QDir::Hidden),
            c.blockIndexFolder ? QStringList { QStringLiteral("OTHER") } : QStringList {});
        EXPECT_EQ(QDir(f.out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("Italia") });
        EXPECT_EQ(QDir(f.out + QStringLiteral("/Italia/XYZ")).entryList(QDir::Files).size(), 1);
    }
}

TEST(ExportCsv, NoFolderWritesNothing)
{
    OneStock f;
    EXPECT_FALSE(ExportCsv(f.progetto, f.archivio, f.quotes, QString()));
    EXPECT_FALSE(ExportCsv(f.progetto, f.archivio, f.quotes, f.out + QStringLiteral("/none")));
    EXPECT_TRUE(QDir(f.out).isEmpty());
    EXPECT_FALSE(QDir(QStringLiteral("/Italia")).exists());
}

TEST(GeneralNumber, ShortestTextOfFifteenDigits)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        { 0, "0" },
        { -0.0, "0" },
        { 1500000, "1500000" },
        { 12.45, "12,45" },
        { 0.1 + 0.2, "0,3" },
        { 1.0 / 3, "0,333333333333333" },
        { -0.5, "-0,5" },
        { 0.00001, "0,00001" },
        { 0.0000099, "9,9E-6" },
        { 999999999999999, "999999999999999" },
        { 1e15, "1E15" },
        { 123456789012345678.0, "1,23456789012346E17" },
        { 17000000.25, "17000000,25" },
        { 123456.7890123456, "123456,789012346" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(GeneralNumber(c.value, QStringLiteral(",")), QString::fromLatin1(c.text))
            << c.text;
}

TEST(CsvDateFormat, YearsAlwaysHaveFourDigits)
{
    EXPECT_EQ(CsvDateFormat(QLocale(QStringLiteral("it_IT"))), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(CsvDateFormat(QLocale(QStringLiteral("en_US"))), QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(CsvDateFormat(QLocale(QStringLiteral("en_GB"))), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(CsvDateFormat(QLocale(QStringLiteral("de_DE"))), QStringLiteral("dd.MM.yyyy"));
}
