#include "ExportFixture.h"
#include "ExportRoutines.h"
#include "Metastock.h"
#include "ProgramData.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

TEST(ExportMetastock, OneFolderPerCountryWithEveryStockOfItEvenWhenRowsAreNotContiguous)
{
    ExportFixture f;
    const int mib = f.addIndex(QStringLiteral("Italia"), QStringLiteral("MIB"));
    const int eni = f.addStock(QStringLiteral("Italia"), QStringLiteral("ENI SPA ORDINARIE AZIONI"),
        QStringLiteral("ENI.MI"), mib);
    const int fiat
        = f.addStock(QStringLiteral("Italia"), QStringLiteral("FIAT"), QStringLiteral("F.MI"), mib);
    const int dow = f.addIndex(QStringLiteral("USA"), QStringLiteral("DOW"));
    const int ibm
        = f.addStock(QStringLiteral("USA"), QStringLiteral("IBM"), QStringLiteral("IBM"), dow);
    // split-adjusted prices, volumes as stored
    f.addQuotes(QStringLiteral("Italia"), eni,
        { Quote(QDate(2004, 3, 15), 20, 22, 18, 21, 1500000, -50),
            Quote(QDate(2004, 3, 16), 11, 12, 10, 11.5, 900000) });
    f.addQuotes(QStringLiteral("USA"), ibm, { Quote(QDate(1999, 12, 31), 100, 101, 99, 100.5, 0) });
    f.follow(QStringLiteral("Italia"), eni);
    f.follow(QStringLiteral("usa"), ibm);
    f.follow(QStringLiteral("Italia"), 999999); // missing from the registry: skipped
    f.follow(QStringLiteral("ITALIA"), fiat); // no quote file: listed without quotes
    f.follow(QStringLiteral("Atlantis"), eni); // not a country: skipped

    const QString out = f.folder(QStringLiteral("Dati"));
    RecordingProgress progress;
    ASSERT_TRUE(ExportMetastock(f.progetto, f.archivio, f.quotes, out, progress, true));

    // the chosen folder itself gets no index files
    EXPECT_EQ(entries(out), (QStringList { QStringLiteral("Italia"), QStringLiteral("USA") }));
    EXPECT_EQ(entries(out + QStringLiteral("/Italia")),
        (QStringList { QStringLiteral("EMASTER"), QStringLiteral("F1.dat"),
            QStringLiteral("F2.dat"), QStringLiteral("MASTER") }));

    const auto italia = ReadMetastockFolder(out + QStringLiteral("/Italia"));
    ASSERT_EQ(italia.size(), 2);
    EXPECT_EQ(italia[0].name, QByteArray("ENI SPA ORDINARI"));
    EXPECT_EQ(italia[0].symbol, QByteArray("ENI.MI"));
    EXPECT_EQ(italia[0].fieldCount, 6);
    EXPECT_EQ(italia[0].firstDate, 1040315.0f);
    EXPECT_EQ(italia[0].lastDate, 1040316.0f);
    ASSERT_EQ(italia[0].records.size(), 2);
    const std::array<float, 7> first = { 1040315, 10, 11, 9, 10.5, 1500000, 0 };
    EXPECT_EQ(italia[0].records[0], first);
    EXPECT_EQ(italia[1].name, QByteArray("FIAT"));
    EXPECT_EQ(italia[1].firstDate, 0.0f);
    EXPECT_EQ(italia[1].lastDate, 0.0f);
    EXPECT_TRUE(italia[1].records.isEmpty());
    EXPECT_FALSE(QFile::exists(QuoteFilePath(QStringLiteral("Italia"), fiat)));

    const auto usa = ReadMetastockFolder(out + QStringLiteral("/USA"));
    ASSERT_EQ(usa.size(), 1);
    EXPECT_EQ(usa[0].fileNumber, 1);
    EXPECT_EQ(usa[0].records.value(0)[4], 100.5f);

    EXPECT_EQ(progress.caption, StrPlain(23));
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.outerRange, 5);
    EXPECT_EQ(progress.outerSteps, 5);
    EXPECT_EQ(progress.innerSteps, 3);
    EXPECT_GE(progress.keptAlive, 4);
}

