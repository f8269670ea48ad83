/*
 * Builds the support or "Send to..." e-mail and hands it to the platform mail client. It also
 * keeps track of temporary attachments in a list file in the user's data folder. The list holds
 * one path per line and is rewritten whole by each read-modify-write in addPending and
 * removePending. sendSupportEmail adds its temporary files to that list after the client has taken
 * the mail. DeleteOldMailAttachments empties the list at the next start. A list that cannot be
 * read is logged and treated as empty.
 */
#include "shell/periphery/support_email.h"

#include "foundation/context/registration.h"
#include "foundation/logging/logging.h"
#include "foundation/text/ansi_text_file.h"
#include "foundation/text/format.h"
#include "foundation/threads/messages.h"
#include "platform/mail/mail_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace scribane {

namespace {

QString dataFolder()
{
    // cleanPath drops the trailing separator, so this compares equal to the cleaned absolutePath
    // of a file directly inside the folder.
    return QDir::cleanPath(GetRegistration().userDataFolder());
}

QStringList pendingAttachments()
{
    const QString list = PendingMailAttachmentsFile();
    // No list file means no pending attachments, not an error.
    if (!QFileInfo::exists(list))
        return {};
    try {
        return ReadAnsiTextFileLines(list);
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("reading the list of mail attachments"), &e);
        return {};
    }
}

void writePendingAttachments(const QStringList& files)
{
    const QString list = PendingMailAttachmentsFile();
    if (files.isEmpty()) {
        // An empty list removes the file instead of writing an empty one, so the next start
        // returns at once.
        QFile::remove(list);
        return;
    }
    WriteAnsiTextFile(list, files.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void addPending(const QStringList& files)
{
    QStringList pending = pendingAttachments();
    for (const QString& file : files)
        if (!pending.contains(file))
            pending << file;
    writePendingAttachments(pending);
}

void removePending(const QStringList& files)
{
    QStringList pending = pendingAttachments();
    // removeAll drops every occurrence of each path.
    for (const QString& file : files)
        pending.removeAll(file);
    writePendingAttachments(pending);
}

// The folders of the attachments, for the user to attach them by hand.
QString foldersOf(const QStringList& files)
{
    QStringList folders;
    for (const QString& file : files) {
        // Two files in the same folder name that folder once.
        const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders.join(QStringLiteral(", "));
}

QString noMailClientText(const QString& reason, const QStringList& files)
{
    return Format(QStringLiteral("No mail client took the e-mail (%s): %s\r\nThe files to attach are in %s"),
                  {platform::MailClientProgram(), reason, foldersOf(files)});
}

} // namespace

QString SupportEmailSubject(const QString& programName, bool toSupport)
{
    return programName + (toSupport ? QStringLiteral(" application support request") : QStringLiteral(" settings file"));
}

QString SupportEmailBody(const QString& programName, const QString& version, const QString& officeName,
                         const QString& officeVersion, bool toSupport)
{
    const bool withOffice = !officeName.isEmpty();
    // Without an Office name, "%s%s" prints the empty name and empty version with no line break.
    // The two arguments are still used, so the note's program name stays last in the argument
    // list.
    const QString officeLine = withOffice ? QStringLiteral("%s version %s\r\n") : QStringLiteral("%s%s");
    const QString note = QStringLiteral("Note: Your %s settings have been attached, but may not be visible");
    // A version without a name would otherwise print on its own, so it is dropped.
    const QString shownOfficeVersion = withOffice ? officeVersion : QString();
    if (toSupport)
        return Format(QStringLiteral("Please take a moment to describe what you're trying to do with %s.\r\n"
                                     "We'll get back to you promptly:\r\n\r\n\r\n--\r\n%s version %s\r\n") +
                          officeLine + note,
                      {programName, programName, version, officeName, shownOfficeVersion, programName});
    return Format(QStringLiteral("\r\n\r\n--\r\n%s version %s\r\n") + officeLine + note,
                  {programName, version, officeName, shownOfficeVersion, programName});
}

void sendSupportEmail(const QString& address, const QString& programName, const QString& version, bool toSupport,
                      const TGetSupportInfo& getSupportInfo)
{
    QList<TSupportAttachment> info;
    QString officeName;
    QString officeVersion;
    // Without the callback the mail has no attachments and no Office line.
    if (getSupportInfo)
        getSupportInfo(info, officeName, officeVersion);

    platform::MailMessage message;
    message.subject = SupportEmailSubject(programName, toSupport);
    message.body = SupportEmailBody(programName, version, officeName, officeVersion, toSupport);
    // For "Send to..." no recipient is set; the user picks one.
    if (toSupport)
        message.recipients << address;
    QStringList temporary;
    for (const TSupportAttachment& attachment : std::as_const(info)) {
        if (attachment.fileName.isEmpty())
            continue;
        message.attachments << attachment.fileName;
        if (attachment.temporary)
            temporary << attachment.fileName;
    }

    try {
        // The callback runs after the client ends, so it captures copies of both lists. A nonzero
        // exit code takes the temporary files off the pending list, so they are not deleted at the
        // next start.
        platform::ComposeMail(message, [temporary, files = message.attachments](int exitCode) {
            if (exitCode == 0)
                return;
            // The files stay where they are for the user.
            try {
                removePending(temporary);
            } catch (const Exception& e) {
                DefaultLogger()->logError(QStringLiteral("updating the list of mail attachments"), &e);
            }
            ShowError(noMailClientText(Format(QStringLiteral("it ended with code %d"), {exitCode}), files));
        });
    } catch (const platform::EMailClientMissing& e) {
        // Throwing here skips addPending, so the temporary files are not listed for deletion.
        throw Exception(noMailClientText(e.message(), message.attachments));
    }
    // The client reads the files after this call: they go at the next start.
    addPending(temporary);
}

QString PendingMailAttachmentsFile()
{
    return GetRegistration().userDataFolder() + QStringLiteral("mail_attachments.txt");
}

void DeleteOldMailAttachments()
{
    const QStringList pending = pendingAttachments();
    if (pending.isEmpty())
        return;
    const QString folder = dataFolder();
    QStringList kept;
    for (const QString& file : pending) {
        const QFileInfo info(file);
        // Only a file the program made in its own folder.
        if (!info.isAbsolute() || QDir::cleanPath(info.absolutePath()) != folder || info.isDir() ||
            info.isSymLink())
            continue;
        // A file that is already gone counts as done. Only a failed delete stays listed for the
        // next start.
        if (info.exists() && !QFile::remove(file)) {
            DefaultLogger()->logWarning(QStringLiteral("Cannot delete the mail attachment ") + file);
            kept << file;
        }
    }
    try {
        writePendingAttachments(kept);
    } catch (const Exception& e) {
        // A write failure is logged, not raised, so the start of the program goes on.
        DefaultLogger()->logError(QStringLiteral("updating the list of mail attachments"), &e);
    }
}

} // namespace scribane
