#include "DMQuotazioni.h"
#include "FileHold.h"
#include "PreparedStatement.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "SqliteQuery.h"
#include "StoreError.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// an empty quote file of its own, open
struct QuoteFile
{
    QuoteFile()
    {
        QDir().mkpath(QuoteFolder(QStringLiteral("Italia")));
        quotes.OpenQuoteFile(QuoteFilePath(QStringLiteral("Italia"), 3));
    }

    // each column of the row as the engine holds it: its storage class and its value as SQL
    std::string stored(int id) const
    {
        QStringList out;
        for (const char *column : {"id_azione", "Nazione", "Massimo", "Data", "Ora", "Volume",
                                   "Imposto"}) {
            QSqlQuery q = RunSql(quotes.database(),
                QStringLiteral("SELECT typeof(%1), quote(%1) FROM Valute WHERE id=?")
                    .arg(QLatin1String(column)),
                {id});
            EXPECT_TRUE(q.next());
            out << QLatin1String(column) + QLatin1Char(' ') + q.value(0).toString()
                    + QLatin1Char(' ') + q.value(1).toString();
        }
        return out.join(QStringLiteral("; ")).toStdString();
    }

    void removeLast()
    {
        RunSql(quotes.database(), QStringLiteral("DELETE FROM Valute WHERE id=?"), {lastId()});
    }

    int lastId() const
    {
        QSqlQuery q = RunSql(quotes.database(), QStringLiteral("SELECT max(id) FROM Valute"));
        return q.next() ? q.value(0).toInt() : 0;
    }

    TestRoot root;
    TQuotazioni quotes;
};

const QString kInsert = QStringLiteral(
    "INSERT INTO Valute (id_azione, Nazione, Massimo, Data, Ora, Volume, Imposto) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)");

} // namespace

TEST(SqlDate, IsQtsIsoTextOfTheDayOrNull)
{
    const QDate days[] = {QDate(1, 1, 1),     QDate(999, 12, 31), QDate(1966, 1, 3),
                          QDate(2005, 6, 30), QDate(2024, 2, 29), QDate(9999, 12, 31),
                          QDate(10000, 1, 1), QDate(-5, 3, 4)};
    for (const QDate &day : days) {
        const QString iso = day.toString(Qt::ISODate);
        EXPECT_EQ(SqlDate(day).toString(), iso) << day.toJulianDay();
        char text[kSqlDateSize];
        const bool written = SqlDateText(day, text);
        EXPECT_EQ(written, day.year() >= 1 && day.year() <= 9999) << day.toJulianDay();
        if (written) {
            EXPECT_EQ(QString::fromLatin1(text, kSqlDateSize), iso);
        }
    }
    EXPECT_EQ(SqlDate(QDate(2005, 6, 3)).toString(), QStringLiteral("2005-06-03"));
    EXPECT_TRUE(SqlDate(QDate()).isNull());
    char text[kSqlDateSize];
    EXPECT_FALSE(SqlDateText(QDate(), text));
}

