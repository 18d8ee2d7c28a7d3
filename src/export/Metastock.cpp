#include "Metastock.h"

#include "ExportFiles.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QSaveFile>

#include <bit>
#include <cstring>

namespace {

constexpr int kMasterSize = 53;
constexpr int kEMasterSize = 192;

int recordLength(int fieldCount)
{
    return fieldCount == 5 ? 20 : fieldCount == 6 ? 24 : 28;
}

void putWord(char *at, std::uint16_t value)
{
    at[0] = char(value & 0xFF);
    at[1] = char(value >> 8);
}

void putMbf(char *at, double value)
{
    const auto bytes = FloatToMBF(value);
    std::memcpy(at, bytes.data(), 4);
}

void putSingle(char *at, double value)
{
    const auto bits = std::bit_cast<std::uint32_t>(float(value));
    for (int i = 0; i < 4; ++i)
        at[i] = char((bits >> (8 * i)) & 0xFF);
}

// the text's 8-bit characters, without terminator; the caller has filled the field
void putText(char *at, const QString &text)
{
    const QByteArray bytes = EncodeWindows1252(text);
    std::memcpy(at, bytes.constData(), size_t(bytes.size()));
}

int dateField(const std::optional<QDate> &date)
{
    return date ? DateNumber(*date) : 0;
}

// N and N + 1, then the filler of the rest of the header
QByteArray indexHeader(int size, char filler, int count)
{
    QByteArray header(size, filler);
    putWord(header.data(), std::uint16_t(count));
    putWord(header.data() + 2, std::uint16_t(count + 1));
    return header;
}

} // namespace

int DateNumber(const QDate &date)
{
    return (date.year() - 1900) * 10000 + date.month() * 100 + date.day();
}

std::array<std::uint8_t, 4> FloatToMBF(double value)
{
    const float single = float(value);
    if (single == 0.0f)
        return { 0, 0, 0, 0 };
    const auto bits = std::bit_cast<std::uint32_t>(single);
    const std::uint8_t sign = std::uint8_t(bits >> 31);
    const std::uint8_t exponent = std::uint8_t((bits >> 23) & 0xFF);
    const std::uint32_t fraction = bits & 0x7FFFFF;
    return { std::uint8_t(fraction & 0xFF), std::uint8_t((fraction >> 8) & 0xFF),
        std::uint8_t((sign << 7) | ((fraction >> 16) & 0x7F)), std::uint8_t(exponent + 2) };
}

TMetastockExport::TMetastockExport() = default;

TMetastockExport::~TMetastockExport()
{
    // QSaveFile drops its temporary file unless committed
    m_dataFile.reset();
}

void TMetastockExport::setDirectory(const QString &folder)
{
    m_directory = folder;
    if (!m_directory.isEmpty() && !m_directory.endsWith(QLatin1Char('/')))
        m_directory += QLatin1Char('/');
}

void TMetastockExport::Clear()
{
    m_stocks.clear();
}

void TMetastockExport::NewStock(const QString &name, const QString &symbol, int fieldCount)
{
    if (m_stocks.size() >= MaxStocks)
        throw StoreError(QStringLiteral("There can be max 255 stocks in one export"));
    CloseStock();
    const int index = int(m_stocks.size());
    auto file = CreateExportFile(m_directory + QStringLiteral("F%1.dat").arg(index + 1));
    const QByteArray header(recordLength(fieldCount), '\0');
    WriteExportData(*file, header.constData(), header.size());

    m_stocks.append({ name.left(16), symbol.left(14), fieldCount, std::nullopt, std::nullopt });
    m_currentIndex = index;
    m_dataFile = std::move(file);
    m_recordCount = 1;
}

void TMetastockExport::AddQuote(
    const QDate &date, double open, double high, double low, double close, double volume)
{
    if (!m_dataFile)
        return;
    TStockData &stock = m_stocks[m_currentIndex];
    if (!stock.FirstDate || date < *stock.FirstDate)
        stock.FirstDate = date;
    if (!stock.LastDate || date > *stock.LastDate)
        stock.LastDate = date;

    std::array<char, 28> record {};
    char *at = record.data();
    putMbf(at, DateNumber(date));
    at += 4;
    if (stock.FieldCount > 5) {
        putMbf(at, open);
        at += 4;
    }
    for (double v : { high, low, close, volume }) {
        putMbf(at, v);
        at += 4;
    }
    if (stock.FieldCount > 6) {
        putMbf(at, 0); // open interest
        at += 4;
    }
    write(record.data(), at - record.data());
    ++m_recordCount;
}

void TMetastockExport::CloseStock()
{
    if (!m_dataFile)
        return;
    const std::unique_ptr<QSaveFile> file = std::move(m_dataFile);
    char count[2];
    putWord(count, m_recordCount);
    if (!file->seek(2))
        throw StoreError(QStringLiteral("%1: %2").arg(file->fileName(), file->errorString()));
    WriteExportData(*file, count, 2);
    CommitExportFile(*file);
}

void TMetastockExport::write(const char *data, qint64 size)
{
    try {
        WriteExportData(*m_dataFile, data, size);
    } catch (...) {
        m_dataFile.reset();
        throw;
    }
}

void TMetastockExport::WriteMaster()
{
    // both are dropped unless every record was written
    const auto master = CreateExportFile(m_directory + QStringLiteral("MASTER"));
    std::unique_ptr<QSaveFile> emaster;
    if (m_writeEMaster)
        emaster = CreateExportFile(m_directory + QStringLiteral("EMASTER"));

    const int n = int(m_stocks.size());
    QByteArray masterBytes = indexHeader(kMasterSize, '\0', n);
    QByteArray emasterBytes = indexHeader(kEMasterSize, ' ', n);
    for (int i = 0; i < n; ++i) {
        const TStockData &s = m_stocks.at(i);
        const auto fileNumber = char(i + 1);

        QByteArray r(kMasterSize, '\0');
        r[0] = fileNumber;
        putWord(r.data() + 1, 101);
        r[3] = char(recordLength(s.FieldCount));
        r[4] = char(s.FieldCount);
        std::memset(r.data() + 7, ' ', 16);
        putText(r.data() + 7, s.StockName);
        putMbf(r.data() + 25, dateField(s.FirstDate));
        putMbf(r.data() + 29, dateField(s.LastDate));
        r[33] = 'D';
        std::memset(r.data() + 36, ' ', 16); // the symbol's 14 and two spaces after it
        putText(r.data() + 36, s.StockSymbol);
        masterBytes += r;

        QByteArray e(kEMasterSize, ' ');
        e[2] = fileNumber;
        e[6] = char(s.FieldCount);
        std::memset(e.data() + 11, '\0', 16);
        putText(e.data() + 11, s.StockSymbol);
        std::memset(e.data() + 32, '\0', 16);
        putText(e.data() + 32, s.StockName);
        e[60] = 'D';
        putSingle(e.data() + 64, dateField(s.FirstDate));
        putSingle(e.data() + 72, dateField(s.LastDate));
        emasterBytes += e;
    }

    WriteExportData(*master, masterBytes.constData(), masterBytes.size());
    if (emaster)
        WriteExportData(*emaster, emasterBytes.constData(), emasterBytes.size());
    CommitExportFile(*master);
    if (emaster)
        CommitExportFile(*emaster);
}
