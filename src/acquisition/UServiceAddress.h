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
