#pragma once
// The file scan of one job: a producer thread that finds the job's documents
// (a folder scan with masks and a date window, the entries of a list file, or
// the entries of the list typed in the window) and queues their names for the
// job thread, which already processes the first ones. With a restart document
// configured, every name is skipped until that document has been met.
//
// Created suspended with the job thread, started by it, and freed by it (not
// on termination). Its end is always published as the queue's noMoreFiles
// followed by filesAvailable. Above 999 queued names the scan waits until the
// job thread has brought the queue down to 99.
//
// The job takes the names in the order the scan meets them: each folder's
// listing in name order, a folder's own documents before its sub-folders' in
// a folder scan, the entries of a list in their order. Run again over the same
// folders, a scan meets the same names in the same order, so a resumed job
// skips exactly what the stopped one took before its restart document.
//
// Names are file-system names: two names that differ only in letter case are
// two documents. The restart document is the file of exactly the restart
// name where there is one; only where there is none is it met by a name
// that differs from it only in the letter case of a to z (a name typed in
// another case). Only regular files (links followed) are documents; links
// to folders are not walked into.

#include "engine/scan/scan_date_window.h"
#include "foundation/files/letter_case_names.h"
#include "foundation/threads/gui_synchronizable_thread.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace scribane {

class IScanReporter;
class TDocumentQueue;
class TEasySharePoint;
class TOfficeBase;
struct TFolderEntry;
struct TFolderListing;

class TGetFilesThread : public TGUISynchronizableThread {
    Q_OBJECT
public:
    TGetFilesThread(IScanReporter& parent, TOfficeBase& settings, TDocumentQueue& queue);
    // Asks a running scan to stop, waits for it and clears the queue.
    ~TGetFilesThread() override;

    // Offers one found name to the queue (scan thread).
    void addFile(const QString& fileName);

    // Takes the next mask off `fileSpec`: the text before the first ";"
    // (removed with it), or the whole rest.
    static QString getFileSpec(QString& fileSpec);

    // Called (in the scan thread) with every name the scan meets, once, in
    // the order it meets them; set before the scan starts.
    void setNameObserver(std::function<void(const QString&)> observer) { FNameObserver = std::move(observer); }

    bool waitingForRightFile() const { return FWaitingForRightFile; }
    int restartFilesSkipped() const { return FRestartFilesSkipped; }

protected:
    void Execute() override;
    // Wakes a scan that waits for the queue to shrink.
    void TerminatedSet() override;

private:
    // What a folder scan gathers for its closing rows.
    struct TFolderScan {
        // Error texts with the folders and masks that failed with them, in
        // the order the texts first occurred.
        std::vector<std::pair<QString, QString>> folderErrors;
        // The masks that matched nothing so far.
        QStringList notFoundFileSpecs;
        bool anyMatched = false;
    };

