#pragma once
// An e-mail handed to the desktop's mail client for the user to complete and
// send: `xdg-email` (xdg-utils) is started directly with the subject, the
// body, the attachments and the recipients as its arguments (no shell), so no
// text of the mail is ever read as a command. Nothing is sent without the
// user.

#include "platform/rtl/exception.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace scribane::platform {

// No `xdg-email` on the search path, or it could not be started.
SCRIBANE_EXCEPTION_CLASS(EMailClientMissing, Exception);

struct MailMessage {
    QString subject;
    QString body;
    // Addresses; none leaves the recipient to the user.
    QStringList recipients;
    // Full file names, attached in this order.
    QStringList attachments;
};

// The program that composes mails: "xdg-email".
QString MailClientProgram();

// The arguments of MailClientProgram() for `message`: "--utf8", "--subject"
// and the subject, "--body" and the body, "--attach" and a file for each
// attachment in order, then the recipients.
QStringList MailClientArguments(const MailMessage& message);

// Called in the main thread when the mail client's start step ends: 0 when it
// took the mail, else its exit code (xdg-email: 3 no mail client found, 4 the
// client failed) or -1 when it crashed.
using MailFinished = std::function<void(int exitCode)>;

// Starts the mail client with the message. Raises EMailClientMissing when
// "xdg-email" is not on the search path or does not start. The client may
// keep running after the call (a mail program started by it stays open);
// `finished` (optional) reports how its start step ended.
void ComposeMail(const MailMessage& message, MailFinished finished = {});

} // namespace scribane::platform
