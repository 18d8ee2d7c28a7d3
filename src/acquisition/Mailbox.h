#pragma once

#include <QList>
#include <QString>

#include <optional>

// One mailbox of the mail settings: an address fit to go into an SMTP command as it stands,
// and the name shown beside it in the headers.
struct Mailbox
{
    QString name; // may be empty, any script
    QString address; // local part "@" domain, ASCII only

    bool operator==(const Mailbox &) const = default;
};

// "local@domain" or "Name <local@domain>" (the name may be quoted); nothing when the text is
// not exactly one such mailbox. A domain in another script becomes its ASCII form.
std::optional<Mailbox> ParseMailbox(const QString &text);

// Mailboxes separated by commas or semicolons outside quotes, empty items skipped; nothing
// when any item is not a mailbox.
std::optional<QList<Mailbox>> ParseMailboxList(const QString &text);
