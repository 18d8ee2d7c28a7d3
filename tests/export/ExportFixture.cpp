#include "ExportFixture.h"

#include "DbTransaction.h"
#include "ProgramData.h"
#include "SqlUtil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

ExportFixture::ExportFixture()
{
    root.addPortfolioFile(QStringLiteral("1.por"));
    progetto.OpenPortfolio(QStringLiteral("1.por"));
}

int ExportFixture::addIndex(const QString &country, const QString &name)
{
    archivio.BindCountry(country);
    return archivio.AppendIndex({ 0, name, QStringLiteral("^") + name, 0 });
}

int ExportFixture::addStock(
    const QString &country, const QString &name, const QString &symbol, int indexId)
{
    archivio.BindCountry(country);
    return archivio.AppendStock({ 0, name, symbol, 0, indexId, {}, {} });
}

void ExportFixture::follow(const QString &country, int stockId)
{
    PortafoglioRow row;
    row.Nazione = country;
    row.id_Azione = stockId;
    progetto.AppendPortafoglio(row);
}

void ExportFixture::addQuotes(const QString &country, int stockId, const QList<QuoteRow> &rows)
{
    QDir().mkpath(QuoteFolder(country));
    TQuotazioni file;
    file.OpenQuoteFile(QuoteFilePath(country, stockId));
    DbTransaction t(file.database());
    for (const QuoteRow &r : rows)
        RunSql(file.database(),
            QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, "
                           "Chiusura, Data, Volume, Split, Imposto) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            { stockId, country, r.Massimo, r.Minimo, r.Apertura, r.Chiusura, SqlDate(r.Data),
                r.Volume, r.Split });
    t.commit();
}

QString ExportFixture::folder(const QString &name) const
{
    const QString path = root.file(name);
    QDir().mkpath(path);
    return path;
}

QuoteRow Quote(const QDate &day, double open, double high, double low, double close, double volume,
    double split)
{
    QuoteRow r;
    r.Data = day;
    r.Apertura = open;
    r.Massimo = high;
    r.Minimo = low;
    r.Chiusura = close;
    r.Volume = volume;
    r.Split = split;
    return r;
}

namespace {

int word(const QByteArray &bytes, int at)
{
    return quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8);
}

float single(const QByteArray &bytes, int at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t(quint8(bytes.at(at + i))) << (8 * i);
    return std::bit_cast<float>(bits);
}

QByteArray trimmedRight(QByteArray field, char filler)
{
    while (!field.isEmpty() && field.endsWith(filler))
        field.chop(1);
    return field;
}

} // namespace

float MbfToFloat(const char *b)
{
    const auto exponent = quint8(b[3]);
    if (exponent == 0)
        return 0;
    const std::uint32_t bits = (std::uint32_t(quint8(b[2]) & 0x80) << 24)
        | (std::uint32_t(exponent - 2) << 23) | (std::uint32_t(quint8(b[2]) & 0x7F) << 16)
        | (std::uint32_t(quint8(b[1])) << 8) | quint8(b[0]);
    return std::bit_cast<float>(bits);
}

QList<MetastockStock> ReadMetastockFolder(const QString &folder)
{
    QList<MetastockStock> stocks;
    const QByteArray master = ReadFile(folder + QStringLiteral("/MASTER"));
    const QByteArray emaster = ReadFile(folder + QStringLiteral("/EMASTER"));
    if (master.size() < 53 || emaster.size() < 192) {
        ADD_FAILURE() << "no index files in " << folder.toStdString();
        return stocks;
    }
    const int n = word(master, 0);
    EXPECT_EQ(word(master, 2), n + 1);
    EXPECT_EQ(master.size(), 53 * (n + 1));
    EXPECT_EQ(word(emaster, 0), n);
    EXPECT_EQ(word(emaster, 2), n + 1);
    EXPECT_EQ(emaster.size(), 192 * (n + 1));
    for (int i = 1; i <= n && 53 * i + 53 <= master.size(); ++i) {
        const QByteArray m = master.mid(53 * i, 53);
        const QByteArray e = emaster.mid(192 * i, 192);
        MetastockStock s;
        s.fileNumber = quint8(m.at(0));
        EXPECT_EQ(word(m, 1), 101);
        const int recordLength = quint8(m.at(3));
        s.fieldCount = quint8(m.at(4));
        EXPECT_EQ(recordLength, 4 * s.fieldCount);
        s.name = trimmedRight(m.mid(7, 16), ' ');
        s.firstDate = MbfToFloat(m.constData() + 25);
        s.lastDate = MbfToFloat(m.constData() + 29);
        EXPECT_EQ(m.at(33), 'D');
        s.symbol = trimmedRight(m.mid(36, 14), ' ');
        EXPECT_EQ(m.mid(50, 3), QByteArray("  \0", 3));

        EXPECT_EQ(quint8(e.at(2)), s.fileNumber);
        EXPECT_EQ(quint8(e.at(6)), s.fieldCount);
        EXPECT_EQ(trimmedRight(e.mid(11, 16), '\0'), s.symbol);
        EXPECT_EQ(trimmedRight(e.mid(32, 16), '\0'), s.name);
        EXPECT_EQ(e.at(60), 'D');
        EXPECT_EQ(single(e, 64), s.firstDate);
        EXPECT_EQ(single(e, 72), s.lastDate);

        const QByteArray data = ReadFile(folder + QStringLiteral("/F%1.dat").arg(s.fileNumber));
        if (data.size() < recordLength) {
            ADD_FAILURE() << "data file " << s.fileNumber << " missing in " << folder.toStdString();
            continue;
        }
        const int count = word(data, 2);
        EXPECT_EQ(data.size(), recordLength * count);
        for (int r = 1; r < count && recordLength * (r + 1) <= data.size(); ++r) {
            std::array<float, 7> fields {};
            for (int f = 0; f < s.fieldCount; ++f)
                fields[f] = MbfToFloat(data.constData() + recordLength * r + 4 * f);
            s.records << fields;
        }
        stocks << s;
    }
    return stocks;
}
