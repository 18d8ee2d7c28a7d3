#pragma once

#include <QString>

// The quote service's base addresses (scheme and host) from the INI file's group
// Software/Tavrel/Config, keys HistoryBaseUrl and QuotesBaseUrl; a missing or blank value gives
// the simulator's address on loopback.

// the port tavrel-quoted listens on when started without --port
inline constexpr int kQuoteServiceDefaultPort = 47800;

QString DefaultServiceAddress();
QString HistoryBaseUrl(const QString &iniPath);
QString QuotesBaseUrl(const QString &iniPath);

// Where the quotes come from, key QuoteSource of the same group: "simulator" (the table
// endpoints) or "chart" (the chart endpoint, whose answers are translated); anything else
// is the simulator.
enum class QuoteSource { Simulator, Chart };
QuoteSource ReadQuoteSource(const QString &iniPath);
void WriteQuoteSource(const QString &iniPath, QuoteSource source);
// "Quote source: Simulator", for the status bar
QString QuoteSourceCaption(QuoteSource source);
// The one base address both endpoints use from now on; a blank one gives the default again.
void WriteServiceAddress(const QString &iniPath, const QString &address);
