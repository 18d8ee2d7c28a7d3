#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A write prepared once and run for many rows, straight on the engine: through QSqlQuery each
// bound value costs more than the row's own insert. Values are stored as the QSQLITE driver
// would store them; failures throw StoreError naming the file.
class PreparedStatement
{
public:
    PreparedStatement(const QSqlDatabase &db, const QString &sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // the values bound in order, then run
    void run(const QVariantList &values);

    // For a loop over many rows: a value bound at its 1-based place stays bound from one run
    // to the next, so what every row shares is bound once.
    void bind(int place, const QVariant &value);
    void bind(int place, double value);
    void bind(int place, const QDate &day); // as SqlDate stores it
    void run();

private:
    [[noreturn]] void fail();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_file;
};
