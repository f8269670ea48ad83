/*
 * Manages the file behind the document a job processes. A local path is used as it is given. A
 * SharePoint address is downloaded to a private local working copy, which is processed in its
 * place and uploaded afterwards. prepareSharePointFile must run first for each document: it resets
 * the per-document state, resolves the log-on, downloads, and points FCurrentFilename at the
 * working copy. finishFile then uploads or keeps that copy, reapplies dates and restores a
 * read-only bit set aside by checkIfReadOnly. Restart names go through FRestartFile, and calls
 * that touch it report any failure as a job row.
 */
#include "engine/job/document_file.h"

#include "engine/job/job_thread_host.h"
#include "foundation/context/registration.h"
#include "foundation/files/paths.h"
#include "foundation/files/private_folder.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/secret_text.h"
#include "foundation/text/string_loader.h"
#include "jobmodel/settings_with_list.h"
#include "platform/ole/ole_variant.h"
#include "platform/system/last_error.h"
#include "platform/webdav/remote_path.h"
#include "sharepoint/sharepoint_path.h"
#include "sharepoint/url_credentials.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

namespace scribane {

namespace {

// A number as the revision row shows it ("3", "4.5").
QString numberText(double value)
{
    return ole::OleVariant(value).toString();
}

// The file name of an address: its last path segment, decoded.
QString addressFileName(const QString& url)
{
    return platform::RemotePath::fromUrl(url).fileName();
}

// `folder` + `name`, or "<base> (n)<ext>" when that exists already.
QString freeFileName(const QString& folder, const QString& name)
{
    QString candidate = folder + name;
    const QString base = extractFileBaseName(name);
    const QString ext = extractFileExt(name);
    // Numbering starts at 2: when "a.docx" is taken, the loop tries "a (2).docx", then "a
    // (3).docx". A dangling symlink also counts as taken, because exists() follows links and would
    // report the name as free.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder + base + QStringLiteral(" (%1)").arg(n) + ext;
    return candidate;
}

} // namespace

TDocumentFile::TDocumentFile(IJobThreadHost& host) : FHost(host) {}

TDocumentFile::~TDocumentFile() = default;

void TDocumentFile::createSharePoint(std::unique_ptr<ISharePointFiles> sharePoint)
{
    FSharePoint = std::move(sharePoint);
}

void TDocumentFile::freeSharePoint()
{
    FSharePoint.reset();
}

bool TDocumentFile::prepareSharePointFile(const QString& queuedName)
{
    FCurrentFilename = queuedName;
    // Every field from the previous document is cleared first, so a local document that follows a
    // SharePoint one never keeps its address or log-on.
    FCurrentFileIsReadOnly = false;
    FUploaded = false;
    FSharePointUrlNoCredentials.clear();
    FSharePointUrlWithCredentials.clear();
    FSharePointUser.clear();
    FSharePointPass.clear();
    if (IsSharePointPath(queuedName)) {
        try {
            // Credentials embedded in the address are split out into FSharePointUser and
            // FSharePointPass. A malformed address clears the current name and the document is
            // skipped.
            FSharePointUrlNoCredentials = UrlNoCredentials(queuedName, &FSharePointUser, &FSharePointPass);
        } catch (const Exception& e) {
            FCurrentFilename.clear();
            FHost.addErrorRow(e.message());
            return false;
        }
        // From here on the document is named without its password.
        FCurrentFilename = FSharePointUrlNoCredentials;
        if (!FSharePoint) {
            FHost.addErrorRow(FSharePointUrlNoCredentials + QStringLiteral(" - SharePoint access is not available in this version"));
            return false;
        }
        // The log-on counts as known when the address carried a password, or when knownLogin has
        // one for this library, in which case it may fill in the user and password.
        const bool known = !FSharePointPass.isEmpty() ||
                           FSharePoint->knownLogin(FSharePointUrlNoCredentials, &FSharePointUser, &FSharePointPass);
        QString workingCopy;
        QString error;
        bool downloaded = false;
        // An address that names nobody, with no log-on known for its
        // library, is reached as it is: with the user's Kerberos ticket, or
        // with no log-on where the library is open to all. Only a refusal
        // asks for a password.
        if (!known && FSharePointUser.isEmpty()) {
            downloaded = downloadWorkingCopy(FSharePointUrlNoCredentials, &workingCopy, &error);
            // A failure that was not a log-on refusal ends the document here; only a refusal goes
            // on to ask the user.
            if (!downloaded && !FSharePoint->logOnRefused())
                return downloadFailed(error);
        }
        // Reached when no log-on is known and either the address named a user or the attempt
        // without a log-on was refused.
        if (!known && !downloaded) {
            // A cancelled request clears both fields, so the check below skips the document
            // instead of trying half a log-on.
            if (!FSharePoint->askLogin(FSharePointUrlNoCredentials, &FSharePointUser, &FSharePointPass)) {
                FSharePointUser.clear();
                FSharePointPass.clear();
            }
            if (FSharePointUser.isEmpty() || FSharePointPass.isEmpty()) {
                FHost.addErrorRow(FSharePointUrlNoCredentials +
                                  QStringLiteral(" - skipped because no user/pass provided for SharePoint") +
                                  (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
                return false;
            }
        }
        const QString url = UrlWithCredentials(FSharePointUrlNoCredentials, FSharePointUser, FSharePointPass);
        // The download is skipped when the attempt without a log-on already succeeded; the
        // credentialed address is still built and kept for the upload and for setting dates.
        if (!downloaded && !downloadWorkingCopy(url, &workingCopy, &error))
            return downloadFailed(error);
        // From here on, processing works on the local copy. The address with credentials stays in
        // FSharePointUrlWithCredentials only.
        FCurrentFilename = workingCopy;
        FSharePointUrlWithCredentials = url;
    }
    // Logs the credential-free address for SharePoint documents and the path for local ones.
    LogInfoText(QStringLiteral("SharePointCheckCurrentFileName returning: ") + currentFileDisplayName());
    return true;
}

bool TDocumentFile::downloadWorkingCopy(const QString& url, QString* workingCopy, QString* error)
{
    try {
        // Each document has a folder of its own: two documents of one name
        // in different folders of a library never share a working copy
        // (nor, through it, a backup copy).
        static std::atomic<int> workingCopies{0};
        const QString parent = TRegistration::GetProcessTempFolder() + QStringLiteral("SharePoint/");
        EnsurePrivateFolder(parent);
        const QString folder = parent + QString::number(++workingCopies) + QLatin1Char('/');
        EnsurePrivateFolder(folder);
        *workingCopy = folder + addressFileName(FSharePointUrlNoCredentials);
        if (FSharePoint->download(url, *workingCopy))
            return true;
        *error = FSharePoint->errors();
    } catch (const Exception& e) {
        *error = e.message();
    }
    return false;
}

bool TDocumentFile::downloadFailed(const QString& error)
{
    // A download failure is reported as a failed-document row, whereas a missing log-on is a plain
    // error row.
    FHost.addFailedDocumentRow(FSharePointUrlNoCredentials + QStringLiteral(" - error downloading from SharePoint: ") +
                               error);
    return false;
}

QString TDocumentFile::sharePointUrlWithUserName() const
{
    if (!isSharePointDocument())
        return QString();
    // The password is not passed, so it cannot appear in the address this returns.
    return UrlWithCredentials(FSharePointUrlNoCredentials, FSharePointUser, QString());
}

QString TDocumentFile::shownName() const
{
    return isSharePointDocument() ? FSharePointUrlNoCredentials : FCurrentFilename;
}

QString TDocumentFile::currentFileDescription() const
{
    if (isSharePointDocument())
        return FCurrentFilename + QStringLiteral(" (") + FSharePointUrlNoCredentials + QLatin1Char(')');
    return FCurrentFilename;
}

QString TDocumentFile::currentFileDisplayName() const
{
    return isSharePointDocument() ? FSharePointUrlNoCredentials : FCurrentFilename;
}

std::optional<platform::FileTimes> TDocumentFile::GetFileDate(const QString& fileName)
{
    return platform::readFileTimes(fileName);
}

bool TDocumentFile::SetFileDate(const QString& fileName, std::optional<platform::FileTime> creation,
                                std::optional<platform::FileTime> lastWrite,
                                std::optional<platform::FileTime> lastAccess)
{
    return platform::writeFileTimes(fileName, creation, lastWrite, lastAccess).ok;
}

void TDocumentFile::checkIfReadOnly(const QString& fileName)
{
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0) {
        const int error = errno;
        // A missing or unreadable file throws, with the system message and the name, before any
        // mode is recorded.
        throw Exception(QString::fromStdString(std::generic_category().message(error)) + QLatin1Char(' ') + fileName);
    }
    // Keeps the permission bits of st_mode so that restoreIfReadOnly writes back exactly that
    // mode.
    FLastFileMode = status.st_mode & 07777;
    FCurrentFileIsReadOnly = (status.st_mode & S_IWUSR) == 0;
    // Only a read-only file is changed, by adding the owner-write bit to the saved mode. A failed
    // chmod is logged and processing goes on; FCurrentFileIsReadOnly stays true, so a restore is
    // still tried.
    if (FCurrentFileIsReadOnly && ::chmod(QFile::encodeName(fileName).constData(), FLastFileMode | S_IWUSR) != 0) {
        platform::setLastErrorFromErrno();
        DefaultLogger()->logError(QStringLiteral("Cannot clear the read-only attribute of ") + fileName);
    }
}

void TDocumentFile::restoreIfReadOnly(const QString& fileName)
{
    // Writes back the saved mode, which lacks the owner-write bit, and does so only when
    // checkIfReadOnly found the file read-only.
    if (FCurrentFileIsReadOnly && ::chmod(QFile::encodeName(fileName).constData(), FLastFileMode) != 0) {
        platform::setLastErrorFromErrno();
        DefaultLogger()->logError(QStringLiteral("Cannot restore the read-only attribute of ") + fileName);
    }
}

QString TDocumentFile::updateRevisionProperty(const ole::OleObject& document)
{
    const TSettingsBaseWithList& settings = FHost.jobSettings();
    const QString name = settings.ISOName();
    try {
        const ole::OleObject properties = document.getObject(QStringLiteral("CustomDocumentProperties"));
        // The OLE collection is indexed from 1 up to count inclusive.
        const int count = properties.get(QStringLiteral("count")).toInt();
        // Names are compared upper-cased in the current locale, so a property whose name differs
        // only in case still matches.
        const QString wanted = QLocale().toUpper(name);
        for (int index = 1; index <= count; ++index) {
            try {
                const ole::OleObject property = properties.getObject(QStringLiteral("Item"), {std::int32_t(index)});
                if (QLocale().toUpper(property.get(QStringLiteral("name")).toString()) != wanted)
                    continue;
                const double old = property.get(QStringLiteral("value")).toDouble();
                bool ok = false;
                // The increment is parsed in the C locale, so "0.5" works whatever the user's
                // locale, while "0,5" fails. It is parsed inside the loop, so an unparsable
                // increment passes over every match and ends in the not-found text.
                const double increment = QLocale::c().toDouble(settings.ISOIncrement().trimmed(), &ok);
                if (!ok)
                    continue;
                // For example, an old value of 3 and an increment of "1.5" store 4.5.
                const double updated = old + increment;
                property.put(QStringLiteral("value"), updated);
                // Only the first matching property that can be read and written is updated.
                return TranslateFormat(10080, QStringLiteral("Revision in property %s updated from %s to %s"),
                                       {name, numberText(old), numberText(updated)});
            } catch (...) {
                // This property could not be read or written: try the next one.
            }
        }
        return TranslateFormat(10090, QStringLiteral("Unable to find revision property %s"), {name});
    } catch (...) {
        // A document whose property collection cannot be reached yields an empty text instead of
        // the not-found message.
        return QString();
    }
}

void TDocumentFile::setRestartFilename(const QString& settingsFile, const QString& fileName)
{
    // Without a settings file there is no place for a restart file, so nothing is written.
    if (settingsFile.isEmpty())
        return;
    // The restart file sits beside the settings file with ".restart" appended, holds the masked
    // document name, and ends in CR LF. The report that follows surfaces any failure already
    // recorded.
    FRestartFile.post(settingsFile + QStringLiteral(".restart"),
                      QByteArray("\xEF\xBB\xBF") + MaskedText(fileName).toUtf8() + QByteArray("\r\n"));
    reportRestartFileFailure();
}

bool TDocumentFile::restartFileWritten()
{
    // Blocks until the pending restart write has finished, then reports any failure it left
    // behind.
    const bool written = FRestartFile.wait();
    reportRestartFileFailure();
    return written;
}

void TDocumentFile::makeRestartNameDurable()
{
    FRestartFile.makeDurable();
    reportRestartFileFailure();
}

void TDocumentFile::prepareRestartNameDurable()
{
    // Only asks FRestartFile to sync and reports nothing; a failure comes out at the next call
    // that reports.
    FRestartFile.syncSoon();
}

void TDocumentFile::reportRestartFileFailure()
{
    const std::optional<TRestartFileFailure> failure = FRestartFile.takeFailure();
    if (!failure)
        return;
    QString text = Format(QStringLiteral("%s-The restart file could not be written (%s), so it does not name the "
                                         "document the job is in"),
                          {failure->fileName, failure->reason});
    // The row also says what became of the restart file from before, since that decides whether it
    // may still be used.
    switch (failure->earlier) {
    case TRestartFileFailure::Earlier::None:
        break;
    case TRestartFileFailure::Earlier::Removed:
        text += QStringLiteral("; the restart file from before was removed");
        break;
    case TRestartFileFailure::Earlier::Kept:
        text += QStringLiteral("; the restart file there is stale, naming an earlier document, and must not be used "
                               "to resume");
        break;
    }
    // A row of the job: no document fails by it.
    FHost.addErrorRowFor(0, failure->fileName, text, QString());
}

QString TDocumentFile::uploadSharePointFile(int fileChanges)
{
    // Uploads at most once per document: FUploaded is reset only in prepareSharePointFile, so a
    // second call returns at once.
    if (!isSharePointDocument() || !FSharePoint || FUploaded)
        return {};
    FUploaded = true;
    // In find-only mode, or when nothing changed, there is no upload and the working copy is
    // deleted below.
    if (!FHost.jobSettings().justfind && fileChanges > 0 &&
        !FSharePoint->upload(FCurrentFilename, FSharePointUrlWithCredentials)) {
        // The working copy holds the only copy of the changes: it is moved
        // out of the process's temporary folder, which goes with the program.
        QString kept = FCurrentFilename;
        try {
            const QString folder = PrivateTempFolder();
            EnsurePrivateFolder(folder);
            const QString target = freeFileName(folder, extractFileName(FCurrentFilename));
            // When the rename fails, the copy stays where it was, and the message names that
            // place.
            if (QFile::rename(FCurrentFilename, target))
                kept = target;
        } catch (const Exception& e) {
            DefaultLogger()->logError(QStringLiteral("Cannot keep the working copy ") + FCurrentFilename, &e);
        }
        FCurrentFilename = kept;
        return Format(QStringLiteral("SHAREPOINT file - \"%s\" processed but upload failed: %s"),
                      {FSharePointUrlNoCredentials, FSharePoint->errors()}) +
               QStringLiteral(" - the changed document is kept as ") + kept;
    }
    // Reached after a successful upload or when no upload was needed: the working copy is deleted.
    QFile::remove(FCurrentFilename);
    return {};
}

bool TDocumentFile::setDocumentDates(std::optional<platform::FileTime> lastWrite,
                                     std::optional<platform::FileTime> lastAccess)
{
    if (isSharePointDocument())
        return FSharePoint && FSharePoint->setFileDate(FSharePointUrlWithCredentials, lastWrite, lastAccess);
    return SetFileDate(FCurrentFilename, std::nullopt, lastWrite, lastAccess);
}

void TDocumentFile::finishFile(const std::optional<platform::FileTimes>& times, int fileChanges)
{
    // The upload runs before any date is set, and an upload failure becomes a row of its own
    // instead of stopping the dates.
    if (const QString failure = uploadSharePointFile(fileChanges); !failure.isEmpty())
        FHost.addErrorRow(failure);
    try {
        const TSettingsBaseWithList& settings = FHost.jobSettings();
        bool datesSet = true;
        // Without times read earlier, nothing is reapplied and datesSet stays true.
        if (times) {
            if (settings.RetainLastAccess())
                datesSet = setDocumentDates(std::nullopt, times->lastAccess) && datesSet;
            // Write times come back only when the job may change files; in find-only mode only the
            // access time is kept.
            if (!settings.justfind && settings.RetainFileDates())
                datesSet = setDocumentDates(times->lastWrite, times->lastAccess) && datesSet;
        }
        if (isSharePointDocument()) {
            // The document went back whole; only its dates are the
            // server's own.
            if (!datesSet)
                FHost.addWarningRow(QStringLiteral("Warning - the SharePoint file date times were not kept: ") +
                                    (FSharePoint ? FSharePoint->errors() : QString()));
        } else {
            // Only a local document gets its read-only state restored here.
            restoreIfReadOnly(FCurrentFilename);
        }
    } catch (...) {
        // Dates and attributes never stop the document's processing.
    }
}

} // namespace scribane