// A prepared write goes to the engine itself: what it stores must be what Qt's driver stores
// for the same values, or rows written by a merge would read or compare differently.
TEST(PreparedStatement, StoresEveryValueAsQtsDriverDoes)
{
    QuoteFile file;
    const struct
    {
        const char *what;
        QVariantList values;
    } cases[] = {
        {"numbers, texts and a date",
         {14, QStringLiteral("Italia"), 12.75, SqlDate(QDate(2005, 6, 30)),
          SqlTime(QTime(17, 35)), 1500000.0, true}},
        {"empty values",
         {QVariant(), QString(), QVariant(QMetaType(QMetaType::Double)), SqlDate(QDate()),
          SqlTime(QTime()), 0.0, false}},
        {"whole numbers as reals, big integers, text that is not Latin-1",
         {qint64(1) << 40, QStringLiteral("Côte d’Ivoire"), 3.0, QStringLiteral("2005-6-3"),
          QStringLiteral(""), -0.5, 0}},
        {"bytes, a day and a time as Qt's own types",
         {uint(5), QByteArray("Italia"), 2.5, QDate(2005, 6, 3), QTime(9, 5, 7), 1.0, true}},
        {"a moment, empty bytes, a day and a time that are null",
         {QVariant(), QByteArray(), 2.5, QDate(), QDateTime(QDate(2005, 6, 3), QTime(9, 5, 7)),
          QTime(), false}},
    };
    PreparedStatement insert(file.quotes.database(), kInsert);
    for (const auto &c : cases) {
        RunSql(file.quotes.database(), kInsert, c.values);
        const std::string byDriver = file.stored(file.lastId());
        // Data is unique
        file.removeLast();
        insert.run(c.values);
        EXPECT_EQ(file.stored(file.lastId()), byDriver) << c.what;
    }

    // bound once, a value stays for every later run; a date bound as a day is SqlDate's text
    RunSql(file.quotes.database(), kInsert,
           {7, QStringLiteral("Italia"), 1.5, SqlDate(QDate(1999, 1, 2)), QVariant(), 2.0, 0});
    const std::string byDriver = file.stored(file.lastId());
    file.removeLast();
    PreparedStatement rows(file.quotes.database(), kInsert);
    rows.bind(1, QVariant(7));
    rows.bind(2, QVariant(QStringLiteral("Italia")));
    rows.bind(7, QVariant(0));
    for (const QDate &day : {QDate(1999, 1, 2), QDate(1999, 1, 3)}) {
        rows.bind(3, 1.5);
        rows.bind(4, day);
        rows.bind(6, 2.0);
        rows.run();
    }
    EXPECT_EQ(file.stored(file.lastId() - 1), byDriver);
    std::string nextDay = byDriver;
    nextDay.replace(nextDay.find("1999-01-02"), 10, "1999-01-03");
    EXPECT_EQ(file.stored(file.lastId()), nextDay);
}

TEST(PreparedStatement, AFailedRowFailsTheStatementAloneAndTheNextRowStartsClean)
{
    QuoteFile file;
    PreparedStatement insert(file.quotes.database(), kInsert);
    // Nazione holds at most 20 characters
    try {
        insert.run({1, QStringLiteral("A country name too long to store"), 1.0,
                    SqlDate(QDate(2005, 6, 30)), QVariant(), 1.0, 0});
        ADD_FAILURE() << "the row was stored";
    } catch (const StoreError &e) {
        EXPECT_FALSE(e.fileFailed());
        EXPECT_TRUE(e.message().startsWith(file.quotes.path() + QStringLiteral(": ")));
    }
    // nothing of the failed row stays bound
    insert.bind(4, QDate(2005, 7, 1));
    insert.run();
    const std::string row = file.stored(file.lastId());
    EXPECT_NE(row.find("Nazione null NULL"), std::string::npos) << row;
    EXPECT_NE(row.find("Data text '2005-07-01'"), std::string::npos) << row;
    EXPECT_THROW(PreparedStatement(file.quotes.database(), QStringLiteral("INSERT INTO Nothing")),
                 StoreError);
}

// Reads and writes straight on the engine name a file held by another program as the driver's
// statements do: the whole file fails, at the first statement, with the program's own phrase.
TEST(EngineStatements, AFileHeldByAnotherProgramFailsTheWholeFileAtOnce)
{
    QuoteFile file;
    LoadLanguage(QStringLiteral("English"));
    RunSql(file.quotes.database(), kInsert,
           {1, QStringLiteral("Italia"), 1.0, SqlDate(QDate(2005, 6, 30)), QVariant(), 1.0, 0});
    const struct
    {
        const char *what;
        FileHold::Kind hold;
        std::function<void()> statement;
    } cases[] = {
        {"a prepared write", FileHold::Writing,
         [&] {
             PreparedStatement(file.quotes.database(), kInsert)
                 .run({1, QStringLiteral("Italia"), 1.0, SqlDate(QDate(2005, 7, 1)), QVariant(),
                       1.0, 0});
         }},
        {"a read", FileHold::Exclusive,
         [&] {
             SqliteQuery q(file.quotes.database(), QStringLiteral("SELECT Data FROM Valute"));
             q.next();
         }},
    };
    for (const auto &c : cases) {
        FileHold other(file.quotes.path(), c.hold);
        LockEncounters encounters(file.quotes.database());
        try {
            c.statement();
            ADD_FAILURE() << c.what << " ran";
        } catch (const StoreError &e) {
            EXPECT_TRUE(e.fileFailed()) << c.what;
            EXPECT_EQ(e.message(), file.quotes.path() + QStringLiteral(": ") + Str(20)) << c.what;
        }
        EXPECT_EQ(encounters.count(), 1) << c.what;
    }
}
