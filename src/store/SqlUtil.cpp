#include "SqlUtil.h"

#include "StoreError.h"
#include "ULinguaggi.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <optional>

namespace {

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tavrel-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

// SQLite's primary result codes that concern the whole file
constexpr int kBusy = 5, kLocked = 6, kIoError = 10, kCorrupt = 11, kCantOpen = 14, kNotADb = 26;

} // namespace

StoreError SqlFailure(const QString &file, const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return SqlFailure(file, numeric ? code : -1, errorText(error));
}

StoreError SqlFailure(const QString &file, int code, const QString &text)
{
    const int primary = code < 0 ? code : code & 0xFF; // extended codes keep it low
    if (primary == kBusy || primary == kLocked)
        return StoreError(QStringLiteral("%1: %2").arg(file,
                              StrOr(20, QStringLiteral("the file is in use by another program"))),
            StoreError::Scope::File);
    const bool wholeFile = primary == kIoError || primary == kCorrupt || primary == kCantOpen
        || primary == kNotADb;
    return StoreError(QStringLiteral("%1: %2").arg(file, text),
        wholeFile ? StoreError::Scope::File : StoreError::Scope::Statement);
}

QSqlDatabase OpenDatabaseFile(const QString &path, const QStringList &requiredTables)
{
    if (!QFileInfo(path).isFile())
        throw StoreError(QStringLiteral("%1: %2").arg(path, StrOr(245, QStringLiteral("file not found"))));

    const QString name = uniqueConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // another program may hold the file for a moment; a file held longer fails the statement
    // at once, so a loop over many rows never waits row after row
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    std::optional<StoreError> failure;
    if (!db.open()) {
        failure = SqlFailure(path, db.lastError());
    } else {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
            failure = SqlFailure(path, q.lastError());
        } else {
            QStringList present;
            while (q.next())
                present << q.value(0).toString();
            for (const QString &table : requiredTables) {
                if (!present.contains(table, Qt::CaseInsensitive)) {
                    failure = StoreError(
                        QStringLiteral("%1: %2 %3")
                            .arg(path, StrOr(246, QStringLiteral("missing table")), table));
                    break;
                }
            }
        }
    }
    if (failure) {
        CloseDatabase(db);
        throw *failure;
    }
    return db;
}

void CloseDatabase(QSqlDatabase &db)
{
    const QString name = db.connectionName();
    if (name.isEmpty())
        return;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QSqlQuery RunSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlFailure(db.databaseName(), q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw SqlFailure(db.databaseName(), q.lastError());
    return q;
}

bool HasColumn(const QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery q = RunSql(db, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table));
    return q.record().contains(column);
}

bool SqlDateText(const QDate &date, char (&text)[kSqlDateSize])
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1 || year > 9999)
        return false;
    const int digits[] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10, -1,
                          month / 10,  month % 10,      -1,             day / 10,  day % 10};
    for (int i = 0; i < kSqlDateSize; ++i)
        text[i] = digits[i] < 0 ? '-' : char('0' + digits[i]);
    return true;
}

QVariant SqlDate(const QDate &date)
{
    if (!date.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    // a merge writes a date a row: Qt's own ISO text goes through a printf
    char text[kSqlDateSize];
    if (!SqlDateText(date, text))
        return QVariant(date.toString(Qt::ISODate));
    return QVariant(QString::fromLatin1(text, kSqlDateSize));
}

QVariant SqlTime(const QTime &time)
{
    return time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm:ss")))
                          : QVariant(QMetaType(QMetaType::QString));
}

QDate DateFromSql(const QVariant &value)
{
    if (value.isNull())
        return {};
    // a stored date may carry a time of day; only the day counts
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QTime TimeFromSql(const QVariant &value)
{
    if (value.isNull())
        return {};
    return QTime::fromString(value.toString(), QStringLiteral("HH:mm:ss"));
}

QDate DateFromSqlText(QByteArrayView text)
{
    // "YYYY-MM-DD", as every date is written, is read without a parser: a history has
    // tens of thousands of them
    const auto digits = [text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const bool dayOnly = text.size() == 10 || (text.size() > 10 && text[10] == ' ');
    if (dayOnly && text[4] == '-' && text[7] == '-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year > 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return DateFromSql(QString::fromUtf8(text));
}

QTime TimeFromSqlText(QByteArrayView text)
{
    return TimeFromSql(QString::fromUtf8(text));
}

double DoubleFromSql(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}
