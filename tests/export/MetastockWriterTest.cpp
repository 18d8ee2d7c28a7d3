#include "ExportFixture.h"
#include "Metastock.h"
#include "StoreError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray mbf(double value)
{
    const auto b = FloatToMBF(value);
    return QByteArray(reinterpret_cast<const char *>(b.data()), 4);
}

QByteArray filled(const QByteArray &text, int width, char filler)
{
    return text + QByteArray(width - text.size(), filler);
}

// A writer in a folder of its own.
struct WriterFolder
{
    QTemporaryDir dir;
    TMetastockExport writer;

    WriterFolder()
    {
        writer.setDirectory(dir.path());
        writer.setWriteEMASTER(true);
    }
    QByteArray file(const char *name) const
    {
        return ReadFile(dir.path() + QLatin1Char('/') + QString::fromLatin1(name));
    }
};

} // namespace

TEST(FloatToMBF, GivesTheKnownBytes)
{
    const struct
    {
        double value;
        QByteArray expected;
    } cases[] = {
        { 1.0, bytes({ 0x00, 0x00, 0x00, 0x81 }) },
        { 12.5, bytes({ 0x00, 0x00, 0x48, 0x84 }) },
        { 100.0, bytes({ 0x00, 0x00, 0x48, 0x87 }) },
        { 1040315, bytes({ 0xB0, 0xFB, 0x7D, 0x94 }) },
        { -1.0, bytes({ 0x00, 0x00, 0x80, 0x81 }) },
        { 0.0, bytes({ 0x00, 0x00, 0x00, 0x00 }) },
        { -0.0, bytes({ 0x00, 0x00, 0x00, 0x00 }) },
        { 0.5, bytes({ 0x00, 0x00, 0x00, 0x80 }) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(mbf(c.value).toHex(' '), c.expected.toHex(' ')) << c.value;
}

TEST(DateNumber, CountsYearsFrom1900)
{
    EXPECT_EQ(DateNumber(QDate(1999, 12, 31)), 991231);
    EXPECT_EQ(DateNumber(QDate(2004, 3, 15)), 1040315);
    EXPECT_EQ(DateNumber(QDate(1899, 12, 30)), -8770);
    EXPECT_EQ(DateNumber(QDate(2173, 10, 13)), 2731013);
}

TEST(TMetastockExport, DirectoryGainsOneTrailingSlash)
{
    TMetastockExport writer;
    writer.setDirectory(QStringLiteral("/data/Italia"));
    EXPECT_EQ(writer.Directory(), QStringLiteral("/data/Italia/"));
    writer.setDirectory(QStringLiteral("/data/USA/"));
    EXPECT_EQ(writer.Directory(), QStringLiteral("/data/USA/"));
}

TEST(TMetastockExport, EmptyListGivesTheBareHeaders)
{
    WriterFolder f;
    f.writer.Clear();
    f.writer.WriteMaster();
    EXPECT_EQ(f.file("MASTER"), bytes({ 0, 0, 1, 0 }) + QByteArray(49, '\0'));
    EXPECT_EQ(f.file("EMASTER"), bytes({ 0, 0, 1, 0 }) + QByteArray(188, ' '));

    // without EMASTER only MASTER is written
    QTemporaryDir other;
    TMetastockExport writer;
    writer.setDirectory(other.path());
    writer.WriteMaster();
    EXPECT_TRUE(QFile::exists(other.path() + QStringLiteral("/MASTER")));
    EXPECT_FALSE(QFile::exists(other.path() + QStringLiteral("/EMASTER")));
}

TEST(TMetastockExport, ThreeQuotesOutOfOrderGiveTheExactFiles)
{
    WriterFolder f;
    f.writer.NewStock(QStringLiteral("ACME"), QStringLiteral("ACM.MI"), 6);
    f.writer.AddQuote(QDate(2004, 3, 16), 12.5, 100, 1, 12.5, 0);
    f.writer.AddQuote(QDate(2004, 3, 15), 1, 12.5, 0.5, 100, 1040315);
    f.writer.AddQuote(QDate(2004, 3, 17), 100, 100, 100, 100, 1);
    f.writer.CloseStock();
    f.writer.WriteMaster();

    const QByteArray d15 = bytes({ 0xB0, 0xFB, 0x7D, 0x94 });
    const QByteArray d16 = bytes({ 0xC0, 0xFB, 0x7D, 0x94 });
    const QByteArray d17 = bytes({ 0xD0, 0xFB, 0x7D, 0x94 });
    const QByteArray one = bytes({ 0x00, 0x00, 0x00, 0x81 });
    const QByteArray half = bytes({ 0x00, 0x00, 0x00, 0x80 });
    const QByteArray twelveHalf = bytes({ 0x00, 0x00, 0x48, 0x84 });
    const QByteArray hundred = bytes({ 0x00, 0x00, 0x48, 0x87 });
    const QByteArray zero(4, '\0');

    const QByteArray data = bytes({ 0, 0, 4, 0 }) + QByteArray(20, '\0') // header
        + d16 + twelveHalf + hundred + one + twelveHalf + zero // as given
        + d15 + one + twelveHalf + half + hundred + d15 //
        + d17 + hundred + hundred + hundred + hundred + one;
    EXPECT_EQ(f.file("F1.dat").toHex(' '), data.toHex(' '));

    const QByteArray master = bytes({ 1, 0, 2, 0 }) + QByteArray(49, '\0') // header
        + bytes({ 1, 0x65, 0x00, 24, 6, 0, 0 }) + filled("ACME", 16, ' ') + bytes({ 0, 0 }) //
        + d15 + d17 + "D" + bytes({ 0, 0 }) + filled("ACM.MI", 14, ' ') + bytes({ ' ', ' ', 0 });
    EXPECT_EQ(f.file("MASTER").toHex(' '), master.toHex(' '));

    QByteArray record(192, ' ');
    record[2] = 1;
    record[6] = 6;
    record.replace(11, 16, filled("ACM.MI", 16, '\0'));
    record.replace(32, 16, filled("ACME", 16, '\0'));
    record[60] = 'D';
    record.replace(64, 4, bytes({ 0xB0, 0xFB, 0x7D, 0x49 })); // 1040315 as an IEEE single
    record.replace(72, 4, bytes({ 0xD0, 0xFB, 0x7D, 0x49 }));
    const QByteArray emaster = bytes({ 1, 0, 2, 0 }) + QByteArray(188, ' ') + record;
    EXPECT_EQ(f.file("EMASTER").toHex(' '), emaster.toHex(' '));
}

TEST(TMetastockExport, FieldCountsShapeTheRecord)
{
    const struct
    {
        int fields;
        QByteArray record; // after the date
    } cases[] = {
        { 5, mbf(3) + mbf(1) + mbf(2.5) + mbf(700) },
        { 6, mbf(2) + mbf(3) + mbf(1) + mbf(2.5) + mbf(700) },
        { 7, mbf(2) + mbf(3) + mbf(1) + mbf(2.5) + mbf(700) + QByteArray(4, '\0') },
    };
    for (const auto &c : cases) {
        WriterFolder f;
        f.writer.NewStock(QStringLiteral("X"), QStringLiteral("X"), c.fields);
        f.writer.AddQuote(QDate(2020, 1, 2), 2, 3, 1, 2.5, 700);
        f.writer.CloseStock();
        f.writer.WriteMaster();
        const int length = 4 * c.fields;
        const QByteArray header = bytes({ 0, 0, 2, 0 }) + QByteArray(length - 4, '\0');
        EXPECT_EQ(
            f.file("F1.dat").toHex(' '), QByteArray(header + mbf(1200102) + c.record).toHex(' '))
            << c.fields;
        const QByteArray master = f.file("MASTER");
        EXPECT_EQ(int(master.at(53 + 3)), length);
        EXPECT_EQ(int(master.at(53 + 4)), c.fields);
        EXPECT_EQ(int(f.file("EMASTER").at(192 + 6)), c.fields);
    }
}

TEST(TMetastockExport, NamesAndSymbolsAreCutAndWrittenInWindows1252)
{
    WriterFolder f;
    f.writer.NewStock(
        QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("abcdefghijklmnopqrst"), 6);
    f.writer.CloseStock();
    f.writer.NewStock(QStringLiteral("Società €uro"), QStringLiteral("SOC.MI"), 6);
    f.writer.CloseStock();
    f.writer.WriteMaster();

    const QByteArray master = f.file("MASTER");
    const QByteArray emaster = f.file("EMASTER");
    EXPECT_EQ(master.mid(53 + 7, 16), QByteArray("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(master.mid(53 + 36, 16), QByteArray("abcdefghijklmn  "));
    EXPECT_EQ(emaster.mid(192 + 11, 16), QByteArray("abcdefghijklmn\0\0", 16));
    EXPECT_EQ(emaster.mid(192 + 32, 16), QByteArray("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(master.mid(106 + 7, 16), filled("Societ\xE0 \x80uro", 16, ' '));
    EXPECT_EQ(emaster.mid(384 + 32, 16), filled("Societ\xE0 \x80uro", 16, '\0'));
}

TEST(TMetastockExport, StockWithoutQuotesHasZeroDatesAndAnEmptyDataFile)
{
    WriterFolder f;
    f.writer.NewStock(QStringLiteral("EMPTY"), QStringLiteral("EMP"), 6);
    f.writer.CloseStock();
    f.writer.WriteMaster();
    EXPECT_EQ(f.file("F1.dat"), bytes({ 0, 0, 1, 0 }) + QByteArray(20, '\0'));
    EXPECT_EQ(f.file("MASTER").mid(53 + 25, 8), QByteArray(8, '\0'));
    const QByteArray emaster = f.file("EMASTER");
    EXPECT_EQ(emaster.mid(192 + 64, 4), QByteArray(4, '\0'));
    EXPECT_EQ(emaster.mid(192 + 72, 4), QByteArray(4, '\0'));
}

TEST(TMetastockExport, The256thStockIsRefusedBeforeAnythingChanges)
{
    WriterFolder f;
    for (int i = 1; i <= 255; ++i) {
        f.writer.NewStock(QStringLiteral("S%1").arg(i), QStringLiteral("S%1").arg(i), 6);
        f.writer.CloseStock();
    }
    EXPECT_EQ(f.writer.count(), 255);
    try {
        f.writer.NewStock(QStringLiteral("S256"), QStringLiteral("S256"), 6);
        FAIL() << "the 256th stock was accepted";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("There can be max 255 stocks in one export"));
    }
    EXPECT_EQ(f.writer.count(), 255);
    EXPECT_FALSE(QFile::exists(f.dir.path() + QStringLiteral("/F256.dat")));

    f.writer.WriteMaster();
    const QByteArray master = f.file("MASTER");
    EXPECT_EQ(master.size(), 53 * 256);
    EXPECT_EQ(master.left(4), bytes({ 255, 0, 0, 1 }));
    EXPECT_EQ(quint8(master.at(53 * 255)), 255);
    EXPECT_EQ(master.mid(53 * 255 + 7, 4), QByteArray("S255"));
}

TEST(TMetastockExport, AFileThatCannotBeCreatedIsNamedAndEarlierFilesStay)
{
    WriterFolder f;
    f.writer.NewStock(QStringLiteral("FIRST"), QStringLiteral("F"), 6);
    f.writer.AddQuote(QDate(2020, 1, 2), 1, 1, 1, 1, 1);
    f.writer.CloseStock();
    const QByteArray first = f.file("F1.dat");

    // a folder stands where the data file of the second stock should go
    QDir(f.dir.path()).mkdir(QStringLiteral("F2.dat"));
    try {
        f.writer.NewStock(QStringLiteral("SECOND"), QStringLiteral("S"), 6);
        FAIL() << "no error";
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().contains(f.dir.path() + QStringLiteral("/F2.dat")))
            << e.message().toStdString();
    }
    EXPECT_EQ(f.file("F1.dat"), first);

    f.writer.setDirectory(f.dir.path() + QStringLiteral("/F1.dat/sub"));
    try {
        f.writer.WriteMaster();
        FAIL() << "no error";
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("F1.dat/sub/MASTER")))
            << e.message().toStdString();
    }
}

TEST(TMetastockExport, AnUnfinishedDataFileNeverReplacesTheOldOne)
{
    QTemporaryDir dir;
    WriteFile(dir.path() + QStringLiteral("/F1.dat"), "earlier export");
    {
        TMetastockExport writer;
        writer.setDirectory(dir.path());
        writer.NewStock(QStringLiteral("HALF"), QStringLiteral("H"), 6);
        writer.AddQuote(QDate(2020, 1, 2), 1, 1, 1, 1, 1);
        // destroyed without CloseStock, as when reading the quotes failed
    }
    EXPECT_EQ(ReadFile(dir.path() + QStringLiteral("/F1.dat")), QByteArray("earlier export"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(TMetastockExport, FilesReadBackWithinSinglePrecision)
{
    WriterFolder f;
    struct Row
    {
        QDate day;
        double open, high, low, close, volume;
    };
    QList<QList<Row>> stocks;
    for (int s = 0; s < 3; ++s) {
        QList<Row> rows;
        QDate day(1966 + 20 * s, 1, 3);
        for (int i = 0; i < 400; ++i, day = day.addDays(1 + i % 3)) {
            const double p = 0.0123 + s * 1000 + i * 1.37;
            rows << Row { day, p, p * 1.01, p * 0.99, p + 0.004, 17e6 + i * 12345.0 };
        }
        stocks << rows;
        f.writer.NewStock(QStringLiteral("STOCK %1").arg(s), QStringLiteral("S%1.MI").arg(s), 6);
        for (const Row &r : rows)
            f.writer.AddQuote(r.day, r.open, r.high, r.low, r.close, r.volume);
        f.writer.CloseStock();
    }
    f.writer.WriteMaster();

    const auto read = ReadMetastockFolder(f.dir.path());
    ASSERT_EQ(read.size(), 3);
    for (int s = 0; s < 3; ++s) {
        const MetastockStock &m = read.at(s);
        EXPECT_EQ(m.fileNumber, s + 1);
        EXPECT_EQ(m.name, QByteArray("STOCK ") + QByteArray::number(s));
        EXPECT_EQ(m.symbol, QByteArray("S") + QByteArray::number(s) + ".MI");
        EXPECT_EQ(m.firstDate, float(DateNumber(stocks[s].first().day)));
        EXPECT_EQ(m.lastDate, float(DateNumber(stocks[s].last().day)));
        ASSERT_EQ(m.records.size(), stocks[s].size());
        for (int i = 0; i < m.records.size(); ++i) {
            const Row &r = stocks[s][i];
            const auto &got = m.records[i];
            EXPECT_EQ(got[0], float(DateNumber(r.day)));
            const double want[] = { r.open, r.high, r.low, r.close, r.volume };
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(got[k + 1], float(want[k])) << s << ' ' << i << ' ' << k;
        }
    }
}
