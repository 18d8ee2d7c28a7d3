#pragma once

#include <QDate>

class TProgetto;

// Rewrites Storico, one row per calendar day from the day before the first cash movement
// through today: the cash balance at the end of the day (Liquidi) and the worth of the
// operations held that day at the stock's split-adjusted close on or before it (Investiti).
// Earlier rows go; later rows keep the balance of their day and no invested value. Without a
// cash movement nothing changes. Quote files are only read, never created. One transaction:
// on any failure Storico stays as it was and StoreError is thrown.
void RebuildValueHistory(TProgetto &progetto, const QDate &today = QDate::currentDate());
