#pragma once

#include <QString>

#include <stdexcept>

// Every failure of the data layer travels as this exception, carrying a text fit for the user.
class StoreError : public std::runtime_error
{
public:
    // Statement: this statement failed (a missing table, a broken constraint); others on the
    // same file may work. File: the file itself cannot be used now (in use by another program,
    // unreadable, damaged), so every further statement on it would fail the same way.
    enum class Scope { Statement, File };

    explicit StoreError(const QString &message, Scope scope = Scope::Statement)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_scope(scope)
    {
    }
    const QString &message() const { return m_message; }
    // a loop over many rows ends at the first such failure instead of meeting it on every row
    bool fileFailed() const { return m_scope == Scope::File; }

private:
    QString m_message;
    Scope m_scope;
};
