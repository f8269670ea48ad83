#pragma once
// The support e-mail and "Send to...": the current settings (a temporary copy
// without passwords) and related files go to the desktop's mail client
// (platform/mail) with a subject and a body, for the user to complete and
// send. Temporary attachments stay until the next start of the program (the
// mail client reads them after the call), which deletes them.

#include <QList>
#include <QString>

#include <functional>

namespace scribane {

// One file to attach; a temporary one is deleted at the next start.
struct TSupportAttachment {
    QString fileName;
    bool temporary = false;
};

// Fills the files to attach and gives the Office program's name and version
// (either may stay empty): the main window's getSupportInfo.
using TGetSupportInfo = std::function<void(QList<TSupportAttachment>& info, QString& appName, QString& appVersion)>;

// "<program> application support request" or "<program> settings file".
QString SupportEmailSubject(const QString& programName, bool toSupport);
// The body: to support it asks for a description; both end with the
// program's version line, the Office program's version line (none without an
// Office name) and the note that the settings are attached.
QString SupportEmailBody(const QString& programName, const QString& version, const QString& officeName,
                         const QString& officeVersion, bool toSupport);

// Builds the mail and hands it to the mail client: to `address` only when
// `toSupport`, the non-empty attachments in order. Without a mail client it
// raises an Exception naming "xdg-email" and the attachments' folder, and no
// file is deleted later; so does a client that fails afterwards (the error is
// shown then).
void sendSupportEmail(const QString& address, const QString& programName, const QString& version, bool toSupport,
                      const TGetSupportInfo& getSupportInfo);

// The list of temporary attachments of earlier mails (in the user's data
// folder).
QString PendingMailAttachmentsFile();
// At start: deletes the temporary attachments of earlier mails. Only files
// directly in the user's data folder are deleted.
void DeleteOldMailAttachments();

} // namespace scribane
