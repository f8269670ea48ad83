#include "engine/scan/file_scan_thread.h"

#include "engine/scan/document_queue.h"
#include "engine/scan/folder_listing.h"
#include "engine/sharepoint_files/job_sharepoint_files.h"
#include "engine/sharepoint_files/start_folder_log_on.h"
#include "engine/scan/sharepoint_listing.h"
#include "foundation/logging/logging.h"
#include "foundation/text/ansi_text_file.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "jobmodel/office_base.h"
#include "platform/system/last_error.h"
#include "platform/system/own_temporary_files.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/unc_names.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/sharepoint_path.h"
#include "sharepoint/url_credentials.h"
#include "sharepoint/url_log_on.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace scribane {

namespace {

constexpr int PauseAboveCount = 999;
constexpr int ResumeAtCount = 99;
constexpr int WaitStepMs = 1000;

enum TFileSelectionMode { fsmScanFolders = 0, fsmListFile = 1, fsmListOfFiles = 2 };

const QLatin1Char Delimiter('/');

QString withDelimiter(const QString& folder)
{
    return folder.endsWith(Delimiter) ? folder : folder + Delimiter;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isShortcut(const QString& name)
{
    return name.right(4).compare(QLatin1String(".LNK"), Qt::CaseInsensitive) == 0;
}

// A file the program itself leaves beside documents: a backup copy (every
// name it gives one ends with ".bak"), or the temporary file of a save or
// of a copy in progress.
bool isOwnFile(const QString& name)
{
    return name.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive) ||
           (name.startsWith(QLatin1String(".~")) && name.endsWith(QLatin1String(".tmp"))) ||
           name.startsWith(QLatin1String(".scribane-copy-"));
}

bool hasWildcard(const QString& mask)
{
    return mask.contains(QLatin1Char('*')) || mask.contains(QLatin1Char('?'));
}

void addFolderError(std::vector<std::pair<QString, QString>>& folderErrors, const QString& text,
                    const QString& path)
{
    for (auto& [errorText, paths] : folderErrors) {
        if (errorText == text) {
            paths += QLatin1Char(';') + path;
            return;
        }
    }
    folderErrors.emplace_back(text, path);
}

// The restart name in the form the scan queues its documents in: a library
// address is queued as a browser shows it, and a restart file written by an
// earlier version may hold it percent-encoded.
QString restartNameAsQueued(const QString& name)
{
    if (!name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return name;
    try {
        return UrlAsShown(name);
    } catch (const std::exception&) {
        return name;
    }
}

} // namespace

TGetFilesThread::TGetFilesThread(IScanReporter& parent, TOfficeBase& settings, TDocumentQueue& queue)
    : FParent(parent), FSettings(settings), FQueue(queue)
{
    DefaultLogger()->logDebug(QStringLiteral("creating get files thread, suspended"));
    DefaultLogger()->logDebug(QStringLiteral("initializing get files thread variables"));
    FQueue.noMoreFiles = false;
    FWaitingForRightFile = !FSettings.RestartFileName().isEmpty();
    FRestartFilesSkipped = 0;
    DefaultLogger()->logDebug(QStringLiteral("get files thread created"));
}

TGetFilesThread::~TGetFilesThread()
{
    if (isRunning())
        Terminate();
    WaitFor();
    FQueue.clear();
}

void TGetFilesThread::TerminatedSet()
{
    TGUISynchronizableThread::TerminatedSet();
    FQueue.needMoreFiles.set();
}

QString TGetFilesThread::getFileSpec(QString& fileSpec)
{
    const qsizetype separator = fileSpec.indexOf(QLatin1Char(';'));
    if (separator < 0)
        return std::exchange(fileSpec, QString());
    const QString mask = fileSpec.left(separator);
    fileSpec.remove(0, separator + 1);
    return mask;
}

void TGetFilesThread::Execute()
{
    DefaultLogger()->logInfo(QStringLiteral("Get files thread starting"));
    {
        // The end is published however the scan ends, so that the job
        // thread never waits for names that will not come.
        struct PublishEnd {
            TDocumentQueue& queue;
            ~PublishEnd()
            {
                queue.noMoreFiles = true;
                queue.filesAvailable.set();
            }
        } publishEnd{FQueue};
        scan();
    }
    FSharePoint.reset();
    DefaultLogger()->logInfo(QStringLiteral("Get files thread finished"));
}

void TGetFilesThread::scan()
{
    try {
        FDateWindow.emplace(FSettings);
        const QString restartFileName = FSettings.RestartFileName();
        FRestartName.emplace(restartNameAsQueued(restartFileName));
        if (!restartFileName.isEmpty())
            FParent.setStatus(Format(QStringLiteral("Searching for restart file [%s]"), {restartFileName}));
        switch (FSettings.FileMode()) {
        case fsmScanFolders:
            scanFolders();
            break;
        case fsmListFile:
            scanList(ReadAnsiTextFileLines(FSettings.ListFileName()));
            break;
        default:
            scanList(SplitTextLines(FSettings.ListOfFiles()));
            break;
        }
        if (!restartFileName.isEmpty() && !Terminated()) {
            if (FWaitingForRightFile)
                FParent.addScanError(Format(QStringLiteral("Did not find restart filename [%s], %d files skipped"),
                                            {restartFileName, FRestartFilesSkipped.load()}),
                                     restartFileName);
            else
                FParent.addScanInfo(Format(QStringLiteral("Note: %d files skipped, as was the document being "
                                                          "processed when the job stopped: check it"),
                                           {FRestartFilesSkipped.load()}),
                                    restartFileName);
        }
    } catch (...) {
        const std::shared_ptr<const Exception> error = Exception::current();
        DefaultLogger()->logError(QStringLiteral("Error running file thread: "), error.get());
        FParent.addScanError(error->message(), QString());
    }
}

void TGetFilesThread::scanFolders()
{
    const QString startFolder = FSettings.StartFolder();
    DefaultLogger()->logDebug(QStringLiteral("search will be done in: ") + quoted(startFolder));
    QString folder = startFolder;
    if (IsSharePointPath(startFolder)) {
        if (!useSharePointStartFolder(startFolder, &folder))
            return;
        folder = UrlAsShown(folder);
    }
    const QString start = withDelimiter(folder);
    TFolderScan folderScan;
    folderScan.notFoundFileSpecs = FSettings.FileType().split(QLatin1Char(';'));
    const bool startListed = getDOCfiles(start, folderScan);
    if (FSettings.Search_Subdir() && !Terminated())
        ProcessPath(start, folderScan, startListed);
    if (Terminated())
        return;

    folderScan.notFoundFileSpecs.removeAll(QString());
    const QString notFound = folderScan.notFoundFileSpecs.join(QLatin1Char(';'));
    if (!notFound.isEmpty()) {
        if (!folderScan.anyMatched)
            FParent.addScanError(Format(QStringLiteral("Could not find any files of type %s"), {notFound}), startFolder);
        else
            FParent.addScanInfo(Format(QStringLiteral("The following file types did not match any files %s"), {notFound}),
                                startFolder);
    }
    for (const auto& [errorText, paths] : folderScan.folderErrors)
        FParent.addScanError(Format(QStringLiteral("Error %s during processing of path(s) %s"), {errorText, paths}), paths);
}

void TGetFilesThread::scanList(const QStringList& entries)
{
    DefaultLogger()->logInfo(QStringLiteral("processing %d paths (2)"), {static_cast<int>(entries.size())});
    for (const QString& line : entries) {
        if (Terminated())
            break;
        const QString entry = line.trimmed();
        if (entry.isEmpty())
            continue;
        if (IsSharePointPath(entry)) {
            // An address keeps its "//": it is split, never cleaned as a path.
            QString address;
            if (logOnToLibrary(UrlAsShown(entry), &address))
                scanSharePointEntry(address);
            continue;
        }
        const QString full = QDir::isAbsolutePath(entry) ? entry : QDir::currentPath() + Delimiter + entry;
        // A folder is searched for the job's file types.
        if (QFileInfo(full).isDir()) {
            followTree(withDelimiter(QDir::cleanPath(full)), FSettings.FileType());
            continue;
        }
        const qsizetype lastDelimiter = full.lastIndexOf(Delimiter);
        followTree(withDelimiter(QDir::cleanPath(full.left(lastDelimiter + 1))), full.mid(lastDelimiter + 1));
    }
}

void TGetFilesThread::scanSharePointEntry(const QString& address)
{
    const qsizetype lastDelimiter = address.lastIndexOf(Delimiter);
    const QString folder = address.left(lastDelimiter + 1);
    // The last name, escapes read once: the listing matches names.
    const QString name = platform::decodePathAsWritten(address.mid(lastDelimiter + 1));
    if (name.isEmpty()) {
        scanSharePointFolder(address);
        return;
    }
    if (hasWildcard(name) || name.contains(QLatin1Char(';'))) {
        TFolderListing ownListing;
        followTree(folder, name, &ownListing);
        if (!Terminated() && ownListing.error != platform::ERROR_SUCCESS &&
            ownListing.error != platform::ERROR_FILE_NOT_FOUND)
            reportUnusableEntry(address, ownListing);
        return;
    }
    // One name: a document, or a folder written as an address bar shows
    // it. The folder above says which, listed with the address's log-on.
    const TFolderListing named = listFolder(folder, name);
    if (Terminated())
        return;
    for (const TFolderEntry& entry : named.entries) {
        if (entry.kind == TFolderEntry::Kind::Folder) {
            scanSharePointFolder(folder + entry.name + Delimiter);
            return;
        }
    }
    if (named.error != platform::ERROR_SUCCESS && named.error != platform::ERROR_FILE_NOT_FOUND) {
        // The folder above may be closed to the user: the address itself
        // may still be a folder.
        const TFolderListing asFolder = listFolder(address + Delimiter, QStringLiteral("*"));
        if (!Terminated() && (asFolder.error == platform::ERROR_SUCCESS ||
                              asFolder.error == platform::ERROR_FILE_NOT_FOUND)) {
            scanSharePointFolder(address + Delimiter);
            return;
        }
    }
    const int matchedBefore = FListMatches;
    if (!FSettings.Search_Subdir() && named.error == platform::ERROR_SUCCESS) {
        for (const TFolderEntry& entry : named.entries) {
            if (Terminated())
                return;
            if (entry.kind == TFolderEntry::Kind::File)
                ++FListMatches;
            offerEntry(folder, entry, true);
        }
        reportFoldersStatus();
    } else if (FSettings.Search_Subdir()) {
        followTree(folder, name);
    }
    if (Terminated() || FListMatches != matchedBefore)
        return;
    // Not there: said plainly; any other failure with what the listing
    // collected.
    TFolderListing missing = named;
    if (missing.error == platform::ERROR_SUCCESS || missing.error == platform::ERROR_FILE_NOT_FOUND) {
        missing.error = platform::ERROR_FILE_NOT_FOUND;
        missing.errorText = platform::windowsErrorText(platform::ERROR_FILE_NOT_FOUND);
    }
    reportUnusableEntry(address, missing);
}

void TGetFilesThread::scanSharePointFolder(const QString& folder)
{
    TFolderListing ownListing;
    followTree(folder, FSettings.FileType(), &ownListing);
    // A folder that holds none of the job's documents was looked at; one
    // that could not be listed (not there, refused, not reached) was not.
    if (!Terminated() && ownListing.error != platform::ERROR_SUCCESS &&
        ownListing.error != platform::ERROR_FILE_NOT_FOUND)
        reportUnusableEntry(folder, ownListing);
}

void TGetFilesThread::reportUnusableEntry(const QString& address, const TFolderListing& listing)
{
    const QString why = listing.errorText.isEmpty() ? platform::windowsErrorText(listing.error) : listing.errorText;
    FParent.addScanError(Format(QStringLiteral("Error %s during processing of path(s) %s"), {why, address}), address);
}

bool TGetFilesThread::getDOCfiles(const QString& path, TFolderScan& folderScan)
{
    if (Terminated())
        return true;
    DefaultLogger()->logInfo(QStringLiteral("  searching for files of type: ") + FSettings.FileType());
    removeOwnLeftovers(path);
    bool listed = true;
    QString fileSpecs = FSettings.FileType();
    while (!fileSpecs.isEmpty() && !Terminated()) {
        const QString mask = getFileSpec(fileSpecs);
        if (mask.isEmpty())
            continue;
        const TFolderListing listing = listFolder(path, mask);
        if (listing.error == platform::ERROR_SUCCESS) {
            folderScan.anyMatched = true;
            folderScan.notFoundFileSpecs.removeOne(mask);
            for (const TFolderEntry& entry : listing.entries) {
                if (Terminated())
                    break;
                offerEntry(path, entry, false);
            }
        } else if (listing.error != platform::ERROR_FILE_NOT_FOUND) {
            listed = false;
            addFolderError(folderScan.folderErrors, listing.errorText, path + mask);
        }
    }
    const int folders = ++FQueue.totalFolders;
    if (folders % 100 == 0 && !Terminated())
        reportFoldersStatus();
    return listed;
}

void TGetFilesThread::ProcessPath(const QString& startPath, TFolderScan& folderScan, bool ownFilesListed)
{
    DefaultLogger()->logDebug(QStringLiteral("getting sub-folders for ") + quoted(startPath));
    const QString allEntries = QStringLiteral("*.*");
    const TFolderListing listing = listFolder(startPath, allEntries);
    if (ownFilesListed && listing.error != platform::ERROR_SUCCESS
        && listing.error != platform::ERROR_FILE_NOT_FOUND && !Terminated())
        addFolderError(folderScan.folderErrors, listing.errorText, startPath + allEntries);
    for (const TFolderEntry& entry : listing.entries) {
        if (Terminated())
            return;
        if (entry.kind != TFolderEntry::Kind::Folder || passOverUndecodable(startPath, entry))
            continue;
        const QString subFolder = startPath + entry.name + Delimiter;
        DefaultLogger()->logDebug(QStringLiteral("found path ") + quoted(subFolder));
        const bool subFolderListed = getDOCfiles(subFolder, folderScan);
        ProcessPath(subFolder, folderScan, subFolderListed);
    }
}

void TGetFilesThread::followTree(const QString& prependPath, const QString& filespec, TFolderListing* ownListing)
{
    DefaultLogger()->logDebug(QStringLiteral("followTree: %s (%s) - isSharePoint = %s"),
                              {prependPath, filespec, QStringLiteral("False")});
    removeOwnLeftovers(prependPath);
    if (FSettings.Search_Subdir()) {
        const TFolderListing folders = listFolder(prependPath, QStringLiteral("*.*"));
        if (folders.error == platform::ERROR_PATH_NOT_FOUND) {
            if (ownListing)
                *ownListing = folders;
            return;
        }
        for (const TFolderEntry& entry : folders.entries) {
            if (Terminated())
                return;
            if (entry.kind == TFolderEntry::Kind::Folder && !passOverUndecodable(prependPath, entry))
                followTree(prependPath + entry.name + Delimiter, filespec);
        }
    }
    QString fileSpecs = filespec;
    while (!fileSpecs.isEmpty() && !Terminated()) {
        const QString mask = getFileSpec(fileSpecs);
        if (mask.isEmpty())
            continue;
        // A backup copy named on its own is said to be passed over.
        if (!hasWildcard(mask) && isOwnFile(mask) && !IsSharePointPath(prependPath)) {
            if (QFileInfo::exists(prependPath + mask))
                FParent.addScanError(Format(QStringLiteral("%s-A job's backup copy or temporary file is never processed"),
                                            {prependPath + mask}),
                                     prependPath + mask);
            continue;
        }
        const TFolderListing listing = listFolder(prependPath, mask);
        if (ownListing)
            *ownListing = listing;
        if (listing.error == platform::ERROR_PATH_NOT_FOUND)
            return;
        for (const TFolderEntry& entry : listing.entries) {
            if (Terminated())
                break;
            if (entry.kind == TFolderEntry::Kind::File)
                ++FListMatches;
            offerEntry(prependPath, entry, true);
        }
    }
    if (!Terminated())
        reportFoldersStatus();
}

void TGetFilesThread::removeOwnLeftovers(const QString& folder)
{
    // Once a scan, with a listing of its own: the scan meets every folder
    // once, so nothing is kept of it for later looks.
    if (IsSharePointPath(folder) || FCleanedFolders.contains(folder))
        return;
    FCleanedFolders.insert(folder);
    platform::removeStaleMarkedFiles(folder, platform::isOwnTemporaryName);
}

void TGetFilesThread::passOverSpecial(const QString& folder, const TFolderEntry& entry)
{
    const QString shown = folder + (entry.undecodableName.isEmpty() ? entry.name : EscapedFileName(entry.undecodableName));
    // Listed once, also when several masks match it.
    if (FAllFoundFiles.contains(shown))
        return;
    FAllFoundFiles.insert(shown);
    FParent.addScanError(
        Format(QStringLiteral("%s-The file is not a regular file (a pipe, a device or a socket), so it was not processed"),
               {shown}),
        shown);
}

bool TGetFilesThread::passOverUndecodable(const QString& folder, const TFolderEntry& entry)
{
    if (entry.undecodableName.isEmpty())
        return false;
    const QString shown = folder + EscapedFileName(entry.undecodableName);
    // Listed once, also when several masks match it.
    if (FAllFoundFiles.contains(shown))
        return true;
    FAllFoundFiles.insert(shown);
    FParent.addScanError(entry.kind == TFolderEntry::Kind::Folder
                             ? Format(QStringLiteral("%s-The folder's name is not valid UTF-8, so it was not searched"),
                                      {shown})
                             : Format(QStringLiteral("%s-The file's name is not valid UTF-8, so it was not processed"),
                                      {shown}),
                         shown);
    return true;
}

void TGetFilesThread::offerEntry(const QString& folder, const TFolderEntry& entry, bool fromList)
{
    if (entry.kind == TFolderEntry::Kind::Special && !isShortcut(entry.name) && !isOwnFile(entry.name)) {
        passOverSpecial(folder, entry);
        return;
    }
    if (entry.kind != TFolderEntry::Kind::File || isShortcut(entry.name) || isOwnFile(entry.name))
        return;
    if (passOverUndecodable(folder, entry))
        return;
    // An Office owner file ("~$name.docx") is never a document of a list.
    if (fromList && entry.name.startsWith(QLatin1Char('~')))
        return;
    const QString fileName = folder + entry.name;
    // The restart document is met whatever the filters below say of it now:
    // the stopped job may have saved it (a date outside the window) or its
    // mode may have changed since.
    if (FWaitingForRightFile && isRestartDocument(fileName)) {
        addFile(fileName);
        return;
    }
    if (!fromList && !FDateWindow->contains(entry.lastModified))
        return;
    if (entry.readOnly && !FSettings.justfind && !FSettings.ReadOnly()) {
        FParent.addScanError(TranslateFormat(5150, QStringLiteral("%s-Read Only file skipped"), {fileName}), fileName);
        return;
    }
    if (fromList)
        DefaultLogger()->logDebug(QStringLiteral("  adding file %s"), {fileName});
    addFile(fileName);
}

void TGetFilesThread::addFile(const QString& fileName)
{
    if (FAllFoundFiles.contains(fileName))
        return;
    FAllFoundFiles.insert(fileName);
    if (FNameObserver)
        FNameObserver(fileName);

    // A resumed job: the stopped job took its names in the order its scan
    // met them, the order this scan meets them in, and wrote the one it had
    // started last to the restart file. Every name met before it was done;
    // the restart document itself, stopped while it was processed, is
    // skipped too.
    if (FWaitingForRightFile) {
        if (isRestartDocument(fileName))
            FWaitingForRightFile = false;
        else
            ++FRestartFilesSkipped;
        return;
    }

    const int count = FQueue.add(fileName);
    ++FQueue.totalFiles;
    FQueue.filesAvailable.set();
    if (count > PauseAboveCount)
        waitForRoomInQueue();
}

bool TGetFilesThread::isRestartDocument(const QString& fileName) const
{
    return FRestartName && FRestartName->matches(fileName);
}

void TGetFilesThread::waitForRoomInQueue()
{
    while (!Terminated() && FQueue.count() > ResumeAtCount) {
        if (FQueue.needMoreFiles.waitFor(WaitStepMs))
            FQueue.needMoreFiles.reset();
    }
}

void TGetFilesThread::reportFoldersStatus()
{
    static const QString text = QStringLiteral("Document %d of %d (more pending) [Folders processed so far: %d]");
    FParent.setStatus(TranslateFormat(
        5011, text, {FParent.documentsProcessed(), FQueue.totalFiles.load(), FQueue.totalFolders.load()}));
}

void TGetFilesThread::makeSharePoint()
{
    FSharePoint = SharePointFactory().createSharePoint({QString(), true, TErrorBehavior::ebIgnore, false, false});
    if (FSharePoint)
        ShowSharePointWorkIn(*FSharePoint, FParent);
}

TFolderListing TGetFilesThread::listFolder(const QString& folder, const QString& mask)
{
    if (!IsSharePointPath(folder))
        return ListFolder(folder, mask);
    if (!FSharePoint)
        makeSharePoint();
    return ListSharePointFolder(*FSharePoint, listingAddress(folder), mask);
}

QString TGetFilesThread::listingAddress(const QString& folder) const
{
    if (FStartFolderUnc.isEmpty() || !folder.startsWith(FStartFolderAddress))
        return folder;
    // The names below the start folder are shown; a UNC name holds them
    // percent-encoded once.
    const QString below = platform::encodedPathAsWritten(folder.mid(FStartFolderAddress.size())).mid(1);
    return UncFolderAddress(FStartFolderUnc + QString(below).replace(Delimiter, QLatin1Char('\\')),
                            FStartFolderUser);
}

bool TGetFilesThread::useSharePointStartFolder(const QString& address, QString* withoutPassword)
{
    if (!providePassword(address, withoutPassword))
        return false;
    // The log-on to the library is the options' (a failed one is only
    // logged); the folder is listed by the UNC name it gives, its documents
    // named below the address as written.
    const QString unc = FSettings.ActualStartFolder();
    if (platform::isUncName(unc)) {
        FStartFolderUnc = unc.endsWith(QLatin1Char('\\')) ? unc : unc + QLatin1Char('\\');
        FStartFolderAddress = withDelimiter(UrlAsShown(*withoutPassword));
        UrlNoCredentials(*withoutPassword, &FStartFolderUser, nullptr);
    }
    // Finds the library's log-on made; when it was not, tries once more
    // and says why not.
    return logOn(listingAddress(withDelimiter(*withoutPassword)), *withoutPassword);
}

bool TGetFilesThread::logOnToLibrary(const QString& address, QString* withoutPassword)
{
    return providePassword(address, withoutPassword) && logOn(*withoutPassword, *withoutPassword);
}

bool TGetFilesThread::providePassword(const QString& address, QString* withoutPassword)
{
    *withoutPassword = UrlWithoutPassword(address);
    QString userName;
    QString password;
    UrlNoCredentials(address, &userName, &password);
    if (userName.isEmpty())
        return true;
    if (!FSharePoint)
        makeSharePoint();
    // An address saved with its user name alone takes the password kept for
    // it; without one the user is asked, as for a document. A password
    // given either way is kept for the run, where the log-on finds it.
    FSharePoint->SetWorkingUrl(address, true, TErrorBehavior::ebShowMessage);
    if (FSharePoint->Password().isEmpty()) {
        if (!AskSharePointLogOn(FSharePoint->UrlNoCredentials(), &userName, &password)) {
            FParent.addScanError(Format(QStringLiteral("%s - skipped because no user/pass provided for SharePoint"),
                                        {*withoutPassword}),
                                 *withoutPassword);
            FSharePoint->ClearWorkingUrl();
            return false;
        }
        FSharePoint->SetWorkingUrl(UrlWithCredentials(FSharePoint->UrlNoCredentials(), userName, password), true,
                                   TErrorBehavior::ebShowMessage);
        *withoutPassword = UrlWithCredentials(FSharePoint->UrlNoCredentials(), userName, QString());
    }
    FSharePoint->ClearWorkingUrl();
    return true;
}

bool TGetFilesThread::logOn(const QString& address, const QString& shown)
{
    QString userName;
    const QString bare = UrlNoCredentials(address, &userName, nullptr);
    QString logOnAddress = address;
    if (userName.isEmpty()) {
        // An address naming nobody logs on as the log-on found for it says
        // (its server's log-on of this run, the ~/.netrc entry for its
        // host); without one it is read as it is (a Kerberos ticket, a
        // library open to all).
        const TUrlLogOn found = FindUrlLogOn(bare);
        if (!found.found())
            return true;
        logOnAddress = UrlWithCredentials(bare, found.userName, found.password);
    }
    if (!FSharePoint)
        makeSharePoint();
    FSharePoint->SetWorkingUrl(logOnAddress, true, TErrorBehavior::ebShowMessage);
    const bool ok = FSharePoint->Auth(TErrorBehavior::ebDefault, false);
    if (!ok)
        FParent.addScanError(Format(QStringLiteral("Error %s during processing of path(s) %s"),
                                    {FSharePoint->GetErrors(), shown}),
                             shown);
    FSharePoint->ClearWorkingUrl();
    return ok;
}

} // namespace scribane
