// tavrel-mkdemo REGISTRY PORTFOLIO TEMPLATE FIRST LAST OUTDIR
// Gives every stock that PORTFOLIO follows the simulator's daily rows from FIRST to LAST, as a
// history download of the simulator would store them: OUTDIR/Quotazioni/<Country>/<id>.tvr, each
// a copy of the quote file TEMPLATE. OUTDIR/Archivio/Archivio.tvr is a copy of REGISTRY in which
// those stocks remember LAST as the day of their last history download and carry the change of
// the last day, so that the next download asks only for the years from LAST on. The registry
// is written last: when it exists, the quote files are complete.
#include "QuoteGenerator.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class Database
{
public:
    Database(const fs::path &path, int flags)
        : m_path(path.string())
    {
        if (sqlite3_open_v2(m_path.c_str(), &m_db, flags, nullptr) != SQLITE_OK)
            fail();
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void exec(const std::string &sql)
    {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    [[noreturn]] void fail() const
    {
        throw Failure(m_path + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
    }
    sqlite3 *handle() const { return m_db; }

private:
    std::string m_path;
    sqlite3 *m_db = nullptr;
};

// One statement with its values bound by position from 1.
class Statement
{
public:
    Statement(Database &db, const std::string &sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
            db.fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int at, double value) { return check(sqlite3_bind_double(m_stmt, at, value)); }
    Statement &bind(int at, int value) { return check(sqlite3_bind_int(m_stmt, at, value)); }
    Statement &bind(int at, const std::string &value)
    {
        return check(sqlite3_bind_text(m_stmt, at, value.c_str(), -1, SQLITE_TRANSIENT));
    }
    // true while there is a row to read
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_db.fail();
        return rc == SQLITE_ROW;
    }
    void run()
    {
        step();
        sqlite3_reset(m_stmt);
    }
    std::string text(int column) const
    {
        const auto *p = sqlite3_column_text(m_stmt, column);
        return p ? reinterpret_cast<const char *>(p) : "";
    }
    int integer(int column) const { return sqlite3_column_int(m_stmt, column); }

private:
    Statement &check(int rc)
    {
        if (rc != SQLITE_OK)
            m_db.fail();
        return *this;
    }

    Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

struct Followed
{
    std::string country; // as the portfolio stores it
    int id = 0;
};

std::vector<Followed> followedStocks(const fs::path &portfolio)
{
    Database db(portfolio, SQLITE_OPEN_READONLY);
    Statement rows(db, "SELECT Nazione, id_Azione FROM Portafoglio ORDER BY id");
    std::vector<Followed> out;
    while (rows.step())
        out.push_back({ rows.text(0), rows.integer(1) });
    return out;
}

// the registry's own spelling of a country, which also names its quote folder
std::string canonicalCountry(Database &registry, const std::string &country)
{
    Statement q(registry,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    q.bind(1, country);
    if (!q.step())
        throw Failure("no stock table for the country " + country);
    return q.text(0);
}

std::string symbolOf(Database &registry, const std::string &table, int id)
{
    // the table name comes from the file's own catalogue
    Statement q(registry, "SELECT NomeDown FROM \"" + table + "\" WHERE id = ?");
    q.bind(1, id);
    if (!q.step() || q.text(0).empty())
        throw Failure(table + " has no symbol for the stock " + std::to_string(id));
    return q.text(0);
}

// copied under a temporary name and renamed when filled: a half-made file is never taken
// for a finished one
template <typename Fill> void writeCopy(const fs::path &from, const fs::path &to, Fill fill)
{
    fs::create_directories(to.parent_path());
    fs::path part = to;
    part += ".part";
    fs::copy_file(from, part, fs::copy_options::overwrite_existing);
    fs::permissions(part, fs::perms::owner_write, fs::perm_options::add);
    {
        Database db(part, SQLITE_OPEN_READWRITE);
        db.exec("BEGIN");
        fill(db);
        db.exec("COMMIT");
    }
    fs::rename(part, to);
}

void writeQuotes(Database &quotes, const std::string &country, int id,
    const std::vector<quotegen::Day> &newestFirst)
{
    // the columns a history download fills
    Statement insert(quotes,
        "INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, Data, "
        "Volume) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (auto d = newestFirst.rbegin(); d != newestFirst.rend(); ++d) {
        insert.bind(1, id).bind(2, country).bind(3, d->high).bind(4, d->low).bind(5, d->open);
        insert.bind(6, d->close).bind(7, quotegen::IsoDate(d->date));
        insert.bind(8, double(d->volume)).run();
    }
}

// the change in percent as the quote download works it out: two decimals, halves to even
double variation(double close, double previous)
{
    return std::nearbyint((close - previous) * 100 / previous * 100) / 100;
}

int run(const std::vector<std::string> &args)
{
    const fs::path registry = args[0], portfolio = args[1], seed = args[2], out = args[5];
    const auto first = quotegen::ParseIsoDate(args[3]);
    const auto last = quotegen::ParseIsoDate(args[4]);
    if (!first || !last || *last < *first)
        throw Failure("FIRST and LAST must be days YYYY-MM-DD, FIRST not after LAST");

    const std::vector<Followed> stocks = followedStocks(portfolio);
    writeCopy(registry, out / "Archivio" / "Archivio.tvr", [&](Database &reg) {
        for (const Followed &stock : stocks) {
            const std::string country = canonicalCountry(reg, stock.country);
            const std::string symbol = symbolOf(reg, country, stock.id);
            const auto days = quotegen::PriceSeries(symbol).days(*first, *last);
            if (days.size() < 2)
                throw Failure(symbol + " has fewer than two days of prices in the period");
            writeCopy(seed, out / "Quotazioni" / country / (std::to_string(stock.id) + ".tvr"),
                [&](Database &quotes) { writeQuotes(quotes, country, stock.id, days); });
            Statement stamp(reg,
                "UPDATE \"" + country + "\" SET UltimoStorico = ?, Variazione = ? WHERE id = ?");
            stamp.bind(1, quotegen::IsoDate(*last))
                .bind(2, variation(days[0].close, days[1].close))
                .bind(3, stock.id)
                .run();
        }
    });
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        std::fprintf(
            stderr, "usage: tavrel-mkdemo REGISTRY PORTFOLIO TEMPLATE FIRST LAST OUTDIR\n");
        return 2;
    }
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tavrel-mkdemo: %s\n", e.what());
        return 1;
    }
}
