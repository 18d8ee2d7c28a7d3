/*
 * Builds the alert mail of a download report and sends it over SMTP with libcurl. ComposeAlertMail
 * turns the portfolio's settings into an AlertMail. parseServer splits the server value into host
 * and port, and the sender and recipients are parsed as mailboxes. The message is CR LF header
 * lines, a blank line and a quoted-printable UTF-8 body, with non-ASCII header text turned into
 * RFC 2047 encoded words. send hands those bytes to curl as an upload, fed a piece at a time by
 * readMessage through a Reader, within the timeouts of CurrentMailLimits; AInviaMailExecute reads
 * the settings, composes, sends and swallows any exception.
 */
#include "UInviaMail.h"

#include "CurlSupport.h"
#include "DownloadErrorLog.h"
#include "Mailbox.h"
#include "ULinguaggi.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

struct Server
{
    QString host;
    int port = 25;
};

// "host" or "host:port"; an IPv6 address stands between brackets when it has a port
std::optional<Server> parseServer(const QString &value)
{
    const QString text = value.trimmed();
    // Three alternatives fill captures 1 to 3: a bracketed address, a name or IPv4 address, or a
    // bare text with at least two colons; capture 4 is an optional port of up to five digits.
    // "[::1]:587" gives host "::1" and port 587, "relay:2525" gives "relay" and 2525, and "relay"
    // keeps port 25.
    static const QRegularExpression form(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9._-]+)|([0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*"
                       ":[0-9A-Fa-f:.]*))"
                       "(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Server s;
    // Only the alternative that matched has text, so joining the three captures yields the host
    // alone.
    s.host = m.captured(1) + m.captured(2) + m.captured(3);
    if (m.capturedLength(4) > 0) {
        if (m.capturedLength(3) > 0)
            return std::nullopt; // a bare IPv6 address cannot carry a port
        s.port = m.captured(4).toInt();
        // Five digits still allow 0 or 99999, which are refused here.
        if (s.port < 1 || s.port > 65535)
            return std::nullopt;
    }
    return s;
}

bool isAscii(const QByteArray &utf8)
{
    return std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) < 0x80; });
}

// RFC 2047 words of at most 75 characters, each holding whole characters
QByteArray encodedWords(const QString &text)
{
    // 45 bytes make 60 base64 characters; with the 10 of "=?UTF-8?B?" and the 2 of "?=" a word is
    // 72 characters, within the limit of 75.
    constexpr qsizetype kMaxBytes = 45; // 60 characters of base64
    const QByteArray utf8 = text.toUtf8();
    QByteArrayList words;
    for (qsizetype start = 0; start < utf8.size();) {
        qsizetype end = qMin(start + kMaxBytes, utf8.size());
        // UTF-8 continuation bytes have the form 10xxxxxx; if byte 45 is one, the cut moves back
        // to the lead byte at 44 and that character starts the next word.
        while (end < utf8.size() && (uchar(utf8[end]) & 0xC0) == 0x80)
            --end; // never cut a character in two
        words << "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    // Adjacent encoded words are separated by a space, which a decoder drops between them, so the
    // text reads back whole.
    return words.join(' ');
}

// an unstructured header value; encoded only when it holds more than ASCII
QByteArray headerText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return isAscii(utf8) ? utf8 : encodedWords(text);
}

