#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

// One trading day of a stock. Empty stored values read as 0.
struct QuoteRow
{
    int id = 0;
    int id_azione = 0;
    QString Nazione;
    double Massimo = 0;
    double Minimo = 0;
    double Apertura = 0;
    double Chiusura = 0;
    QDate Data;
    QTime Ora; // invalid on rows that came from history
    double Volume = 0;
    double Split = 0; // cumulative adjustment in percent
    bool Imposto = false;

    // the split-adjusted prices the program shows and computes with
    double factor() const { return 1.0 + Split / 100.0; }
    double MassimoSplit() const { return Massimo * factor(); }
    double MinimoSplit() const { return Minimo * factor(); }
    double AperturaSplit() const { return Apertura * factor(); }
    double ChiusuraSplit() const { return Chiusura * factor(); }
};
// a whole history is read into one list: it grows by moving bytes, not row by row
Q_DECLARE_TYPEINFO(QuoteRow, Q_RELOCATABLE_TYPE);

// A day's split-adjusted close.
struct ClosingPrice
{
    QDate Data;
    double ChiusuraSplit = 0;
};

// One split of the stock: Split is the change of the price in percent (-50 halves it).
struct SplitRow
{
    int id = 0; // 0 for a row not stored yet
    QDate Data;
    double Split = 0;
};

// Whether splits, in date order, compound into adjustments that can be stored: every stretch
// of rows, whatever splits come after it, gets a finite Split whose factor (1 + Split/100) is
// above 0 and within a trillion either way, so adjusted prices and what is computed from them
// stay finite. The sums are those ApplySplits has the database do.
bool SplitsCompound(const QList<double> &splitsInDateOrder);

// The one open quote file, Quotazioni/<Country>/<id>.tvr.
class TQuotazioni
{
public:
    TQuotazioni() = default; // opens nothing
    ~TQuotazioni();
    TQuotazioni(const TQuotazioni &) = delete;
    TQuotazioni &operator=(const TQuotazioni &) = delete;

    // Closes the current file and opens the one at path. For a missing file onCreated runs
    // first (it empties the stock's UltimoStorico), then the file is copied from the template;
    // a failure of onCreated ends the open with its error and creates nothing. An older file
    // gains Imposto. Throws StoreError naming the file.
    void OpenQuoteFile(const QString &path, const std::function<void()> &onCreated = {});
    void CloseQuoteFile();
    bool isOpen() const { return m_db.isOpen(); }
    QString path() const { return m_path; }
    QSqlDatabase database() const { return m_db; }

    // Split-adjusted close of the day, or of the nearest earlier stored day; 0 when no row is
    // on or before the day.
    double CloseOnOrBefore(const QDate &day) const;

    // every row, by Data
    QList<QuoteRow> Valute() const;
    // rows from the day on (all rows for an invalid day), newest first
    QList<QuoteRow> QuotesSince(const QDate &from) const;
    // the split-adjusted closes from one day through another, both included, oldest first: the
    // closes alone, for charts that read the spans of many stocks
    QList<ClosingPrice> ClosesBetween(const QDate &from, const QDate &to) const;
    std::optional<QuoteRow> QuoteOn(const QDate &day) const;
    // the row of the day, or of the nearest earlier stored day
    std::optional<QuoteRow> QuoteOnOrBefore(const QDate &day) const;
    // the Split of that row: 0 without one or for an invalid day
    double SplitOnOrBefore(const QDate &day) const;
    // the row of the newest day, and the oldest day stored
    std::optional<QuoteRow> LatestQuote() const;
    std::optional<QDate> FirstQuoteDay() const;
    // the rows whose four prices are all above 0, newest first
    QList<QuoteRow> PricedRows() const;
    // the newest count rows of the stock, newest first
    QList<QuoteRow> Newest(int count, int idAzione, const QString &nazione) const;

    // A row entered by hand: fixed (Imposto), without split adjustment and without time.
    // Returns its id.
    int InsertFixedQuote(const QuoteRow &row);
    // prices, volume and Imposto of the row with the id
    void UpdateQuote(const QuoteRow &row);
    void DeleteQuote(int id);

    // the splits, newest first
    QList<SplitRow> Splits() const;
    // stores a new row (id 0) or updates a stored one; returns its id
    int SaveSplit(const SplitRow &row);
    void DeleteSplit(int id);
    // Gives every row the compounded adjustment of all splits dated strictly after its day,
    // (1 + Split/100) = product of (1 + s/100). One transaction: a failure changes nothing.
    // Throws StoreError, writing nothing, when the splits do not compound (SplitsCompound).
    void ApplySplits();

private:
    QList<QuoteRow> select(const QString &tail, const QVariantList &values) const;

    QSqlDatabase m_db;
    QString m_path;
    mutable std::optional<QSqlQuery> m_closeQuery;
};
