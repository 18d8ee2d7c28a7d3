#pragma once

// The quote service simulator: the history endpoint /table.csv and the quotes endpoint
// /d/quotes.csv (also s=@<index> for the members of an index), the JSON chart endpoint
// /v8/finance/chart/<symbol> with the same prices, and switches that make chosen requests
// fail, stall or answer badly.

#include "QuoteGenerator.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// what the program uses when its settings name no address
inline constexpr int kQuotedDefaultPort = 47800;

struct QuotedOptions
{
    std::string host = "127.0.0.1";
    int port = kQuotedDefaultPort; // 0: any free port
    std::string registry; // the registry file whose indices give the member lists
    // Each list holds texts matched against the request's path and query, percent-decoded:
    // "s=^FTSE&" picks one symbol, "s=ABC&a=06&b=01&c=2020" one half-year.
    std::vector<std::string> fail; // answered with failStatus
    int failStatus = 404;
    std::vector<std::string> slow; // answered after delayMs
    int delayMs = 2000;
    std::vector<std::string> hang; // never answered while the server runs
    std::vector<std::string> malformed; // damaged lines among the good ones
    std::vector<std::string> huge; // a body of several megabytes
    std::vector<std::string> html; // a web page in place of the data, with status 200
    std::vector<std::string> nulls; // chart rows with null prices on some days
    std::vector<std::string> chartError; // a chart answer with its error set, status 200
    std::vector<std::string> busy; // the first, third... of the same request get a 429
    // chart rows stamped at the exchange's midnight: an exchange ahead of UTC, whose period in
    // UTC holds the bar of the day after it and not the bar of its first day
    std::vector<std::string> midnight;
    std::map<std::string, quotegen::Date> splits; // by symbol in capitals: a 2:1 split event
    std::optional<quotegen::Date> today; // the last day with prices; the local date otherwise
    std::map<std::string, quotegen::Date> firstDays; // by symbol in capitals
};

// Reads the command line (without the program name). Throws std::invalid_argument with a
// message fit for the user.
QuotedOptions ParseQuotedOptions(const std::vector<std::string> &args);
std::string QuotedUsage();

// Index symbol in capitals -> member symbols, from every "<Country>Padre" table of the
// registry. Throws std::runtime_error when the file cannot be read.
std::map<std::string, std::vector<std::string>> ReadIndexMembers(const std::string &registryPath);

struct QuotedResponse
{
    int status = 200;
    std::string body;
};

// The answers, apart from any server. A history period before a symbol's first trading day
// gives the header alone, one that begins after today an error status.
class QuoteResponder
{
public:
    explicit QuoteResponder(QuotedOptions options);

    QuotedResponse history(
        const std::string &symbol, quotegen::Date from, quotegen::Date to, bool malformed) const;
    QuotedResponse quote(const std::string &symbol, bool malformed) const;
    QuotedResponse members(const std::string &index, bool malformed) const;
    // The chart endpoint: the rows stamped within [period1, period2) or, with no period, the
    // current quote. Time stamps are the exchange's, Europe/Rome: rows at 09:00 (at 00:00 with
    // midnight), the quote at 17:35 as on the quotes endpoint.
    QuotedResponse chartHistory(const std::string &symbol, std::int64_t period1,
        std::int64_t period2, bool nulls, bool midnight = false) const;
    QuotedResponse chartQuote(const std::string &symbol) const;

    quotegen::PriceSeries series(const std::string &symbol) const;
    quotegen::Date today() const;
    const QuotedOptions &options() const { return m_options; }

private:
    std::string quoteLine(const std::string &symbol, bool quoted) const;

    QuotedOptions m_options;
    std::map<std::string, std::vector<std::string>> m_members;
};

class QuoteServer
{
public:
    explicit QuoteServer(QuotedOptions options);
    ~QuoteServer();
    QuoteServer(const QuoteServer &) = delete;
    QuoteServer &operator=(const QuoteServer &) = delete;

    // Binds and serves on a thread of its own; returns the port. Throws std::runtime_error.
    int start();
    // blocks until the server stops
    void wait();
    void stop();

    int port() const { return m_port; }
    std::string baseUrl() const;
    // the targets served so far, percent-decoded, oldest first
    std::vector<std::string> requests() const;
    void clearRequests();
    // the User-Agent header of every request served, in the same order
    std::vector<std::string> userAgents() const;
    const QuoteResponder &responder() const { return *m_responder; }

private:
    struct Impl;
    bool bind();

    std::unique_ptr<QuoteResponder> m_responder;
    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
    int m_port = 0;
};