// a display name as a header phrase: plain words, a quoted string, or encoded words
QByteArray phrase(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    if (!isAscii(utf8))
        return encodedWords(name);
    // A name made only of atom characters and spaces goes bare; any other, such as one holding a
    // comma or a dot, is quoted.
    static const QRegularExpression words(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]+$"));
    if (words.match(name).hasMatch())
        return utf8;
    QByteArray quoted = utf8;
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

QByteArray headerMailbox(const Mailbox &box)
{
    const QByteArray address = box.address.toLatin1();
    return box.name.isEmpty() ? address : phrase(box.name) + " <" + address + '>';
}

// quoted-printable, lines ended by CR LF, none longer than 76 characters
QByteArray quotedPrintable(const QString &text)
{
    QString normal = text;
    // CR LF and lone CR are first turned into LF so that every line break ends up as exactly one
    // CR LF.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray out;
    const QList<QByteArray> lines = normal.toUtf8().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        QByteArray encoded;
        int column = 0;
        for (qsizetype j = 0; j < line.size(); ++j) {
            const auto c = static_cast<unsigned char>(line[j]);
            const bool last = j == line.size() - 1;
            QByteArray piece;
            // Printable ASCII other than "=" goes as is; a space or tab is kept only when another
            // byte follows on the line, otherwise it becomes =20 or =09. "=" becomes "=3D" and the
            // UTF-8 bytes of "é" become "=C3=A9".
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, char(c));
            else
                piece = "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // A piece is never split: when it would pass column 75 a soft break "=" ends the line
            // first, so no line exceeds 76 characters.
            if (column + piece.size() > 75) {
                encoded += "=\r\n";
                column = 0;
            }
            encoded += piece;
            column += int(piece.size());
        }
        out += encoded;
        // No break follows the last line; ComposeAlertMail adds the final CR LF itself.
        if (i + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

// A cursor over the message bytes for curl's read callback; data must stay alive until
// curl_easy_perform returns.
struct Reader
{
    const QByteArray *data;
    qsizetype offset = 0;
};

size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *reader = static_cast<Reader *>(user);
    const qsizetype room = qsizetype(size * count);
    // Copies at most what curl's buffer holds; once offset reaches the end it returns 0, which
    // tells curl the upload is over.
    const qsizetype n = qMin(room, reader->data->size() - reader->offset);
    memcpy(buffer, reader->data->constData() + reader->offset, size_t(n));
    reader->offset += n;
    return size_t(n);
}

void send(const AlertMail &mail)
{
    if (!EnsureCurl())
        return;
    const MailLimits limits = CurrentMailLimits();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy)
        return;
    CURL *h = easy.get();
    // A host holding a colon is an IPv6 address and needs brackets inside the URL.
    const QString host = mail.host.contains(QLatin1Char(':'))
        ? QLatin1Char('[') + mail.host + QLatin1Char(']')
        : mail.host;
    const QByteArray url
        = (QStringLiteral("smtp://") + host + QLatin1Char(':') + QString::number(mail.port))
              .toUtf8();
    // An empty sender becomes "<>", the null reverse path.
    const QByteArray from = (QLatin1Char('<') + mail.sender + QLatin1Char('>')).toUtf8();
    curl_slist *rcpt = nullptr;
    for (const QString &r : mail.recipients)
        rcpt = curl_slist_append(
            rcpt, (QLatin1Char('<') + r + QLatin1Char('>')).toUtf8().constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptList(rcpt, curl_slist_free_all);
    Reader reader { &mail.message };
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Only smtp is allowed, so the URL built from the settings cannot select another protocol.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(limits.totalTimeoutMs));
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &reader);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(mail.message.size()));
    curl_easy_perform(h); // failures are silent
}

} // namespace

MailLimits &CurrentMailLimits()
{
    static MailLimits limits;
    return limits;
}

std::optional<AlertMail> ComposeAlertMail(
    const ImpostazioniRow &settings, const QString &report, const QDateTime &now)
{
    // Mailing off, a blank report, a bad server, a bad sender or no recipient each yield nothing,
    // checked in that order.
    if (!settings.InvioMail || IsBlankReport(report))
        return std::nullopt;
    const auto server = parseServer(settings.ServerSMTP);
    if (!server)
        return std::nullopt;
    AlertMail mail;
    mail.host = server->host;
    mail.port = server->port;
    if (!settings.IndirizzoInvio.isEmpty()) { // an empty sender stays the null reverse path
        const auto sender = ParseMailbox(settings.IndirizzoInvio);
        if (!sender)
            return std::nullopt;
        mail.sender = sender->address;
    }
    const auto recipients = ParseMailboxList(settings.indirizzzoRicezione);
    if (!recipients || recipients->isEmpty())
        return std::nullopt;
    QByteArrayList to;
    for (const Mailbox &box : *recipients) {
        // The envelope gets bare addresses while the To header gets each mailbox with its display
        // name.
        mail.recipients << box.address;
        to << headerMailbox(box);
    }

    const QString subject = Str(46) + QStringLiteral(" Tavrel");
    QByteArray &m = mail.message;
    m += "Date: " + now.toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    // With an empty sender this header reads "Tavrel <>".
    m += "From: Tavrel <" + mail.sender.toLatin1() + ">\r\n";
    m += "To: " + to.join(", ") + "\r\n";
    m += "Subject: " + headerText(subject) + "\r\n";
    m += "X-Priority: 1 (Highest)\r\n";
    m += "Importance: high\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The blank line ends the headers; the body follows.
    m += "\r\n";
    m += quotedPrintable(report);
    m += "\r\n";
    return mail;
}

void AInviaMailExecute(const TProgetto &progetto, const QString &report)
{
    // Exceptions from reading the settings, composing or sending are all caught here.
    try {
        const auto settings = progetto.Impostazioni();
        if (!settings)
            return;
        if (const auto mail = ComposeAlertMail(*settings, report, QDateTime::currentDateTime()))
            send(*mail);
    } catch (...) {
        // the report is still shown; a mail that cannot go is not worth a message
    }
}
