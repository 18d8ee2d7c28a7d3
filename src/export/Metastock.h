#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QSaveFile;

// (year - 1900) * 10000 + month * 100 + day: 15 March 2004 gives 1040315.
int DateNumber(const QDate &date);
// A number as a 4-byte Microsoft Binary Format single, in file order.
std::array<std::uint8_t, 4> FloatToMBF(double value);

// Writes daily histories as a MetaStock data folder: F<n>.dat per security, then MASTER and,
// when asked, EMASTER. It only writes: every export creates its files anew. Each file goes
// through a temporary file, so a failure never leaves a half-written one behind.
class TMetastockExport
{
public:
    TMetastockExport();
    // an unfinished data file is discarded, not completed
    ~TMetastockExport();
    TMetastockExport(const TMetastockExport &) = delete;
    TMetastockExport &operator=(const TMetastockExport &) = delete;

    static constexpr int MaxStocks = 255;

    QString Directory() const { return m_directory; }
    // appends "/" when the folder does not end with one
    void setDirectory(const QString &folder);
    bool WriteEMASTER() const { return m_writeEMaster; }
    void setWriteEMASTER(bool write) { m_writeEMaster = write; }

    // empties the list; an open data file stays open and no file is touched
    void Clear();
    // Lists a security (name cut to 16 characters, symbol to 14) and creates its data file
    // with an empty header block. Fields per record: 5, 6 or 7. A data file still open is
    // completed first. Throws StoreError naming the file, or for a 256th security before
    // anything changes.
    void NewStock(const QString &name, const QString &symbol, int fieldCount);
    void AddQuote(
        const QDate &date, double open, double high, double low, double close, double volume);
    // writes the record count and completes the data file; nothing when none is open
    void CloseStock();
    // writes MASTER (and EMASTER) for the whole list, which stays as it is
    void WriteMaster();

    int count() const { return int(m_stocks.size()); }

private:
    struct TStockData
    {
        QString StockName;
        QString StockSymbol;
        int FieldCount = 6;
        // empty until a quote is added; a security without quotes shows 0 as its dates
        std::optional<QDate> FirstDate;
        std::optional<QDate> LastDate;
    };

    void write(const char *data, qint64 size);

    QString m_directory;
    QList<TStockData> m_stocks;
    int m_currentIndex = -1;
    std::unique_ptr<QSaveFile> m_dataFile;
    std::uint16_t m_recordCount = 0;
    bool m_writeEMaster = false;
};
