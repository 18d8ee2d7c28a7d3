#include "ValueHistory.h"

#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "DbTransaction.h"
#include "PreparedStatement.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "SplitUnits.h"
#include "SqliteQuery.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace {

// The balance at the end of a day: that of the last movement on or before it.
class CashByDay
{
public:
    explicit CashByDay(const QList<CashMovement> &movements)
    {
        // movements come by Data, id; an undated one belongs to no day
        for (const CashMovement &m : movements) {
            if (m.Data.isValid())
                m_movements.push_back({ m.Data.toJulianDay(), m.Quantita });
        }
        std::stable_sort(m_movements.begin(), m_movements.end(),
            [](const Entry &a, const Entry &b) { return a.day < b.day; });
    }

    bool empty() const { return m_movements.empty(); }
    QDate firstDay() const { return QDate::fromJulianDay(m_movements.front().day); }

    double at(const QDate &day) const
    {
        const auto after = std::upper_bound(m_movements.begin(), m_movements.end(),
            day.toJulianDay(), [](qint64 d, const Entry &e) { return d < e.day; });
        return after == m_movements.begin() ? 0.0 : std::prev(after)->balance;
    }

private:
    struct Entry
    {
        qint64 day;
        double balance;
    };
    std::vector<Entry> m_movements;
};

struct DayClose
{
    qint64 day; // Julian day
    double close; // split-adjusted
    double split; // the row's Split, which gives the units of a purchase on the day
};

// A stock's closes from its last row on or before `from` through `to`, in date order: one read
// of the file serves every holding of the stock.
std::vector<DayClose> readCloses(const QString &path, const QDate &from, const QDate &to)
{
    std::vector<DayClose> closes;
    QSqlDatabase db = OpenDatabaseFile(path, { QStringLiteral("Valute") });
    const auto closeFile = qScopeGuard([&db] { CloseDatabase(db); });
    // bounds on the next day also take in a day stored with a time of day
    SqliteQuery q(db,
        QStringLiteral("SELECT Data, Chiusura, Split FROM Valute WHERE Data < ? AND Data >= "
                       "COALESCE((SELECT Data FROM Valute WHERE Data < ? "
                       "ORDER BY Data DESC LIMIT 1), '') ORDER BY Data"),
        { SqlDate(to.addDays(1)), SqlDate(from.addDays(1)) });
    while (q.next()) {
        if (q.isNull(0))
            continue;
        const QDate day = DateFromSqlText(q.text(0));
        if (!day.isValid())
            continue;
        QuoteRow r;
        r.Chiusura = q.real(1);
        r.Split = q.real(2);
        closes.push_back({ day.toJulianDay(), r.ChiusuraSplit(), r.Split });
    }
    return closes;
}

struct Holding
{
    const OperazioneRow *operation;
    QString quoteFile;
    QDate last; // the last day it counts
};

