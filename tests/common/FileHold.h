#pragma once

#include <QSqlDatabase>
#include <QString>

// Another program holding a database file through a connection of its own, until the object
// goes. Exclusive: nobody else reads or writes it. Writing: a write transaction is under way,
// so others still read but cannot write.
class FileHold
{
public:
    enum Kind { Exclusive, Writing };

    explicit FileHold(const QString &path, Kind kind = Exclusive);
    ~FileHold();
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;

private:
    QSqlDatabase m_db;
};

// Counts the statements of a connection that found their file locked, each giving up at once
// instead of waiting: how many times a loop ran into the lock.
class LockEncounters
{
public:
    explicit LockEncounters(const QSqlDatabase &db);
    ~LockEncounters();
    LockEncounters(const LockEncounters &) = delete;
    LockEncounters &operator=(const LockEncounters &) = delete;

    int count() const { return m_count; }

private:
    static int encountered(void *self, int attempt);

    void *m_handle;
    int m_count = 0;
};
