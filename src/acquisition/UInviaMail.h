#pragma once

#include "DMProgetto.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// How long the alert mail may take: the connection, and the whole send.
struct MailLimits
{
    int connectTimeoutMs = 2000;
    int totalTimeoutMs = 30000;
};

// The limits every mail uses from now on; tests shorten them.
MailLimits &CurrentMailLimits();

// One message ready for the server.
struct AlertMail
{
    QString host;
    int port = 25;
    QString sender; // envelope address, empty for the null reverse path
    QStringList recipients; // envelope addresses
    QByteArray message; // headers and body, CR LF line ends
};

// The alert mail of a download report, or nothing when mailing is off, the report is blank,
// the server is not a "host" or "host:port" value, no recipient is named or an address is not a
// mailbox (see ParseMailbox).
std::optional<AlertMail> ComposeAlertMail(
    const ImpostazioniRow &settings, const QString &report, const QDateTime &now);

// Sends the report to the recipients of the portfolio's settings, read afresh from its file,
// when mailing is on and the report is not blank. Every failure is silent.
void AInviaMailExecute(const TProgetto &progetto, const QString &report);
