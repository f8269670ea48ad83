#pragma once
// The job thread's handling of each document as a file, around the Word work:
// the working copy of a SharePoint document, the read-only attribute (the
// owner-write bit), the file's times, the revision number kept in a custom
// document property, and the restart file naming the document being
// processed. One object per job thread; it holds the current document's
// names. Addresses with credentials are never shown: rows, status texts and
// the log name a SharePoint document by its address without them.

#include "engine/job/restart_file_writer.h"
#include "engine/sharepoint_files/sharepoint_files.h"
#include "platform/ole/ole_object.h"
#include "platform/system/file_times.h"

#include <QString>

#include <memory>
#include <optional>

namespace scribane {

class IJobThreadHost;

class TDocumentFile {
public:
    explicit TDocumentFile(IJobThreadHost& host);
    ~TDocumentFile();
    TDocumentFile(const TDocumentFile&) = delete;
    TDocumentFile& operator=(const TDocumentFile&) = delete;

    // Once before the first document: the job's SharePoint access object
    // (none: SharePoint documents are skipped with a row saying SharePoint
    // access is not available).
    void createSharePoint(std::unique_ptr<ISharePointFiles> sharePoint = {});
    // After the last document.
    void freeSharePoint();

    // The name just taken from the queue becomes the current document; for a
    // SharePoint address a local working copy is fetched. False: skip the
    // document (its row has been added).
    bool prepareSharePointFile(const QString& queuedName);

    // The document Word opens: the file itself, or the working copy. Never
    // holds a password.
    QString currentFilename() const { return FCurrentFilename; }
    // The address without credentials of a SharePoint document; empty for a
    // local document.
    QString sharePointUrlNoCredentials() const { return FSharePointUrlNoCredentials; }
    // The address with the user name of its log-on and without password
    // (what a backup entry keeps to put the document back); empty for a
    // local document.
    QString sharePointUrlWithUserName() const;
    // The name rows show for the document (the address with credentials is
    // never shown: rows get the address without them).
    QString shownName() const;
    // currentFilename, followed by " (" + address + ")" for a SharePoint document.
    QString currentFileDescription() const;
    // The address for a SharePoint document, else currentFilename.
    QString currentFileDisplayName() const;

    // The document's three times; empty when it is missing or a folder.
    static std::optional<platform::FileTimes> GetFileDate(const QString& fileName);
    // Sets the given times; false when they could not be set. Linux keeps a
    // file's creation time itself: pass none.
    static bool SetFileDate(const QString& fileName, std::optional<platform::FileTime> creation,
                            std::optional<platform::FileTime> lastWrite,
                            std::optional<platform::FileTime> lastAccess);


    // Clears the read-only bit for the job (raises, with the system's message
    // and the name, when the file's mode cannot be read); restoreIfReadOnly
    // puts the mode back.
    void checkIfReadOnly(const QString& fileName);
    void restoreIfReadOnly(const QString& fileName);
    bool currentFileIsReadOnly() const { return FCurrentFileIsReadOnly; }

    // Raises the revision number in the custom property the job names; the
    // text of the row that reports it (empty when the document's properties
    // could not be read at all).
    QString updateRevisionProperty(const ole::OleObject& document);
    // Writes "<settings file>.restart" naming `fileName` (UTF-8 with a
    // byte-order mark, one line ending in CR LF, replaced in one step; an
    // address's password shows as "***"; a new file is mode 0600), in the
    // background (TRestartFileWriter): the job goes on with the document
    // while the line is written. Nothing for an empty settings file name. The
    // new line reaches the disk before it takes the file's name, so the file
    // always holds a whole line; the rename itself is made durable by
    // makeRestartNameDurable. A file that cannot be written never stops a
    // job: the first failure is an error row of the job naming the file and
    // why (with whether the earlier file, which no longer names where the
    // job is, was removed or is still there and must not be used), added
    // here or by the next of these calls after it is known.
    void setRestartFilename(const QString& settingsFile, const QString& fileName);
    // Waits until the line written last is in the restart file; false when
    // it could not be written (its row added).
    bool restartFileWritten();
    // Before the job writes a file for the current document (the document,
    // its backup, its template): the restart file's line and its last rename
    // reach the disk, so after a power cut the file names this document (or
    // a later one), never one before a document already saved. Once per
    // rename; nothing when no rename waits.
    void makeRestartNameDurable();
    // The job expects to write a file for the current document soon (it
    // changed it): the restart file's last rename is made durable in the
    // background now, so that makeRestartNameDurable seldom waits.
    void prepareRestartNameDurable();

    // After a document was saved or left: upload of a working copy (when the
    // job changed it), the kept times, the read-only bit.
    void finishFile(const std::optional<platform::FileTimes>& times, int fileChanges);
    // Puts a SharePoint document the job saved with changes back on the
    // server (once per document; finishFile then does not again) and
    // deletes the working copy. The error row's text when the upload failed
    // (the working copy is then kept, and named in it); empty otherwise, and
    // for a local document.
    QString uploadSharePointFile(int fileChanges);

private:
    bool setDocumentDates(std::optional<platform::FileTime> lastWrite, std::optional<platform::FileTime> lastAccess);
    // Downloads `url` into a working copy of its own; false with the reason.
    bool downloadWorkingCopy(const QString& url, QString* workingCopy, QString* error);
    // The row of a failed download; false.
    bool downloadFailed(const QString& error);
    bool isSharePointDocument() const { return !FSharePointUrlNoCredentials.isEmpty(); }
    // The row of the restart file's first failure, once it is known.
    void reportRestartFileFailure();

    IJobThreadHost& FHost;
    std::unique_ptr<ISharePointFiles> FSharePoint;
    QString FCurrentFilename;
    QString FSharePointUrlNoCredentials;
    QString FSharePointUrlWithCredentials;
    QString FSharePointUser;
    QString FSharePointPass;
    bool FCurrentFileIsReadOnly = false;
    // The current document's upload has been made (or tried).
    bool FUploaded = false;
    unsigned FLastFileMode = 0;
    TRestartFileWriter FRestartFile;
};

} // namespace scribane
