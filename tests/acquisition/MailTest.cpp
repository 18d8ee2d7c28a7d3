/*
 * Tests the alert mail end to end against a local SMTP sink, and tests the message
 * ComposeAlertMail builds without sending it. The Mail fixture opens a test portfolio and fills a
 * settings row that points at the sink's port. It also shortens the total mail timeout and puts
 * the saved limits back in TearDown. Each test saves the row with SaveSettings before calling
 * AInviaMailExecute, which reads the settings from the portfolio. The checks cover what the sink
 * received: envelope addresses, headers, and a quoted-printable body with CR LF line ends. Setups
 * that are refused or fail must send nothing and throw nothing.
 */
#include "AcquisitionTestSupport.h"
#include "DMProgetto.h"
#include "TestRoot.h"
#include "UInviaMail.h"
#include "ULinguaggi.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Mail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenTestPortfolio(root, progetto);
        // The row is only a local copy; every test must pass it to SaveSettings before sending, or
        // the send sees the old settings.
        settings = progetto.EnsureSettingsRow();
        settings.InvioMail = true;
        // The sink is a fixture member constructed before SetUp runs, so its port is already known
        // here and goes into the server text as host:port.
        settings.ServerSMTP = QStringLiteral("127.0.0.1:%1").arg(sink.port());
        settings.IndirizzoInvio = QStringLiteral("alerts@example.com");
        // Two recipients split by a semicolon, the second with a display name, exercise list
        // parsing and the To header together.
        settings.indirizzzoRicezione = QStringLiteral("a@example.com; Bee <b@example.com>");
        // CurrentMailLimits() returns a reference that outlives the test, so it is saved here and
        // restored in TearDown; otherwise the 1500 ms timeout would carry into later tests.
        m_saved = CurrentMailLimits();
        // A short total timeout keeps the silent-server case far below the 10 s bound that the
        // failure test checks.
        CurrentMailLimits().totalTimeoutMs = 1500;
    }
    void TearDown() override { CurrentMailLimits() = m_saved; }

    TestRoot root;
    TProgetto progetto;
    ImpostazioniRow settings;
    SmtpSink sink;

private:
    MailLimits m_saved;
};

// The report separates its lines with bare CR and holds one non-ASCII letter, so the tests can see
// how lines and bytes are encoded on the wire.
const QString kReport
    = QStringLiteral("Could not download the quotes of Alfa\r\rSociet\u00e0 - Italia - FTSE MIB\r"
                     "Maximum loss exceeded\r");

// a settings row that mails through `server`; nothing else of it matters to the mail
ImpostazioniRow mailingThrough(const QString &server)
{
    ImpostazioniRow s;
    s.InvioMail = true;
    s.ServerSMTP = server;
    s.indirizzzoRicezione = QStringLiteral("a@example.com");
    return s;
}

} // namespace