TEST(ExportMetastock, EveryTwoHundredFiftyRowsStartANumberedFolder)
{
    ExportFixture f;
    const int index = f.addIndex(QStringLiteral("Italia"), QStringLiteral("ALL"));
    for (int i = 1; i <= 300; ++i)
        f.follow(QStringLiteral("Italia"),
            f.addStock(QStringLiteral("Italia"), QStringLiteral("STOCK %1").arg(i),
                QStringLiteral("S%1.MI").arg(i), index));
    const QString out = f.folder(QStringLiteral("Dati"));
    RecordingProgress progress;
    ASSERT_TRUE(ExportMetastock(f.progetto, f.archivio, f.quotes, out, progress, false));
    EXPECT_EQ(progress.shown, 0);

    EXPECT_EQ(entries(out), (QStringList { QStringLiteral("Italia"), QStringLiteral("Italia1") }));
    const auto first = ReadMetastockFolder(out + QStringLiteral("/Italia"));
    const auto second = ReadMetastockFolder(out + QStringLiteral("/Italia1"));
    ASSERT_EQ(first.size(), 250);
    ASSERT_EQ(second.size(), 50);
    EXPECT_EQ(first.last().name, QByteArray("STOCK 250"));
    EXPECT_EQ(second.first().fileNumber, 1);
    EXPECT_EQ(second.first().name, QByteArray("STOCK 251"));
    EXPECT_EQ(second.last().name, QByteArray("STOCK 300"));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/Italia1/F51.dat")));
}

TEST(ExportMetastock, NoFolderOrAnEmptyPortfolioWritesNothing)
{
    ExportFixture f;
    const QString out = f.folder(QStringLiteral("Dati"));
    NullProgress progress;
    EXPECT_TRUE(ExportMetastock(f.progetto, f.archivio, f.quotes, out, progress, true));
    EXPECT_TRUE(entries(out).isEmpty());

    f.follow(QStringLiteral("Italia"),
        f.addStock(QStringLiteral("Italia"), QStringLiteral("X"), QStringLiteral("X"), 0));
    RecordingProgress unseen;
    EXPECT_FALSE(ExportMetastock(f.progetto, f.archivio, f.quotes, QString(), unseen, true));
    EXPECT_FALSE(ExportMetastock(
        f.progetto, f.archivio, f.quotes, out + QStringLiteral("/none"), unseen, true));
    EXPECT_EQ(unseen.shown, 0);
    EXPECT_TRUE(entries(out).isEmpty());
    EXPECT_FALSE(QDir(f.root.path()).exists(QStringLiteral("Italia")));
}

TEST(ExportMetastock, FailureNamesTheFolderKeepsEarlierFoldersAndGivesTheModulesBack)
{
    ExportFixture f;
    const int it
        = f.addStock(QStringLiteral("Italia"), QStringLiteral("ITA"), QStringLiteral("I"), 0);
    const int us = f.addStock(QStringLiteral("USA"), QStringLiteral("USA"), QStringLiteral("U"), 0);
    f.addQuotes(QStringLiteral("Italia"), it, { Quote(QDate(2020, 1, 2), 1, 1, 1, 1, 1) });
    f.follow(QStringLiteral("Italia"), it);
    f.follow(QStringLiteral("USA"), us);
    const QString out = f.folder(QStringLiteral("Dati"));
    WriteFile(out + QStringLiteral("/USA"), "a file in the way");

    // the main window's positions before the export
    f.archivio.BindCountry(QStringLiteral("Germany"));
    const QString shown = QuoteFilePath(QStringLiteral("Italia"), it);
    f.quotes.OpenQuoteFile(shown);
    NullProgress progress;
    try {
        ExportMetastock(f.progetto, f.archivio, f.quotes, out, progress, false);
        FAIL() << "no error";
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().startsWith(out + QStringLiteral("/USA:")))
            << e.message().toStdString();
    }
    EXPECT_EQ(ReadMetastockFolder(out + QStringLiteral("/Italia")).size(), 1);
    EXPECT_EQ(f.archivio.boundCountry(), QStringLiteral("Germany"));
    EXPECT_EQ(f.quotes.path(), shown);
}