    // The scan of the job's file mode; an error ends it with a row.
    void scan();
    void scanFolders();
    void scanList(const QStringList& entries);
    // Queues the documents of every mask in one folder; false when a listing
    // of the folder failed (for a reason other than finding nothing).
    bool getDOCfiles(const QString& path, TFolderScan& folderScan);
    // Walks the sub-folders of a folder, depth first. A folder whose own files
    // were listed but whose sub-folders cannot be (it vanished meanwhile) is
    // recorded as a folder error.
    void ProcessPath(const QString& startPath, TFolderScan& folderScan, bool ownFilesListed);
    // Queues the documents of a list entry: its masks in its folder (and,
    // with sub-folders, in every folder below). Counts the files the
    // listings matched in FListMatches; `ownListing`, when given, receives
    // the folder's own listing of the last mask.
    void followTree(const QString& prependPath, const QString& filespec, TFolderListing* ownListing = nullptr);
    // A SharePoint entry of the list (its address in the shown form): a
    // folder, with or without its trailing "/", is searched for the job's
    // file types as a local folder is; a name with wildcards or masks is
    // searched for them; a document is queued. What the last name is, the
    // listing of the folder above says. An entry that cannot be used (not
    // there, refused, not reached) gets an error row named for it.
    void scanSharePointEntry(const QString& address);
    // A SharePoint folder of the list (ending with "/"), searched for the
    // job's file types; an error row when it cannot be listed.
    void scanSharePointFolder(const QString& folder);
    // The error row of a list entry the scan could not use.
    void reportUnusableEntry(const QString& address, const TFolderListing& listing);
    // Queues a listed entry unless it is no document of the job; a read-only
    // file in a replace job without the read-only option gets an error row.
    // The program's own backup copies and temporary files are never
    // documents.
    void offerEntry(const QString& folder, const TFolderEntry& entry, bool fromList);
    // A pipe, device or socket named like a document (or a link to one) is
    // never read: it gets an error row naming it (once per scan).
    void passOverSpecial(const QString& folder, const TFolderEntry& entry);
    // An entry whose name is not valid UTF-8 gets an error row naming it
    // (once per scan) and is passed over: true for such an entry.
    bool passOverUndecodable(const QString& folder, const TFolderEntry& entry);
    void reportFoldersStatus();
    // Removes what saves and backup copies cut short (the program or its
    // Word host killed) left in a local folder: only files known for ours
    // that no live process holds.
    void removeOwnLeftovers(const QString& folder);
    // One listing: of a local folder, or of a SharePoint folder address
    // through the scan's SharePoint object.
    TFolderListing listFolder(const QString& folder, const QString& mask);
    // A folder address as listed: a folder of the SharePoint start folder
    // by the address of its UNC name, any other as it is.
    QString listingAddress(const QString& folder) const;
    // Logs on to the library of a SharePoint address given with a user name
    // (its password from the address, kept for the run, or asked for), and
    // gives the address without password (the log-on keeps it for the run);
    // false with an error row when there is no password or the log-on fails.
    bool logOnToLibrary(const QString& address, QString* withoutPassword);
    // The same for a SharePoint start folder, whose log-on is the options'
    // (TOfficeBase::ActualStartFolder): its folders are listed by the UNC
    // name that gives, its documents named below `withoutPassword`.
    bool useSharePointStartFolder(const QString& address, QString* withoutPassword);
    // Has a password for an address that names a user: from the address,
    // kept for the run, or asked for (false with an error row when none is
    // given); gives the address without password.
    bool providePassword(const QString& address, QString* withoutPassword);
    // Logs on to `address` as the user it names, with the password kept for
    // the run; false with an error row naming `shown` when that fails.
    bool logOn(const QString& address, const QString& shown);
    // The scan's SharePoint object, its work shown in the status window.
    void makeSharePoint();
    void waitForRoomInQueue();
    // Whether `fileName` names the restart document.
    bool isRestartDocument(const QString& fileName) const;

    IScanReporter& FParent;
    TOfficeBase& FSettings;
    TDocumentQueue& FQueue;
    std::optional<TScanDateWindow> FDateWindow;
    // Made when the scan starts, before the first listing.
    std::optional<TRestartNameMatch> FRestartName;
    QSet<QString> FAllFoundFiles;
    // The folders whose leftovers this scan has removed.
    QSet<QString> FCleanedFolders;
    // The files the listings of list entries matched so far.
    int FListMatches = 0;
    std::atomic<bool> FWaitingForRightFile{false};
    std::atomic<int> FRestartFilesSkipped{0};
    std::function<void(const QString&)> FNameObserver;
    // Made by the scan thread at its first SharePoint address.
    std::unique_ptr<TEasySharePoint> FSharePoint;
    // A SharePoint start folder: its UNC name (ending with a backslash), its
    // address as the documents are named (ending with "/", without
    // password) and the user it names.
    QString FStartFolderUnc;
    QString FStartFolderAddress;
    QString FStartFolderUser;
};

} // namespace scribane