TEST_F(Mail, OneMessageWithTheReportGoesToEveryRecipient)
{
    // saved just before the send: the mail reads the settings afresh
    progetto.SaveSettings(settings);
    AInviaMailExecute(progetto, kReport);

    const auto messages = sink.messages();
    // Both recipients must be served by one message, not one message each.
    ASSERT_EQ(messages.size(), 1);
    const SmtpSink::Message &m = messages.first();
    EXPECT_EQ(m.from, QStringLiteral("alerts@example.com"));
    // The envelope carries bare addresses; the name Bee shows up only in the To header.
    EXPECT_EQ(
        m.to, (QStringList { QStringLiteral("a@example.com"), QStringLiteral("b@example.com") }));
    EXPECT_EQ(m.header("Subject"), (Str(46) + QStringLiteral(" Tavrel")).toUtf8());
    EXPECT_EQ(m.header("From"), "Tavrel <alerts@example.com>");
    // The To header keeps the display name and joins recipients with a comma, even though the
    // setting used a semicolon.
    EXPECT_EQ(m.header("To"), "a@example.com, Bee <b@example.com>");
    EXPECT_EQ(m.header("X-Priority"), "1 (Highest)");
    // Date must parse as RFC 2822 and lie within two minutes of now, so the check holds without
    // pinning an exact time.
    const QDateTime date
        = QDateTime::fromString(QString::fromLatin1(m.header("Date")), Qt::RFC2822Date);
    EXPECT_TRUE(date.isValid());
    EXPECT_LT(qAbs(date.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(m.header("Content-Type"), "text/plain; charset=UTF-8");
    // every line of the report ends with CR LF on the wire
    EXPECT_EQ(m.body(),
        "Could not download the quotes of Alfa\r\n\r\nSociet=C3=A0 - Italia - FTSE MIB\r\n"
        "Maximum loss exceeded\r\n\r\n");
    // Comparing the counts of lone CR and lone LF with the count of CR LF pairs shows that no bare
    // line break is left anywhere in the raw message, headers included.
    EXPECT_EQ(m.raw.count('\r'), m.raw.count("\r\n"));
    EXPECT_EQ(m.raw.count('\n'), m.raw.count("\r\n"));
}

// Each case must return without throwing, within 10 s, and leave the sink empty. Some causes stop
// the mail before any connection is made; others fail during the SMTP dialogue.
TEST_F(Mail, NothingIsSentAndNothingRaisedWhenItCannotOrNeedNotGo)
{
    // Listening and then closing at once yields a local port with nobody behind it, so a
    // connection there is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusing = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    QTcpServer silent; // takes the connection and never greets
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString mute = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());

    const struct
    {
        const char *what;
        bool on;
        QString server;
        QString recipients;
        QString report;
    } cases[] = {
        { "mailing off", false, settings.ServerSMTP, settings.indirizzzoRicezione, kReport },
        { "blank report", true, settings.ServerSMTP, settings.indirizzzoRicezione,
            QStringLiteral(" \r\r\t") },
        { "no server", true, QString(), settings.indirizzzoRicezione, kReport },
        { "no recipient", true, settings.ServerSMTP, QStringLiteral(" ; "), kReport },
        { "server refuses the connection", true, refusing, settings.indirizzzoRicezione, kReport },
        { "server never answers", true, mute, settings.indirizzzoRicezione, kReport },
        { "server refuses a recipient", true, settings.ServerSMTP,
            QStringLiteral("a@example.com, refused@example.com"), kReport },
        { "line break in an address", true, settings.ServerSMTP,
            QStringLiteral("a@example.com>\r\nRCPT TO:<b@example.com"), kReport },
    };
    for (const auto &c : cases) {
        settings.InvioMail = c.on;
        settings.ServerSMTP = c.server;
        settings.indirizzzoRicezione = c.recipients;
        progetto.SaveSettings(settings);
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_THROW(AInviaMailExecute(progetto, c.report)) << c.what;
        // The 10 s bound shows that the silent server is given up on under the shortened limit
        // instead of being waited on.
        EXPECT_LT(clock.elapsed(), 10000) << c.what;
        EXPECT_TRUE(sink.messages().isEmpty()) << c.what;
    }
    // a portfolio without its settings row sends nothing either
    TProgetto empty;
    // This portfolio never gets a settings row, unlike the fixture's, so the send must cope with
    // the row missing.
    root.addPortfolioFile(QStringLiteral("3.por"));
    empty.OpenPortfolio(QStringLiteral("3.por"));
    EXPECT_NO_THROW(AInviaMailExecute(empty, kReport));
    EXPECT_TRUE(sink.messages().isEmpty());
}

// The server text must be a host, optionally followed by a colon and a port from 1 to 65535.
// Blanks around it are trimmed, the port defaults to 25, and an IPv6 host is written bare or in
// brackets before a port. Anything else yields no mail.
TEST(ComposeAlertMail, ReadsTheServerAsHostOrHostAndPort)
{
    ImpostazioniRow s = mailingThrough({});
    const struct
    {
        const char *server;
        const char *host; // nothing when no mail is made
        int port;
    } cases[] = {
        { "mail.example.com", "mail.example.com", 25 },
        { " mail.example.com:2525 ", "mail.example.com", 2525 },
        { "192.0.2.7:587", "192.0.2.7", 587 },
        { "[::1]:2525", "::1", 2525 },
        { "::1", "::1", 25 },
        { "mail.example.com:0", nullptr, 0 },
        { "mail.example.com:65536", nullptr, 0 },
        { "mail.example.com:", nullptr, 0 },
        { "mail example.com", nullptr, 0 },
        { "mail.example.com/x", nullptr, 0 },
        { "user@mail.example.com", nullptr, 0 },
        { "", nullptr, 0 },
    };
    for (const auto &c : cases) {
        s.ServerSMTP = QString::fromLatin1(c.server);
        // "x\r" is a minimal non-blank report; only host and port are checked in this loop.
        const auto mail = ComposeAlertMail(s, QStringLiteral("x\r"), QDateTime::currentDateTime());
        ASSERT_EQ(bool(mail), c.host != nullptr) << c.server;
        if (!mail)
            continue;
        EXPECT_EQ(mail->host, QLatin1String(c.host)) << c.server;
        EXPECT_EQ(mail->port, c.port) << c.server;
    }

    // long and unusual lines stay within the line limit and keep their text
    s.ServerSMTP = QStringLiteral("mail.example.com");
    // A 100-character line followed by " = end " tests soft line breaks and the encoding of '='
    // and of a trailing blank.
    const QString longLine = QString(100, QLatin1Char('x')) + QStringLiteral(" = end ");
    const auto mail = ComposeAlertMail(s, longLine, QDateTime::currentDateTime());
    ASSERT_TRUE(mail);
    // The limit of 77 allows a 76-character encoded line plus the CR left on each piece after
    // splitting on LF.
    for (const QByteArray &line : mail->message.split('\n'))
        EXPECT_LE(line.size(), 77);
    // A line holds 75 x's plus the '=' soft break, so 100 x's leave 25 for the last line. The '='
    // is sent as =3D, and the final blank as =20 so that it survives at the line end.
    EXPECT_TRUE(
        mail->message.endsWith(QByteArray("=\r\n" + QByteArray(25, 'x') + " =3D end=20\r\n")));
}

// Text after '>' in the sender or a recipient must stop the send. A recipient whose name has
// non-ASCII letters must still go out, with the name only in the header.
TEST_F(Mail, HostileAddressesSendNothingAndNamedRecipientsStayApart)
{
    const struct
    {
        QString sender;
        QString recipients;
    } hostile[] = {
        { QStringLiteral("tav@example.org> SIZE=1"), settings.indirizzzoRicezione },
        { settings.IndirizzoInvio, QStringLiteral("me@example.org> NOTIFY=SUCCESS") },
    };
    for (const auto &addresses : hostile) {
        settings.IndirizzoInvio = addresses.sender;
        settings.indirizzzoRicezione = addresses.recipients;
        progetto.SaveSettings(settings);
        AInviaMailExecute(progetto, kReport);
        EXPECT_TRUE(sink.messages().isEmpty())
            << addresses.sender.toStdString() << " to " << addresses.recipients.toStdString();
    }

    settings.IndirizzoInvio = QStringLiteral("alerts@example.com");
    settings.indirizzzoRicezione
        = QStringLiteral("J\u00e9r\u00f4me <j@example.org>, k@example.org");
    progetto.SaveSettings(settings);
    AInviaMailExecute(progetto, kReport);
    const auto messages = sink.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().to,
        (QStringList { QStringLiteral("j@example.org"), QStringLiteral("k@example.org") }));
    // toHeader pairs each name with its address, split by '|', showing each name stays with its
    // own address; an unnamed recipient gets an empty name.
    EXPECT_EQ(messages.first().toHeader,
        (QStringList {
            QStringLiteral("J\u00e9r\u00f4me|j@example.org"), QStringLiteral("|k@example.org") }));
    // The non-ASCII name goes out as a UTF-8 base64 encoded word, while the address stays plain.
    EXPECT_EQ(messages.first().header("To").toStdString(),
        "=?UTF-8?B?SsOpcsO0bWU=?= <j@example.org>, k@example.org");
}

