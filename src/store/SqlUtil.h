#pragma once

#include "StoreError.h"

#include <QByteArrayView>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantList>

// Opens the SQLite file at path as a connection of its own. The file must exist (opening
// never creates a database) and must hold the named tables; anything else throws StoreError
// naming the file.
QSqlDatabase OpenDatabaseFile(const QString &path, const QStringList &requiredTables);
// Closes and forgets a connection made by OpenDatabaseFile.
void CloseDatabase(QSqlDatabase &db);

// The error of a failed statement or connection on the file, as the user reads it: a file in
// use by another program is named with the program's own phrase; that and a damaged or
// unreadable file fail the whole file (StoreError::fileFailed).
StoreError SqlFailure(const QString &file, const QSqlError &error);
// the same from SQLite's own result code (-1 for none) and message
StoreError SqlFailure(const QString &file, int code, const QString &text);

// Runs one statement with its values bound in order; throws StoreError on failure.
QSqlQuery RunSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Whether "SELECT * FROM table" yields the column.
bool HasColumn(const QSqlDatabase &db, const QString &table, const QString &column);

// Dates are stored as ISO text, times as HH:MM:SS; empty values as NULL.
QVariant SqlDate(const QDate &date);
// SqlDate's text of a day of the years 1 to 9999, YYYY-MM-DD without an ending; false for
// any other day
constexpr int kSqlDateSize = 10;
bool SqlDateText(const QDate &date, char (&text)[kSqlDateSize]);
QVariant SqlTime(const QTime &time);
QDate DateFromSql(const QVariant &value);
QTime TimeFromSql(const QVariant &value);
// the same from the engine's own UTF-8 text of a value that is not NULL
QDate DateFromSqlText(QByteArrayView text);
QTime TimeFromSqlText(QByteArrayView text);
double DoubleFromSql(const QVariant &value); // NULL reads as 0
