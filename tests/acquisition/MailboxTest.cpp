/*
 * Tests ParseMailbox and ParseMailboxList, which turn recipient text into name and address pairs.
 * Each ParseMailbox case gives the input and the expected Mailbox, or kRefused when the parser
 * must return nothing. The list cases expect no list at all when any single item is bad. PrintTo
 * lets gtest show a Mailbox readably when a comparison fails.
 */
#include "Mailbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// gtest calls a PrintTo overload for the type when printing a failed EXPECT_EQ; this prints the
// name and address, split by " | ", inside braces.
void PrintTo(const Mailbox &box, std::ostream *out)
{
    *out << '{' << box.name.toStdString() << " | " << box.address.toStdString() << '}';
}

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

QString repeated(int count, char c)
{
    return QString(count, QLatin1Char(c));
}

// No accepted case has an empty address, so value_or(kRefused) lets one comparison cover both
// accepted and refused inputs.
const Mailbox kRefused { u8("refused"), {} };

} // namespace

TEST(ParseMailbox, TakesOnlyAddressesThatMayGoIntoAnSmtpCommand)
{
    // label63 is the longest allowed label. domain189 is 63 + 1 + 63 + 1 + 61 = 189 characters, so
    // a 64-octet local part, '@' and this domain make 254, the longest address accepted; one more
    // 'd' makes 255 and is refused.
    const QString label63 = repeated(63, 'd');
    const QString domain189 = label63 + u8(".") + label63 + u8(".") + repeated(61, 'd');
    const struct
    {
        QString text;
        Mailbox expected; // kRefused when the text is not a mailbox
    } cases[] = {
        { u8("me@example.org"), { {}, u8("me@example.org") } },
        { u8("  first.last+tag@mail.example.org "), { {}, u8("first.last+tag@mail.example.org") } },
        { u8("Bee <b@example.com>"), { u8("Bee"), u8("b@example.com") } },
        { u8("<b@example.com>"), { {}, u8("b@example.com") } },
        { u8("J\u00e9r\u00f4me <j@example.org>"), { u8("J\u00e9r\u00f4me"), u8("j@example.org") } },
        { u8("\"Smith, John\" <j@example.org>"), { u8("Smith, John"), u8("j@example.org") } },
        { u8("\"Say \\\"hi\\\"\" <h@example.org>"), { u8("Say \"hi\""), u8("h@example.org") } },
        { u8("\"john doe\"@example.org"), { {}, u8("\"john doe\"@example.org") } },
        { u8("Q <\"a@b <c>\"@example.org>"), { u8("Q"), u8("\"a@b <c>\"@example.org") } },
        { u8("x@[192.0.2.1]"), { {}, u8("x@[192.0.2.1]") } },
        { u8("x@[IPv6:2001:db8::1]"), { {}, u8("x@[IPv6:2001:db8::1]") } },
        { u8("j@ex\u00e4mple.de"), { {}, u8("j@xn--exmple-cua.de") } },
        // the limits of an SMTP path: local part 64, label 63, address 254 octets
        { repeated(64, 'l') + u8("@example.org"), { {}, repeated(64, 'l') + u8("@example.org") } },
        { repeated(65, 'l') + u8("@example.org"), kRefused },
        { u8("a@") + label63 + u8(".org"), { {}, u8("a@") + label63 + u8(".org") } },
        { u8("a@d") + label63 + u8(".org"), kRefused },
        { repeated(64, 'l') + u8("@") + domain189,
            { {}, repeated(64, 'l') + u8("@") + domain189 } },
        { repeated(64, 'l') + u8("@d") + domain189, kRefused },

        // settings that once reached the server as extra SMTP parameters
        { u8("tav@example.org> SIZE=1"), kRefused },
        { u8("me@example.org> NOTIFY=SUCCESS"), kRefused },
        { u8("Bee <b@example.com> NOTIFY=NEVER"), kRefused },
        { u8("A <b <c@example.org>>"), kRefused },
        { u8("Bee <b@example.com"), kRefused },
        { u8("Be\"e <b@example.com>"), kRefused },
        { u8("\"Bee <b@example.com>"), kRefused },
        { u8("j doe@example.org"), kRefused },
        { u8("j@exa mple.org"), kRefused },
        { u8("< b@example.com>"), kRefused },
        // empty parts
        { u8(""), kRefused },
        { u8("   "), kRefused },
        { u8("@example.org"), kRefused },
        { u8("me@"), kRefused },
        { u8("me"), kRefused },
        { u8("Bee <>"), kRefused },
        { u8("\"\"@example.org"), kRefused },
        // line breaks and other control characters, wherever they stand
        { u8("me@example.org\r\nRCPT TO:<x@example.org>"), kRefused },
        { u8("me@example.org\n"), kRefused },
        { u8("B\re <b@example.com>"), kRefused },
        { u8("\"Bee\r\" <b@example.com>"), kRefused },
        { u8("\"a\tb\"@example.org"), kRefused },
        { u8("me@example.org\x7f"), kRefused },
        { u8("me@example.org\u0085"), kRefused },
        { u8("Bee\u2028 <b@example.com>"), kRefused },
        { u8("me@example.org") + QChar(0), kRefused },
        // not a local part and a domain
        { u8("a..b@example.org"), kRefused },
        { u8(".a@example.org"), kRefused },
        { u8("a.@example.org"), kRefused },
        { u8("a@b@example.org"), kRefused },
        { u8("j\u00e9r\u00f4me@example.org"), kRefused },
        { u8("\"a\"b@example.org"), kRefused },
        { u8("\"a\\\"@example.org"), kRefused },
        { u8("a@-example.org"), kRefused },
        { u8("a@example-.org"), kRefused },
        { u8("a@example..org"), kRefused },
        { u8("a@example.org."), kRefused },
        { u8("a@exa_mple.org"), kRefused },
        { u8("a@[300.1.1.1]"), kRefused },
        { u8("a@[::1]"), kRefused },
        { u8("a@[IPv6:zz::1]"), kRefused },
        { u8("a@(comment)example.org"), kRefused },
    };
    // A quoted display name comes back unquoted and unescaped, and a non-ASCII domain comes back
    // in ASCII form. A quoted local part keeps its quotes. Any control character, unbalanced quote
    // or bracket, or text after '>' refuses the whole input.
    for (const auto &c : cases) {
        const auto box = ParseMailbox(c.text);
        EXPECT_EQ(box.value_or(kRefused), c.expected) << c.text.toStdString();
    }
}