// Each recipient is written as its own mailbox. A plain name stays bare, and a name with a dot or
// comma is quoted. Inner quotes stay escaped, a bracketed bare address loses its brackets, and a
// non-ASCII domain goes out in ASCII form.
TEST(ComposeAlertMail, WritesEachRecipientAsAMailboxOfItsOwn)
{
    ImpostazioniRow s = mailingThrough(QStringLiteral("mail.example.com"));
    // é takes two UTF-8 bytes. 22 of them make 44 bytes, which is 60 base64 characters, or 72 with
    // =?UTF-8?B? and ?=. A 23rd would make 76, over 75, so it moves to the next word with the x.
    const QString e(1, QChar(0xe9));
    const struct
    {
        QString recipients;
        QByteArray to;
    } cases[] = {
        { QStringLiteral("Bee <b@example.org>"), "Bee <b@example.org>" },
        { QStringLiteral("<b@example.org>"), "b@example.org" },
        { QStringLiteral("\"Smith, John\" <j@example.org>"), "\"Smith, John\" <j@example.org>" },
        { QStringLiteral("Dr. Who <w@example.org>"), "\"Dr. Who\" <w@example.org>" },
        { QStringLiteral("\"Say \\\"hi\\\"\" <h@example.org>"),
            "\"Say \\\"hi\\\"\" <h@example.org>" },
        { QStringLiteral("j@ex\u00e4mple.de"), "j@xn--exmple-cua.de" },
        // a long name in another script: words of at most 75 characters, none cutting a letter
        { e.repeated(23) + QStringLiteral("x <e@example.org>"),
            "=?UTF-8?B?" + e.repeated(22).toUtf8().toBase64() + "?= =?UTF-8?B?"
                + (e + QLatin1Char('x')).toUtf8().toBase64() + "?= <e@example.org>" },
    };
    for (const auto &c : cases) {
        s.indirizzzoRicezione = c.recipients;
        const auto mail = ComposeAlertMail(s, QStringLiteral("x\r"), QDateTime::currentDateTime());
        ASSERT_TRUE(mail) << c.recipients.toStdString();
        // Wrapping the composed bytes in an SmtpSink::Message lets its header() lookup read To
        // without a send.
        const SmtpSink::Message message { mail->message, {}, {}, {} };
        EXPECT_EQ(message.header("To").toStdString(), c.to.toStdString())
            << c.recipients.toStdString();
    }
}
