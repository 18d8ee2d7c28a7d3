#pragma once

#include "StoreError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// The engine under a connection made by OpenDatabaseFile, for the statements that run too many
// times to pay Qt's per-value binding and fetching: nullptr when the connection is not open.
sqlite3 *EngineOf(const QSqlDatabase &db);

// Binds one value at its 1-based place as the QSQLITE driver binds it: null for a null value
// or a null text, day or time; bytes as a blob; whole numbers, reals; anything else as its
// text. Returns SQLite's result code.
int BindEngineValue(sqlite3_stmt *statement, int place, const QVariant &value);

// The engine's last error on the file, classed as SqlFailure classes the driver's.
StoreError EngineFailure(const QString &file, sqlite3 *db);