// Items split on commas or semicolons outside quotes, and empty items are dropped. So a text of
// only separators gives an empty list, not a refusal.
TEST(ParseMailboxList, SplitsOutsideQuotesAndRefusesTheWholeListForOneBadItem)
{
    const Mailbox a { {}, u8("a@example.org") };
    const Mailbox b { u8("Bee"), u8("b@example.org") };
    const struct
    {
        QString text;
        std::optional<QList<Mailbox>> expected;
    } cases[] = {
        { u8("a@example.org; Bee <b@example.org>"), QList { a, b } },
        { u8("J\u00e9r\u00f4me <j@example.org>, k@example.org"),
            QList<Mailbox> {
                { u8("J\u00e9r\u00f4me"), u8("j@example.org") }, { {}, u8("k@example.org") } } },
        { u8("\"Smith, John\" <j@example.org>;a@example.org"),
            QList<Mailbox> { { u8("Smith, John"), u8("j@example.org") }, a } },
        { u8("\"x;y\"@example.org"), QList<Mailbox> { { {}, u8("\"x;y\"@example.org") } } },
        { u8(" , a@example.org,, "), QList { a } },
        { u8(" ; "), QList<Mailbox> {} },
        { u8("a@example.org, me@example.org> NOTIFY=SUCCESS"), std::nullopt },
        { u8("a@example.org, Bee <>"), std::nullopt },
        { u8("a@example.org,\r\n"), std::nullopt },
        { u8("a@example.org, \"Smith, John <j@example.org>"), std::nullopt },
    };
    // Comparing optionals tells an accepted empty list apart from a refused list.
    for (const auto &c : cases)
        EXPECT_EQ(ParseMailboxList(c.text), c.expected) << c.text.toStdString();
}