// Investiti of every day from start through today. An operation counts from its purchase day,
// provided that day is in the history, through the day before its sale.
std::vector<double> investedByDay(
    const QList<OperazioneRow> &operations, const QDate &start, const QDate &today)
{
    std::vector<double> invested(today < start ? 0 : start.daysTo(today) + 1, 0.0);
    std::vector<Holding> holdings;
    QHash<QString, std::pair<QDate, QDate>> spans; // per quote file, the days any holding needs
    for (const OperazioneRow &op : operations) {
        const QDate bought = op.DataAcquisto;
        if (!bought.isValid() || bought < start || bought > today)
            continue;
        const QDate last
            = op.DataVendita.isValid() ? std::min(op.DataVendita.addDays(-1), today) : today;
        if (last < bought)
            continue;
        // no quotes for the stock: the holding is worth 0
        const auto path = ExistingQuoteFilePath(op.NomeNAzione, op.Id_Azione);
        if (!path)
            continue;
        holdings.push_back({ &op, *path, last });
        auto span = spans.find(*path);
        if (span == spans.end())
            spans.insert(*path, { bought, last });
        else
            *span = { std::min(span->first, bought), std::max(span->second, last) };
    }

    QHash<QString, std::vector<DayClose>> closes;
    for (auto it = spans.cbegin(); it != spans.cend(); ++it)
        closes.insert(it.key(), readCloses(it.key(), it->first, it->second));

    // in the order of the operations, as each day's sum is formed
    const qint64 first = start.toJulianDay();
    for (const Holding &h : holdings) {
        const std::vector<DayClose> &rows = closes[h.quoteFile];
        const qint64 from = h.operation->DataAcquisto.toJulianDay();
        const qint64 to = h.last.toJulianDay();
        // rows before k are on or before the current day
        auto k = std::size_t(std::upper_bound(rows.begin(), rows.end(), from,
                                 [](qint64 d, const DayClose &c) { return d < c.day; })
            - rows.begin());
        // a split after the purchase changes the closes, not the worth of the shares
        const PurchaseUnits units { SplitFactor(k == 0 ? 0.0 : rows[k - 1].split) };
        for (qint64 day = from; day <= to; ++day) {
            while (k < rows.size() && rows[k].day <= day)
                ++k;
            const double close = k == 0 ? 0.0 : units.fromAdjusted(rows[k - 1].close);
            invested[std::size_t(day - first)] += h.operation->Quantita * close;
        }
    }
    return invested;
}

struct StoredDay
{
    qint64 id;
    QDate day;
    bool complete; // neither value empty
    double liquidi;
    double investiti;
};

std::vector<StoredDay> storedDays(const QSqlDatabase &db)
{
    std::vector<StoredDay> rows;
    SqliteQuery q(db, QStringLiteral("SELECT id, Data, Liquidi, Investiti FROM Storico"));
    while (q.next()) {
        rows.push_back({ q.integer(0), q.isNull(1) ? QDate() : DateFromSqlText(q.text(1)),
            !q.isNull(2) && !q.isNull(3), q.real(2), q.real(3) });
    }
    return rows;
}

} // namespace

void RebuildValueHistory(TProgetto &progetto, const QDate &today)
{
    const QSqlDatabase db = progetto.database();
    DbTransaction transaction(db);
    const CashByDay cash(progetto.Contanti());
    if (cash.empty())
        return;
    const QDate start = cash.firstDay().addDays(-1);
    const std::vector<double> invested = investedByDay(progetto.Operazioni(), start, today);

    // rows are kept by id and written only where a value changes
    std::vector<bool> present(invested.size(), false);
    {
        PreparedStatement remove(db, QStringLiteral("DELETE FROM Storico WHERE id=?"));
        PreparedStatement update(
            db, QStringLiteral("UPDATE Storico SET Liquidi=?, Investiti=? WHERE id=?"));
        for (const StoredDay &row : storedDays(db)) {
            if (row.day.isValid() && row.day < start) {
                remove.run({ row.id });
                continue;
            }
            // a row without a day keeps no value
            double liquidi = 0, investiti = 0;
            if (row.day.isValid()) {
                liquidi = cash.at(row.day);
                const auto i = std::size_t(start.daysTo(row.day));
                if (i < invested.size()) {
                    investiti = invested[i];
                    present[i] = true;
                }
            }
            if (!row.complete || row.liquidi != liquidi || row.investiti != investiti)
                update.run({ liquidi, investiti, row.id });
        }
    }
    {
        PreparedStatement insert(
            db, QStringLiteral("INSERT INTO Storico (Data, Liquidi, Investiti) VALUES (?, ?, ?)"));
        for (std::size_t i = 0; i < invested.size(); ++i) {
            if (present[i])
                continue;
            const QDate day = start.addDays(qint64(i));
            insert.run({ SqlDate(day), cash.at(day), invested[i] });
        }
    }
    transaction.commit();
}
