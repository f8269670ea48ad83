#pragma once
// The backup copies of one job. Before the job saves a document it copies it
// beside itself under the name with the extension ".bak" (report.docx gives
// report.bak); after the job the user removes the copies or restores them.
//
// Two documents of one job that would share a backup name (report.doc and
// report.docx) are named apart: the later one keeps its whole name and adds
// ".bak" (report.docx.bak), so no copy ever replaces another copy of the
// same job. Each entry keeps the copy's real path and whether the copy was
// made, so Remove and Restore never guess. A document copied a second time in one job keeps its first copy,
// which is the document as it was before the job. Restoring replaces each
// document by its copy in one rename, so a missing copy never costs the
// document.
//
// The copy of a SharePoint document (made from its working copy, which goes
// with the program's temporary folder) is kept in a folder of its own below
// SharePointBackupFolder(), so it outlives the program until the user
// removes or restores it, and two documents of one name never share it.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>

namespace scribane {

struct TBackupEntry {
    // The local document (for a SharePoint document, its working copy).
    QString file;
    // The SharePoint document's address with its user name and without
    // password; empty for a local document.
    QString sharePointUrl;
    // The copy's path.
    QString backup;
    // Whether the copy was made.
    bool copied = false;
    // Whether the copy was named apart (its usual name belongs to the copy
    // of another document of the job).
    bool namedApart = false;
};

// The ".bak" name of a document: its extension (from the last "." of the
// file name) replaced, or ".bak" added when it has none.
QString BackupFileName(const QString& fileName);

// Where the copies of SharePoint documents are kept: "SharePoint backups/"
// in the user's data folder (the user's private temporary folder without an
// application context).
QString SharePointBackupFolder();

// At the start of a run: removes the folders of SharePoint backup copies
// older than the SharePointBackupDays of application.data (none when it is
// 0) and, for a run that makes backup copies, names the folder in the log.
void StartSharePointBackups(bool backupsMade);
// Removes the folders below `folder` last changed more than `days` days
// before `now`; returns how many were removed.
int RemoveOldBackupFolders(const QString& folder, int days, const QDateTime& now);

class TBackupList {
public:
    // The job thread, before it saves `fileName`: copies it (replacing an
    // older file of that name), lists the copy and returns its entry. A
    // failed copy is listed all the same, marked as not made.
    TBackupEntry backupFile(const QString& fileName, const QString& sharePointUrl);

    bool isEmpty() const;
    QList<TBackupEntry> entries() const;

    // Deletes every copy (failures ignored) and empties the list.
    void removeAll();
    // Puts every local document back from its copy. SharePoint entries whose
    // copy exists go to `restoreSharePoint`, in order, which says whether
    // the document was put back; those it could not put back stay listed
    // (with their copies) for another try, every other entry leaves the
    // list. An exception from it ends the restore with the list as it was.
    // An entry whose copy was never made, is gone or cannot be moved keeps
    // its document as it is and goes to `skipped` with the reason.
    using TSkipped = std::function<void(const TBackupEntry& entry, const QString& reason)>;
    void restoreAll(const std::function<bool(const TBackupEntry&)>& restoreSharePoint, const TSkipped& skipped = {});

private:
    // Deletes an entry's copy (and the folder of its own, for a SharePoint
    // document's copy).
    static void removeCopy(const TBackupEntry& entry);
    // The copy's name for `fileName`, named apart from the copies of other
    // documents of this job.
    QString backupNameFor(const QString& fileName) const;

    // Lists `entry` in the look-ups below.
    void index(const TBackupEntry& entry);

    mutable std::mutex FLock;
    QList<TBackupEntry> FEntries;
    // The look-ups of a job of thousands of documents, by absolute path: a
    // document's first entry (with its SharePoint address), and the
    // documents whose copy a path is.
    QHash<QString, TBackupEntry> FFirstEntries;
    QHash<QString, QSet<QString>> FDocumentsOfCopy;
};

// Copies `source` to `destination` through a temporary file in the
// destination's folder, replacing an existing file; false on failure.
bool CopyFileReplacing(const QString& source, const QString& destination);

} // namespace scribane
