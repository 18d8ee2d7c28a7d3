#include "Mailbox.h"

#include <QUrl>

#include <arpa/inet.h>

#include <algorithm>
#include <string_view>

namespace {

// the limits of an SMTP path: the whole address must fit in 256 octets with its brackets
constexpr qsizetype kMaxLocalPart = 64;
constexpr qsizetype kMaxDomain = 255;
constexpr qsizetype kMaxLabel = 63;
constexpr qsizetype kMaxAddress = 254;

bool isControl(QChar c)
{
    const auto category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool holdsControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isControl);
}

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

bool isAtomChar(QChar c)
{
    return isAsciiLetterOrDigit(c)
        || (c.unicode() < 0x80
            && std::string_view("!#$%&'*+-/=?^_`{|}~").find(char(c.unicode()))
                != std::string_view::npos);
}

bool isDotString(QStringView text)
{
    for (const QStringView atom : text.tokenize(QLatin1Char('.'))) {
        if (atom.isEmpty() || !std::all_of(atom.begin(), atom.end(), isAtomChar))
            return false;
    }
    return !text.isEmpty();
}

// index of the quote that closes the quoted string opening at `from`, or -1
qsizetype closingQuote(QStringView text, qsizetype from)
{
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == QLatin1Char('"'))
            return i;
    }
    return -1;
}

// a quoted local part: printable ASCII, a quote or backslash only after a backslash; an empty
// one is grammar but no mailbox
bool isQuotedLocalPart(QStringView text)
{
    if (text.size() < 3 || closingQuote(text, 0) != text.size() - 1)
        return false;
    return std::all_of(text.begin(), text.end(),
        [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

bool isHostName(QStringView domain)
{
    if (domain.isEmpty() || domain.size() > kMaxDomain)
        return false;
    for (const QStringView label : domain.tokenize(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > kMaxLabel || !isAsciiLetterOrDigit(label.front())
            || !isAsciiLetterOrDigit(label.back()))
            return false;
        for (const QChar c : label) {
            if (!isAsciiLetterOrDigit(c) && c != QLatin1Char('-'))
                return false;
        }
    }
    return true;
}

// "[192.0.2.1]" or "[IPv6:2001:db8::1]"
bool isAddressLiteral(QStringView domain)
{
    if (domain.size() < 2 || !domain.startsWith(QLatin1Char('['))
        || !domain.endsWith(QLatin1Char(']')))
        return false;
    QStringView inner = domain.sliced(1, domain.size() - 2);
    int family = AF_INET;
    if (inner.startsWith(QLatin1String("IPv6:"), Qt::CaseInsensitive)) {
        family = AF_INET6;
        inner = inner.sliced(5);
    }
    const QByteArray text = inner.toLatin1();
    unsigned char binary[16];
    return !text.contains(char(0)) && inet_pton(family, text.constData(), binary) == 1;
}

// the address as it may go into an SMTP command, or nothing
std::optional<QString> checkedAddress(const QString &text)
{
    qsizetype at = -1;
    if (text.startsWith(QLatin1Char('"'))) {
        at = closingQuote(text, 0) + 1;
        if (at == 0 || at >= text.size() || text[at] != QLatin1Char('@'))
            return std::nullopt;
    } else {
        at = text.indexOf(QLatin1Char('@'));
    }
    if (at <= 0)
        return std::nullopt;
    const QStringView local = QStringView(text).left(at);
    QString domain = text.mid(at + 1);
    if (local.size() > kMaxLocalPart || !(isDotString(local) || isQuotedLocalPart(local)))
        return std::nullopt;
    const bool ascii
        = std::all_of(domain.cbegin(), domain.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii)
        domain = QString::fromLatin1(QUrl::toAce(domain)); // empty when it is no domain
    if (!isHostName(domain) && !isAddressLiteral(domain))
        return std::nullopt;
    QString address = local + QLatin1Char('@') + domain;
    if (address.size() > kMaxAddress)
        return std::nullopt;
    return address;
}

// a display name: quoted (backslash escapes) or plain text without quotes and brackets
std::optional<QString> checkedName(QStringView text)
{
    if (!text.startsWith(QLatin1Char('"'))) {
        for (const QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>'))
                return std::nullopt;
        }
        return text.toString();
    }
    if (closingQuote(text, 0) != text.size() - 1)
        return std::nullopt;
    QString name;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        name += text[i];
    }
    return name.trimmed();
}

// the first character outside quoted strings that is one of `wanted`, or -1
qsizetype findOutsideQuotes(QStringView text, QLatin1String wanted, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('"')) {
            i = closingQuote(text, i);
            if (i < 0)
                return -1;
        } else if (wanted.contains(text[i])) {
            return i;
        }
    }
    return -1;
}

} // namespace

std::optional<Mailbox> ParseMailbox(const QString &text)
{
    if (holdsControl(text))
        return std::nullopt;
    const QString item = text.trimmed();
    Mailbox box;
    QString address = item;
    if (item.endsWith(QLatin1Char('>'))) {
        const qsizetype open = findOutsideQuotes(item, QLatin1String("<"));
        if (open < 0)
            return std::nullopt;
        const auto name = checkedName(QStringView(item).left(open).trimmed());
        if (!name)
            return std::nullopt;
        box.name = *name;
        address = item.mid(open + 1, item.size() - open - 2);
    }
    const auto checked = checkedAddress(address);
    if (!checked)
        return std::nullopt;
    box.address = *checked;
    return box;
}

std::optional<QList<Mailbox>> ParseMailboxList(const QString &text)
{
    if (holdsControl(text))
        return std::nullopt;
    QList<Mailbox> boxes;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = findOutsideQuotes(text, QLatin1String(",;"), start);
        if (end < 0)
            end = text.size();
        const QString item = text.mid(start, end - start).trimmed();
        if (!item.isEmpty()) {
            const auto box = ParseMailbox(item);
            if (!box)
                return std::nullopt;
            boxes << *box;
        }
        start = end + 1;
    }
    return boxes;
}
