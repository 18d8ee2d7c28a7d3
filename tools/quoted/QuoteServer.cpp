#include "QuoteServer.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <ctime>
#include <stdexcept>

namespace {

using quotegen::Date;

std::string upper(std::string text)
{
    for (char &c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}

template <typename Number = int> std::optional<Number> toInt(const std::string &text)
{
    Number value = 0;
    const auto *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

std::string percentDecode(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0
            && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool matchesAny(const std::vector<std::string> &patterns, const std::string &target)
{
    return std::any_of(patterns.begin(), patterns.end(),
        [&](const std::string &p) { return target.find(p) != std::string::npos; });
}

// numbers of the Italian-language site: decimal comma
std::string comma(double value, int decimals)
{
    std::string text = quotegen::FixedNumber(value, decimals);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string signedComma(double value, int decimals)
{
    std::string text = value >= 0 ? "+" : "";
    text += comma(value, decimals);
    return text;
}

std::string historyLine(const quotegen::Day &d)
{
    using quotegen::FixedNumber;
    return quotegen::IsoDate(d.date) + ',' + FixedNumber(d.open, 3) + ',' + FixedNumber(d.high, 3)
        + ',' + FixedNumber(d.low, 3) + ',' + FixedNumber(d.close, 3) + ','
        + std::to_string(d.volume) + ',' + FixedNumber(d.close, 3) + '\n';
}

// where the nth comma of a line stands, counted from 1
std::size_t nthComma(const std::string &line, int n)
{
    std::size_t at = line.find(',');
    for (int i = 1; i < n && at != std::string::npos; ++i)
        at = line.find(',', at + 1);
    return at;
}

// one of the ways a line comes back damaged, in turn
std::string damage(const std::string &line, std::size_t which)
{
    switch (which % 4) {
    case 0: // cut after the low
        return line.substr(0, nthComma(line, 4)) + '\n';
    case 1: { // a placeholder for the close
        const std::size_t from = nthComma(line, 4) + 1;
        return line.substr(0, from) + "N/A" + line.substr(nthComma(line, 5));
    }
    case 2: // a date written the other way
        return "30-Jun-05" + line.substr(line.find(','));
    default:
        return "\n";
    }
}

constexpr const char *kChartPath = "/v8/finance/chart/";

// what a service behind a portal may send in place of its data
const char *const kWebPage = "<!DOCTYPE html>\n<html>\n<head><title>Quotes</title></head>\n"
                             "<body><p>The page is not available, try again later.</p></body>\n"
                             "</html>\n";

} // namespace

QuotedOptions ParseQuotedOptions(const std::vector<std::string> &args)
{
    QuotedOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const auto value = [&]() -> const std::string & {
            if (i + 1 >= args.size())
                throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        // SYMBOL=YYYY-MM-DD into a map by symbol in capitals
        const auto symbolDate = [&](std::map<std::string, Date> &into) {
            const std::string &text = value();
            const auto eq = text.rfind('=');
            const auto date = eq == std::string::npos ? std::nullopt
                                                      : quotegen::ParseIsoDate(text.substr(eq + 1));
            if (!date || eq == 0)
                throw std::invalid_argument(arg + ": expected SYMBOL=YYYY-MM-DD: " + text);
            into[upper(text.substr(0, eq))] = *date;
        };
        const auto number = [&](int low, int high) {
            const std::string &text = value();
            const auto n = toInt(text);
            if (!n || *n < low || *n > high)
                throw std::invalid_argument(arg + ": not a number from " + std::to_string(low)
                    + " to " + std::to_string(high) + ": " + text);
            return *n;
        };
        if (arg == "--port") {
            o.port = number(0, 65535);
        } else if (arg == "--root") {
            o.registry = value() + "/Archivio/Archivio.tvr";
        } else if (arg == "--registry") {
            o.registry = value();
        } else if (arg == "--fail") {
            o.fail.push_back(value());
        } else if (arg == "--fail-status") {
            o.failStatus = number(400, 599);
        } else if (arg == "--slow") {
            o.slow.push_back(value());
        } else if (arg == "--delay") {
            o.delayMs = number(0, 3600000);
        } else if (arg == "--hang") {
            o.hang.push_back(value());
        } else if (arg == "--malformed") {
            o.malformed.push_back(value());
        } else if (arg == "--huge") {
            o.huge.push_back(value());
        } else if (arg == "--html") {
            o.html.push_back(value());
        } else if (arg == "--today") {
            const std::string &text = value();
            o.today = quotegen::ParseIsoDate(text);
            if (!o.today)
                throw std::invalid_argument("--today: not a date YYYY-MM-DD: " + text);
        } else if (arg == "--first-day") {
            symbolDate(o.firstDays);
        } else if (arg == "--split") {
            symbolDate(o.splits);
        } else if (arg == "--nulls") {
            o.nulls.push_back(value());
        } else if (arg == "--chart-error") {
            o.chartError.push_back(value());
        } else if (arg == "--busy") {
            o.busy.push_back(value());
        } else if (arg == "--midnight") {
            o.midnight.push_back(value());
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    return o;
}

std::string QuotedUsage()
{
    return "usage: tavrel-quoted [options]\n"
           "  --port N              loopback port (default "
        + std::to_string(kQuotedDefaultPort)
        + ", 0 for any free one)\n"
          "  --root DIR            read index members from DIR/Archivio/Archivio.tvr\n"
          "  --registry FILE       read index members from FILE\n"
          "  --today YYYY-MM-DD    the last day with prices (default: today)\n"
          "  --first-day SYM=DATE  the first trading day of a symbol\n"
          "  --fail TEXT           requests whose path and query hold TEXT fail\n"
          "  --fail-status CODE    the HTTP status of those failures (default 404)\n"
          "  --slow TEXT           requests holding TEXT are answered after --delay ms (2000)\n"
          "  --hang TEXT           requests holding TEXT are never answered\n"
          "  --malformed TEXT      answers to requests holding TEXT carry damaged lines\n"
          "  --huge TEXT           answers to requests holding TEXT are several megabytes\n"
          "  --html TEXT           requests holding TEXT get a web page with status 200\n"
          "  --nulls TEXT          chart rows of requests holding TEXT have null days\n"
          "  --chart-error TEXT    chart requests holding TEXT get an error answer\n"
          "  --busy TEXT           the first, third... of the same request holding TEXT get 429\n"
          "  --split SYM=DATE      the chart answers of a symbol carry a 2:1 split that day\n"
          "  --midnight TEXT       chart rows of requests holding TEXT are stamped at midnight\n"
          "The first line on standard output is the address served.\n";
}

std::map<std::string, std::vector<std::string>> ReadIndexMembers(const std::string &registryPath)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(registryPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error(registryPath + ": " + message);
    }
    std::map<std::string, std::vector<std::string>> members;
    std::string failure;
    const auto rows = [&](const std::string &sql, auto &&onRow) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            failure = sqlite3_errmsg(db);
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            onRow(stmt);
        sqlite3_finalize(stmt);
    };
    const auto text = [](sqlite3_stmt *stmt, int column) {
        const auto *p = sqlite3_column_text(stmt, column);
        return p ? std::string(reinterpret_cast<const char *>(p)) : std::string();
    };
    std::vector<std::string> countries;
    rows("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '%Padre'",
        [&](sqlite3_stmt *s) { countries.push_back(text(s, 0).substr(0, text(s, 0).size() - 5)); });
    for (const std::string &country : countries) {
        // the names come from the file's own catalogue; quoted all the same
        const std::string stocks = "\"" + country + "\"";
        const std::string indices = "\"" + country + "Padre\"";
        rows("SELECT i.NomeDown, s.NomeDown FROM " + indices + " i JOIN " + stocks
                + " s ON s.id_padre = i.id WHERE trim(coalesce(i.NomeDown, '')) <> '' ORDER BY "
                  "s.id",
            [&](sqlite3_stmt *s) { members[upper(text(s, 0))].push_back(text(s, 1)); });
    }
    sqlite3_close(db);
    if (!failure.empty())
        throw std::runtime_error(registryPath + ": " + failure);
    return members;
}

QuoteResponder::QuoteResponder(QuotedOptions options)
    : m_options(std::move(options))
{
    if (!m_options.registry.empty())
        m_members = ReadIndexMembers(m_options.registry);
}

quotegen::PriceSeries QuoteResponder::series(const std::string &symbol) const
{
    const auto first = m_options.firstDays.find(upper(symbol));
    if (first != m_options.firstDays.end())
        return quotegen::PriceSeries(symbol, first->second);
    return quotegen::PriceSeries(symbol);
}

Date QuoteResponder::today() const
{
    if (m_options.today)
        return *m_options.today;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return Date { std::chrono::year(local.tm_year + 1900),
        std::chrono::month(unsigned(local.tm_mon + 1)), std::chrono::day(unsigned(local.tm_mday)) };
}

QuotedResponse QuoteResponder::history(
    const std::string &symbol, Date from, Date to, bool malformed) const
{
    QuotedResponse r;
    // the service has no answer at all for a period yet to come
    if (std::chrono::sys_days(from) > std::chrono::sys_days(today()))
        return { 404, "no data for this period\n" };
    r.body = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    const Date last = std::chrono::sys_days(to) < std::chrono::sys_days(today()) ? to : today();
    std::size_t n = 0;
    for (const quotegen::Day &d : series(symbol).days(from, last)) {
        const std::string line = historyLine(d);
        // the newest line stays whole, so the year tests still see a date
        r.body += (malformed && n % 2 == 1) ? damage(line, n / 2) : line;
        ++n;
    }
    return r;
}

std::string QuoteResponder::quoteLine(const std::string &symbol, bool quoted) const
{
    const std::string name = quoted ? "\"" + symbol + "\"" : symbol;
    const quotegen::PriceSeries s = series(symbol);
    const auto day = s.lastOnOrBefore(today());
    if (!day) // the service's way of saying it has no price yet
        return name + ";0,00;N/A;N/A;N/A;N/A;N/A;N/A;0\n";
    const auto previous
        = s.lastOnOrBefore(Date(std::chrono::sys_days(day->date) - std::chrono::days(1)));
    const double change = previous ? day->close - previous->close : 0.0;
    std::string line = name + ';' + comma(day->close, 3) + ';';
    if (!symbol.empty() && symbol[0] == '^')
        line += signedComma(previous ? change * 100 / previous->close : 0.0, 2) + "%;";
    line += "17:35;" + quotegen::ItalianDate(day->date) + ';' + signedComma(change, 3) + ';'
        + comma(day->open, 3) + ';' + comma(day->high, 3) + ';' + comma(day->low, 3) + ';'
        + std::to_string(day->volume) + '\n';
    return line;
}

QuotedResponse QuoteResponder::quote(const std::string &symbol, bool malformed) const
{
    std::string line = quoteLine(symbol, false);
    if (malformed) // cut after the date
        line = line.substr(0, line.find(';', line.find('/'))) + '\n';
    return { 200, line };
}

QuotedResponse QuoteResponder::members(const std::string &index, bool malformed) const
{
    QuotedResponse r;
    const auto found = m_members.find(upper(index));
    if (found == m_members.end())
        return r;
    for (const std::string &member : found->second)
        r.body += quoteLine(member, true);
    if (malformed)
        r.body += "NO SEPARATOR HERE\n;\n\"\";1,00\n";
    return r;
}

namespace {

using Seconds = std::int64_t;

Seconds utcSeconds(Date day, int hour, int minute)
{
    return std::chrono::sys_days(day).time_since_epoch().count() * 86400 + hour * 3600
        + minute * 60;
}

Date utcDay(Seconds seconds)
{
    const auto days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return Date(std::chrono::sys_days(std::chrono::days(days)));
}

// Europe/Rome: one hour ahead of UTC, two from the last Sunday of March to the last Sunday of
// October (weekends hold no rows, so the hour of the change does not matter)
int romeOffset(Date day)
{
    const auto lastSunday = [&](unsigned month) {
        const std::chrono::year_month_weekday_last last { day.year(), std::chrono::month(month),
            std::chrono::weekday_last(std::chrono::Sunday) };
        return std::chrono::sys_days(last);
    };
    const auto d = std::chrono::sys_days(day);
    return d >= lastSunday(3) && d < lastSunday(10) ? 7200 : 3600;
}

Seconds romeTime(Date day, int hour, int minute)
{
    return utcSeconds(day, hour, minute) - romeOffset(day);
}

std::string chartMeta(const std::string &symbol, Date today, const std::string &more = {})
{
    return "{\"currency\":\"EUR\",\"symbol\":\"" + symbol
        + "\",\"exchangeName\":\"MIL\",\"instrumentType\":\"EQUITY\",\"gmtoffset\":"
        + std::to_string(romeOffset(today)) + ",\"timezone\":\"CET\","
        + "\"exchangeTimezoneName\":\"Europe/Rome\",\"dataGranularity\":\"1d\"" + more + '}';
}

std::string chartAnswer(const std::string &result)
{
    return "{\"chart\":{\"result\":[" + result + "],\"error\":null}}";
}

std::string chartFailure(const std::string &code, const std::string &description)
{
    return "{\"chart\":{\"result\":null,\"error\":{\"code\":\"" + code + "\",\"description\":\""
        + description + "\"}}}";
}

// the "indicators" of rows given oldest first; a row left out is null
std::string chartIndicators(
    const std::vector<std::optional<quotegen::Day>> &rows, bool withAdjusted)
{
    using quotegen::FixedNumber;
    std::string open, high, low, close, volume;
    const auto add = [](std::string &list, const std::string &value) {
        if (!list.empty())
            list += ',';
        list += value;
    };
    for (const auto &row : rows) {
        add(open, row ? FixedNumber(row->open, 3) : "null");
        add(high, row ? FixedNumber(row->high, 3) : "null");
        add(low, row ? FixedNumber(row->low, 3) : "null");
        add(close, row ? FixedNumber(row->close, 3) : "null");
        add(volume, row ? std::to_string(row->volume) : "null");
    }
    if (rows.empty())
        return "{\"quote\":[{}]}";
    std::string text = "{\"quote\":[{\"open\":[" + open + "],\"high\":[" + high + "],\"low\":["
        + low + "],\"close\":[" + close + "],\"volume\":[" + volume + "]}]";
    if (withAdjusted)
        text += ",\"adjclose\":[{\"adjclose\":[" + close + "]}]";
    return text + '}';
}

} // namespace

QuotedResponse QuoteResponder::chartHistory(const std::string &symbol, std::int64_t period1,
    std::int64_t period2, bool nulls, bool midnight) const
{
    const Date from = utcDay(period1);
    const Date to = utcDay(period2 - 1);
    if (period2 <= period1 || std::chrono::sys_days(from) > std::chrono::sys_days(today()))
        return { 400,
            chartFailure("Bad Request",
                "Data doesn't exist for startDate = " + std::to_string(period1)
                    + ", endDate = " + std::to_string(period2)) };
    const int hour = midnight ? 0 : 9;
    // Rome's midnight is the evening before in UTC: the day after the period may fall within it
    const Date end = midnight ? Date(std::chrono::sys_days(to) + std::chrono::days(1)) : to;
    const Date last = std::chrono::sys_days(end) < std::chrono::sys_days(today()) ? end : today();
    std::vector<quotegen::Day> days;
    for (const quotegen::Day &d : series(symbol).days(from, last)) {
        const Seconds stamp = romeTime(d.date, hour, 0);
        if (stamp >= period1 && stamp < period2)
            days.push_back(d);
    }
    std::reverse(days.begin(), days.end());

    std::string stamps;
    std::vector<std::optional<quotegen::Day>> rows;
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (!stamps.empty())
            stamps += ',';
        stamps += std::to_string(romeTime(days[i].date, hour, 0));
        // the newest row stays, so the year tests still see a date
        const bool blank = nulls && (days.size() - 1 - i) % 3 == 2;
        rows.push_back(blank ? std::nullopt : std::optional<quotegen::Day>(days[i]));
    }
    std::string events;
    const auto split = m_options.splits.find(upper(symbol));
    if (split != m_options.splits.end() && romeTime(split->second, hour, 0) >= period1
        && romeTime(split->second, hour, 0) < period2
        && std::chrono::sys_days(split->second) <= std::chrono::sys_days(last)) {
        const std::string at = std::to_string(romeTime(split->second, hour, 0));
        events = ",\"events\":{\"splits\":{\"" + at + "\":{\"date\":" + at
            + ",\"numerator\":2,\"denominator\":1,\"splitRatio\":\"2:1\"}}}";
    }
    std::string result = "{\"meta\":" + chartMeta(symbol, today());
    if (!days.empty())
        result += ",\"timestamp\":[" + stamps + ']';
    result += events + ",\"indicators\":" + chartIndicators(rows, true) + '}';
    return { 200, chartAnswer(result) };
}

QuotedResponse QuoteResponder::chartQuote(const std::string &symbol) const
{
    using quotegen::FixedNumber;
    const quotegen::PriceSeries s = series(symbol);
    const auto day = s.lastOnOrBefore(today());
    if (!day) // no price yet: the summary alone
        return { 200,
            chartAnswer(
                "{\"meta\":" + chartMeta(symbol, today()) + ",\"indicators\":{\"quote\":[{}]}}") };
    const auto previous
        = s.lastOnOrBefore(Date(std::chrono::sys_days(day->date) - std::chrono::days(1)));
    std::string more = ",\"regularMarketPrice\":" + FixedNumber(day->close, 3)
        + ",\"regularMarketTime\":" + std::to_string(romeTime(day->date, 17, 35))
        + ",\"regularMarketDayHigh\":" + FixedNumber(day->high, 3) + ",\"regularMarketDayLow\":"
        + FixedNumber(day->low, 3) + ",\"regularMarketVolume\":" + std::to_string(day->volume);
    if (previous)
        more += ",\"chartPreviousClose\":" + FixedNumber(previous->close, 3);
    return { 200,
        chartAnswer("{\"meta\":" + chartMeta(symbol, today(), more) + ",\"timestamp\":["
            + std::to_string(romeTime(day->date, 9, 0))
            + "],\"indicators\":" + chartIndicators({ *day }, false) + '}') };
}

struct QuoteServer::Impl
{
    httplib::Server server;
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::vector<std::string> requests;
    std::vector<std::string> userAgents;
};

QuoteServer::QuoteServer(QuotedOptions options)
    : m_responder(std::make_unique<QuoteResponder>(std::move(options)))
    , m_impl(std::make_unique<Impl>())
{
    const QuotedOptions &o = m_responder->options();
    // a header and its body leave at once: otherwise a client that keeps its connection waits
    // for its own delayed acknowledgement before every answer, as no real service makes it wait
    m_impl->server.set_tcp_nodelay(true);
    const auto handle = [this, &o](
                            const httplib::Request &req, httplib::Response &res, auto &&answer) {
        const auto q = req.target.find('?');
        const std::string target = q == std::string::npos
            ? req.path
            : req.path + '?' + percentDecode(req.target.substr(q + 1));
        {
            std::unique_lock lock(m_impl->mutex);
            m_impl->requests.push_back(target);
            m_impl->userAgents.push_back(req.get_header_value("User-Agent"));
            if (matchesAny(o.busy, target)
                && std::count(m_impl->requests.begin(), m_impl->requests.end(), target) % 2 == 1) {
                res.status = 429;
                res.set_content("Too Many Requests\n", "text/plain");
                return;
            }
            if (matchesAny(o.hang, target)) {
                m_impl->stopping.wait(lock, [this] { return m_impl->stopped; });
                res.status = 503;
                return;
            }
            if (matchesAny(o.slow, target))
                m_impl->stopping.wait_for(
                    lock, std::chrono::milliseconds(o.delayMs), [this] { return m_impl->stopped; });
        }
        if (matchesAny(o.fail, target)) {
            res.status = o.failStatus;
            res.set_content("simulated failure\n", "text/plain");
            return;
        }
        if (matchesAny(o.huge, target)) {
            std::string body;
            const std::string line = "0000-00-00,0.000,0.000,0.000,0.000,0,0.000\n";
            while (body.size() < 5u * 1024 * 1024)
                body += line;
            res.set_content(body, "text/csv");
            return;
        }
        if (matchesAny(o.html, target)) {
            res.set_content(kWebPage, "text/html");
            return;
        }
        const bool chart = req.path.rfind(kChartPath, 0) == 0;
        if (chart && matchesAny(o.chartError, target)) {
            res.set_content(chartFailure("Not Found", "No data found, symbol may be delisted"),
                "application/json");
            return;
        }
        const QuotedResponse r = answer(matchesAny(chart ? o.nulls : o.malformed, target), target);
        res.status = r.status;
        res.set_content(r.body, chart ? "application/json" : "text/csv");
    };

    m_impl->server.Get(
        "/table.csv", [this, handle](const httplib::Request &req, httplib::Response &res) {
            handle(req, res, [&](bool malformed, const std::string &) -> QuotedResponse {
                std::optional<int> v[6];
                const char *keys[6] = { "a", "b", "c", "d", "e", "f" };
                for (int i = 0; i < 6; ++i)
                    v[i] = toInt(req.get_param_value(keys[i]));
                if (!req.has_param("s") || !std::all_of(std::begin(v), std::end(v), [](auto x) {
                        return x.has_value();
                    }))
                    return { 400, "missing parameters\n" };
                const auto date = [](int y, int m, int d) {
                    return Date { std::chrono::year(y), std::chrono::month(unsigned(m + 1)),
                        std::chrono::day(unsigned(d)) };
                };
                const Date from = date(*v[2], *v[0], *v[1]);
                const Date to = date(*v[5], *v[3], *v[4]);
                if (!from.ok() || !to.ok())
                    return { 400, "bad period\n" };
                return m_responder->history(req.get_param_value("s"), from, to, malformed);
            });
        });
    m_impl->server.Get(std::string(kChartPath) + "([^/]+)",
        [this, handle](const httplib::Request &req, httplib::Response &res) {
            handle(req, res, [&](bool nulls, const std::string &target) -> QuotedResponse {
                const std::string symbol = req.matches[1];
                if (req.get_param_value("range") == "1d")
                    return m_responder->chartQuote(symbol);
                const auto period1 = toInt<Seconds>(req.get_param_value("period1"));
                const auto period2 = toInt<Seconds>(req.get_param_value("period2"));
                if (!period1 || !period2)
                    return { 400, chartFailure("Bad Request", "missing period") };
                return m_responder->chartHistory(symbol, *period1, *period2, nulls,
                    matchesAny(m_responder->options().midnight, target));
            });
        });
    m_impl->server.Get(
        "/d/quotes.csv", [this, handle](const httplib::Request &req, httplib::Response &res) {
            handle(req, res, [&](bool malformed, const std::string &) -> QuotedResponse {
                const std::string s = req.get_param_value("s");
                if (s.empty())
                    return { 400, "missing symbol\n" };
                if (s[0] == '@')
                    return m_responder->members(s.substr(1), malformed);
                return m_responder->quote(s, malformed);
            });
        });
}

QuoteServer::~QuoteServer()
{
    stop();
}

bool QuoteServer::bind()
{
    const QuotedOptions &o = m_responder->options();
    if (o.port == 0) {
        m_port = m_impl->server.bind_to_any_port(o.host);
        return m_port > 0;
    }
    m_port = o.port;
    return m_impl->server.bind_to_port(o.host, o.port);
}

int QuoteServer::start()
{
    if (!bind())
        throw std::runtime_error("cannot listen on " + m_responder->options().host + ":"
            + std::to_string(m_responder->options().port));
    m_thread = std::thread([this] { m_impl->server.listen_after_bind(); });
    // a stop before the loop runs would be missed and the loop would never end
    for (int waited = 0; !m_impl->server.is_running(); ++waited) {
        if (waited == 5000) {
            stop();
            throw std::runtime_error("the server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return m_port;
}

void QuoteServer::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void QuoteServer::stop()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopped = true;
    }
    m_impl->stopping.notify_all();
    m_impl->server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string QuoteServer::baseUrl() const
{
    return "http://" + m_responder->options().host + ":" + std::to_string(m_port);
}

std::vector<std::string> QuoteServer::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

void QuoteServer::clearRequests()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->requests.clear();
    m_impl->userAgents.clear();
}

std::vector<std::string> QuoteServer::userAgents() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->userAgents;
}
