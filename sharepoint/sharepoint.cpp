/*
 * Implements TSharePoint's work steps, its error list and its WebDAV file operations. Each public
 * file operation goes through runStep: StartWork pushes the step name on FWorkingPath, Auth logs
 * on, and the operation's lambda brackets every platform call between StartCallFunction and
 * FinishCallFunction. Those brackets push "API:name", reset the thread's last error, then turn any
 * code left into an entry of FErrors. FinishWork pops the step and clears the list only on
 * success, after ReportFailure has reported a failure as the caller chose. The progress dialog and
 * the three events are always reached through showInMainThread.
 */
#include "sharepoint/sharepoint.h"

#include "foundation/files/file_dates.h"
#include "foundation/files/file_mask.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/gui_synchronizable_thread.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/thread_id.h"
#include "foundation/threads/thread_sync.h"
#include "foundation/windows/progress_dialog.h"
#include "platform/rtl/exception.h"
#include "platform/system/last_error.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/unc_names.h"
#include "sharepoint/trusted_authority.h"

#include <QPushButton>

namespace scribane {

namespace {

TLogger& log()
{
    return *DefaultLogger();
}

// The codes the log-on meets on its way up the folders to the one it
// connects: a folder with no connection of its own (2250), a name that is a
// file (267). Routine, never the cause of a failure: logged at debug level
// and listed after the causes.
bool isRoutineCode(std::uint32_t code)
{
    // Both codes are compared against raw numbers, so an entry counts as routine only when its
    // code is one of these two.
    return code == platform::NET_ERROR_NOT_CONNECTED || code == platform::NET_ERROR_DIRECTORY;
}

bool isRoutineEntry(const QString& entry)
{
    bool number = false;
    // The text before the first colon must read as an unsigned number; "2250: ... at Upload" is
    // routine, while exception entries ("EOSError: ...") and fault lines ("FaultActor: ...") never
    // read as numbers and so always count as causes.
    const std::uint32_t code = entry.section(QLatin1Char(':'), 0, 0).toUInt(&number);
    return number && isRoutineCode(code);
}

QString pleaseWait()
{
    return TranslateString(64652, QStringLiteral(" - Please wait"));
}

} // namespace

QString UploadCheckinComment()
{
    // With no hook set the comment ends after "using ".
    return QStringLiteral("Content replace using ") + (ProgramNameHook ? ProgramNameHook() : QString());
}

// ---- construction

TSharePoint::TSharePoint(bool multiThreaded, bool showWorkProgress)
    : FMultiThreaded(multiThreaded), FOwnerThreadID(currentThreadId())
{
    // Done at construction, so it precedes every operation of the object.
    TrustConfiguredCertificateAuthority();
    if (showWorkProgress) {
        // The dialog is a widget, so it is made in the main thread; since the call waits,
        // FWorkProgress is set before the constructor returns. Its cancel button is disabled, so
        // no operation can be cancelled from it.
        showInMainThread([this] {
            FWorkProgress = new TfrmFakeModalProgressDialog();
            FWorkProgress->setWindowTitle(QStringLiteral("SharePoint communication"));
            FWorkProgress->btnCancel->setEnabled(false);
        });
    }
}

TSharePoint::~TSharePoint()
{
    if (FWorkProgress) {
        // The field is cleared before the deletion runs in the main thread, and any exception is
        // swallowed because a destructor must not throw.
        TfrmFakeModalProgressDialog* dialog = FWorkProgress;
        FWorkProgress = nullptr;
        try {
            showInMainThread([dialog] { delete dialog; });
        } catch (...) {
        }
    }
}

// ---- work steps

QString TSharePoint::WorkingPath() const
{
    // An item holding a backslash or a quote is quoted with its quotes doubled, so the joined path
    // still splits: items "Upload" and "API:a\b" give Upload\"API:a\b".
    QStringList items;
    for (const QString& item : FWorkingPath) {
        if (item.contains(QLatin1Char('\\')) || item.contains(QLatin1Char('"')))
            items << QLatin1Char('"') + QString(item).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                         QLatin1Char('"');
        else
            items << item;
    }
    return items.join(QLatin1Char('\\'));
}

void TSharePoint::showInMainThread(const std::function<void()>& show)
{
    // From another thread the call is handed to the GUI synchronizer and waits; the lambdas
    // capture `this`, so the object must outlive the call.
    if (isMainThread()) {
        show();
        return;
    }
    ThreadGUISyncHelper()->Synchronize(TThreadMethod{this, show}, true);
}

void TSharePoint::StartWork(const QString& name)
{
    log().logDebug(QStringLiteral("starting work on ") + name);
    // The path is read before the push: an empty one marks an outermost step, which alone gets the
    // start event and the dialog and clears the errors a previous failed operation left.
    const QString before = WorkingPath();
    showStart(name, before);
    if (FWorkingPath.isEmpty())
        FErrors.clear();
    FWorkingPath << name;
    log().logDebug(QStringLiteral("  ... ok"));
}

void TSharePoint::showStart(const QString& name, const QString& pathBefore)
{
    // A nested step only adds a progress line, "<outer path> - <name> - Please wait", because
    // ProgressWork still sees the path without the new name.
    if (!pathBefore.isEmpty()) {
        ProgressWork(name);
        return;
    }
    const QString text = name + pleaseWait();
    showInMainThread([this, text] {
        if (OnStartWork)
            OnStartWork(*this, text);
        if (FWorkProgress) {
            // The dialog is started with a count of one before its first text is shown.
            FWorkProgress->StartModal(1);
            FWorkProgress->ProgressWork(text);
        }
    });
}

void TSharePoint::FinishWork(bool succeeded)
{
    log().logDebug(QStringLiteral("finishing work"));
    // Popping an empty path is skipped, so an unbalanced finish does no harm to the path.
    if (!FWorkingPath.isEmpty())
        FWorkingPath.removeLast();
    // Success clears the whole list, including entries of earlier nested calls; that is why Upload
    // records the copy's error again after UndoCheckOut.
    if (succeeded)
        FErrors.clear();
    showEnd();
    log().logDebug(QStringLiteral("  ... ok"));
}

void TSharePoint::showEnd()
{
    const QString path = WorkingPath();
    // An empty path after the pop means the outermost step has ended: the dialog is closed before
    // OnFinishWork runs.
    if (path.isEmpty()) {
        showInMainThread([this] {
            if (FWorkProgress)
                FWorkProgress->FinishModal();
            if (OnFinishWork)
                OnFinishWork(*this);
        });
        return;
    }
    // The enclosing step goes on: its path is shown again.
    const QString text = path + pleaseWait();
    showInMainThread([this, text] {
        if (FWorkProgress)
            FWorkProgress->ProgressWork(text);
        if (OnProgressWork)
            OnProgressWork(*this, text);
    });
}

void TSharePoint::ProgressWork(const QString& work)
{
    // Called from StartCallFunction before the push, with path "Upload" and work "API:CopyFile"
    // this gives "Upload - API:CopyFile - Please wait".
    const QString text = WorkingPath() + QStringLiteral(" - ") + work + pleaseWait();
    showInMainThread([this, text] {
        if (FWorkProgress)
            FWorkProgress->ProgressWork(text);
        if (OnProgressWork)
            OnProgressWork(*this, text);
    });
}

void TSharePoint::StartCallFunction(const QString& name)
{
    log().logDebug(QStringLiteral("StartCallFunction ") + name);
    // Only a single-threaded object in the main thread shows the bare name; the working path
    // always gets "API:" in front.
    if (!FMultiThreaded && isMainThread())
        ProgressWork(name);
    else
        ProgressWork(QStringLiteral("API:") + name);
    FWorkingPath << QStringLiteral("API:") + name;
    // A reason recorded now belongs to this call, never to an earlier one.
    platform::setNetFailureReason(platform::NET_ERROR_SUCCESS, QString());
    log().logDebug(QStringLiteral("  path is now ") + WorkingPath());
    // Both codes start at zero, so FinishCallFunction sees only what the wrapped call leaves.
    platform::setLastError(0);
    FLastOSError = 0;
}

void TSharePoint::FinishCallFunction(bool useLastError)
{
    // Read first, before the logging below runs.
    const std::uint32_t e = platform::lastError();
    log().logDebug(QStringLiteral("FinishCallFunction"));
    // With useLastError the thread's code fills FLastOSError when the call set none; with false
    // only a code the caller stored counts. E.g. FLastOSError 0 and thread code 5 give one entry
    // for 5; stored 1 and thread code 5 give entries for both.
    if (useLastError && FLastOSError == 0)
        FLastOSError = e;
    if (FLastOSError != 0)
        RecordOSError(FLastOSError);
    if (useLastError && e != 0 && e != FLastOSError)
        RecordOSError(e);
    if (!FWorkingPath.isEmpty())
        FWorkingPath.removeLast();
    showEnd();
    log().logDebug(QStringLiteral("  path is now ") + WorkingPath());
}

void TSharePoint::RecordOSError(std::uint32_t code)
{
    // Where the code alone misleads (a refused certificate reads as a path
    // not found), the reason follows it.
    const QString reason = platform::netFailureReason(code);
    // E.g. "5: <Windows text> (<reason>) at Upload\API:CopyFile", the path without its quotes; the
    // reason part appears only when one was recorded for this code.
    const QString text = Format(QStringLiteral("%d: %s at %s"),
                                {static_cast<int>(code),
                                 platform::windowsErrorText(code) +
                                     (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')),
                                 WorkingPath().remove(QLatin1Char('"'))});
    // Routine codes go to the end of the list and are logged at debug level, never as errors.
    if (isRoutineCode(code)) {
        log().logDebug(text);
        FErrors << text;
        return;
    }
    log().logError(QStringLiteral("ERROR: ") + text);
    // The entry that says why comes first of all.
    if (!reason.isEmpty())
        FErrors.prepend(text);
    else
        addCause(text);
}

// Walks back over the routine entries at the end and inserts before them: ["A", "2250: ..."] plus
// "B" gives ["A", "B", "2250: ..."]. Only the trailing run is skipped, so a routine entry that a
// cause follows stays where it is.
void TSharePoint::addCause(const QString& text)
{
    // Causes stand in the order they came, before every routine entry.
    qsizetype at = FErrors.size();
    while (at > 0 && isRoutineEntry(FErrors.at(at - 1)))
        --at;
    FErrors.insert(at, text);
}

void TSharePoint::RecordException(const Exception& e)
{
    // E.g. "EOSError: <message>"; the exception is passed to the log as well.
    const QString text = e.className() + QStringLiteral(": ") + e.message();
    log().logError(QStringLiteral("ERROR: ") + text, &e);
    addCause(text);
}

void TSharePoint::RecordSoapFault(const QString& actor, const QString& code, const QString& detail,
                                  const QString& reason, const QString& reasonLang, const QString& node,
                                  const QString& role)
{
    const QStringList lines{QStringLiteral("FaultActor: ") + actor,           QStringLiteral("FaultCode: ") + code,
                            QStringLiteral("FaultDetail: ") + detail,         QStringLiteral("FaultReason: ") + reason,
                            QStringLiteral("FaultReasonLang: ") + reasonLang, QStringLiteral("FaultNode: ") + node,
                            QStringLiteral("FaultRole: ") + role};
    // The lines are joined by CR LF and one space, the layout ERemotableException::faultLines is
    // declared to give, and the entry starts with "FaultActor", so it always counts as a cause.
    const QString text = lines.join(QStringLiteral("\r\n "));
    log().logError(QStringLiteral("ERROR: ") + text);
    addCause(text);
}

void TSharePoint::RecordError(const QString& text)
{
    log().logError(QStringLiteral("ERROR: ") + text);
    addCause(text);
}

void TSharePoint::TrimErrors(int count)
{
    // Keeps the first `count` entries; a negative count clears the list.
    while (FErrors.size() > std::max(count, 0))
        FErrors.removeLast();
}

QString TSharePoint::GetErrors() const
{
    // Every double quote is removed, including quotes inside fault texts and messages.
    return FErrors.join(QLatin1Char(',')).remove(QLatin1Char('"'));
}

void TSharePoint::ReportFailure(const QString& operation, const QString& remoteFile, const QString& localFile,
                                TErrorBehavior errorBehavior)
{
    // The local part follows the remote name's closing quote with no space:
    // ..."\\h\lib\a.docx"(for local file "C:\a.docx") failed ...
    const QString local =
        localFile.isEmpty() ? QString() : Format(QStringLiteral("(for local file \"%s\")"), {localFile});
    const QString text =
        Format(QStringLiteral("SharePoint Operation \"%s\" on remote file \"%s\"%s failed with error(s): %s"),
               {operation, remoteFile, local, GetErrors()});
    log().logError(text);
    switch (errorBehavior) {
    case TErrorBehavior::ebShowMessage:
        TGUISynchronizableThread::dlgInfoFromThread(text, false);
        break;
    case TErrorBehavior::ebRaiseException:
        // Thrown as a plain Exception; inside runStep it passes the catch below, which closes the
        // step before rethrowing.
        throw Exception(text);
    case TErrorBehavior::ebIgnore:
    // Both only log the text.
    case TErrorBehavior::ebDefault:
        break;
    }
}

// ---- remote file operations

bool TSharePoint::runStep(const QString& stepName, const QString& failureName, const QString& remoteFile,
                          const QString& localFile, const QString& userName, const QString& password,
                          bool rememberLogin, TErrorBehavior errorBehavior, const std::function<bool()>& calls)
{
    // Auth runs with ebIgnore so a log-on failure is not reported on its own; a failed log-on or
    // lambda leads to one ReportFailure under `failureName`, with the errors gathered so far. Any
    // exception closes the step with FinishWork(false) and is rethrown, so the working path stays
    // balanced.
    StartWork(stepName);
    bool ok = false;
    try {
        ok = Auth(remoteFile, userName, password, rememberLogin, TErrorBehavior::ebIgnore, false);
        if (ok)
            ok = calls();
        if (!ok)
            ReportFailure(failureName, remoteFile, localFile, errorBehavior);
    } catch (...) {
        FinishWork(false);
        throw;
    }
    FinishWork(ok);
    return ok;
}

bool TSharePoint::Download(const QString& remoteUNCFile, const QString& localFile, const QString& userName,
                           const QString& password, bool failIfExists, bool preserveFileDate, bool rememberLogin,
                           TErrorBehavior errorBehavior)
{
    return runStep(QStringLiteral("Download"), QStringLiteral("Download"), remoteUNCFile, localFile, userName,
                   password, rememberLogin, errorBehavior, [&] {
                       std::optional<platform::FileTimes> times;
                       // The remote times are read before the copy; when they cannot be read
                       // nothing is copied.
                       if (preserveFileDate) {
                           StartCallFunction(QStringLiteral("GetFileDateTime"));
                           times = platform::remoteReadFileTimes(remoteUNCFile);
                           FinishCallFunction(true);
                           if (!times)
                               return false;
                       }
                       StartCallFunction(QStringLiteral("CopyFile"));
                       bool ok = platform::remoteCopyFile(remoteUNCFile, localFile, failIfExists);
                       FinishCallFunction(true);
                       // `times` is dereferenced only when preserveFileDate is set, and then it
                       // was checked above.
                       if (ok && preserveFileDate) {
                           StartCallFunction(QStringLiteral("SetFileDateTime"));
                           ok = SetFileTimes(localFile, times->creation, times->lastWrite, times->lastAccess);
                           FinishCallFunction(true);
                       }
                       return ok;
                   });
}

bool TSharePoint::Upload(const QString& localFile, const QString& remoteUNCFile, const QString& userName,
                         const QString& password, bool failIfExists, bool rememberLogin, TErrorBehavior errorBehavior)
{
    return runStep(QStringLiteral("Upload"), QStringLiteral("Upload"), remoteUNCFile, localFile, userName, password,
                   rememberLogin, errorBehavior, [&] {
                       StartCallFunction(QStringLiteral("CopyFile"));
                       bool ok = platform::remoteCopyFile(localFile, remoteUNCFile, failIfExists);
                       FinishCallFunction(true);
                       // Only a copy that failed for a required check-out is retried: check out,
                       // copy again, then check in as an overwrite, or undo the check-out when the
                       // second copy fails.
                       if (ok || FLastOSError != platform::NET_ERROR_CHECKOUT_REQUIRED)
                           return ok;
                       StartCallFunction(QStringLiteral("CheckOutFile"));
                       const QString url = ToUrl(remoteUNCFile);
                       ok = CheckOutFile(url, userName, password, TErrorBehavior::ebIgnore);
                       // False: the thread's last error is not taken as this call's code.
                       FinishCallFunction(false);
                       if (!ok)
                           return false;
                       StartCallFunction(QStringLiteral("CopyFile"));
                       ok = platform::remoteCopyFile(localFile, remoteUNCFile, failIfExists);
                       FinishCallFunction(true);
                       if (ok) {
                           StartCallFunction(QStringLiteral("CheckInFile"));
                           ok = CheckInFile(url, UploadCheckinComment(), userName, password,
                                            TSharePointCheckingType::spctOverwriteCheckin, TErrorBehavior::ebIgnore);
                           FinishCallFunction(false);
                       } else {
                           // Saved before StartCallFunction resets FLastOSError.
                           const std::uint32_t copyError = FLastOSError;
                           StartCallFunction(QStringLiteral("UndoCheckOut"));
                           UndoCheckOut(url, userName, password, TErrorBehavior::ebIgnore);
                           FinishCallFunction(false);
                           // The undo's own success clears the list: the
                           // copy's error is what the failure reports.
                           if (copyError != 0)
                               RecordOSError(copyError);
                       }
                       return ok;
                   });
}

bool TSharePoint::DeleteFile(const QString& remoteUNCFile, const QString& userName, const QString& password,
                             bool rememberLogin, TErrorBehavior errorBehavior)
{
    return runStep(QStringLiteral("DeleteFile"), QStringLiteral("Delete"), remoteUNCFile, QString(), userName,
                   password, rememberLogin, errorBehavior, [&] {
                       StartCallFunction(QStringLiteral("DeleteFile"));
                       // The failure is reported as "Delete", while the step shows "DeleteFile".
                       const bool ok = platform::remoteDeleteFile(remoteUNCFile);
                       FinishCallFunction(true);
                       return ok;
                   });
}

bool TSharePoint::RenameFile(const QString& localFile, const QString& remoteUNCFile, const QString& userName,
                             const QString& password, bool rememberLogin, TErrorBehavior errorBehavior)
{
    return runStep(QStringLiteral("RenameFile"), QStringLiteral("Rename"), remoteUNCFile, localFile, userName,
                   password, rememberLogin, errorBehavior, [&] {
                       StartCallFunction(QStringLiteral("RenameFile"));
                       // The local file is moved onto the remote name; the failure is reported as
                       // "Rename".
                       const bool ok = platform::remoteMoveFile(localFile, remoteUNCFile);
                       FinishCallFunction(true);
                       return ok;
                   });
}

bool TSharePoint::GetFileDate(const QString& remoteUNCFile, const QString& userName, const QString& password,
                              platform::FileTime* creationTime, platform::FileTime* lastWriteTime,
                              platform::FileTime* lastAccessTime, bool rememberLogin, TErrorBehavior errorBehavior)
{
    return runStep(QStringLiteral("GetFileDate"), QStringLiteral("GetFileDate"), remoteUNCFile, QString(), userName,
                   password, rememberLogin, errorBehavior, [&] {
                       StartCallFunction(QStringLiteral("stdRegistry.GetFileDate"));
                       const std::optional<platform::FileTimes> times = platform::remoteReadFileTimes(remoteUNCFile);
                       FinishCallFunction(true);
                       if (!times)
                           return false;
                       // Only non-null pointers are written, and only after the times were read.
                       if (creationTime)
                           *creationTime = times->creation;
                       if (lastWriteTime)
                           *lastWriteTime = times->lastWrite;
                       if (lastAccessTime)
                           *lastAccessTime = times->lastAccess;
                       return true;
                   });
}

bool TSharePoint::SetFileDate(const QString& remoteUNCFile, const QString& userName, const QString& password,
                              const platform::FileTime* creationTime, const platform::FileTime* lastWriteTime,
                              const platform::FileTime* lastAccessTime, bool rememberLogin,
                              TErrorBehavior errorBehavior)
{
    const auto given = [](const platform::FileTime* time) {
        // A null pointer is passed on as an empty optional.
        return time ? std::optional<platform::FileTime>(*time) : std::nullopt;
    };
    return runStep(QStringLiteral("SetFileDate"), QStringLiteral("SetFileDate"), remoteUNCFile, QString(), userName,
                   password, rememberLogin, errorBehavior, [&] {
                       StartCallFunction(QStringLiteral("stdRegistry.SetFileDate"));
                       const bool ok = platform::remoteWriteFileTimes(remoteUNCFile, given(creationTime),
                                                                      given(lastWriteTime), given(lastAccessTime));
                       FinishCallFunction(true);
                       return ok;
                   });
}

bool TSharePoint::FindFirst(const QString& remoteUNCFile, const QString& userName, const QString& password, int attr,
                            TSharePointSearchRec& searchRec, bool rememberLogin, TErrorBehavior errorBehavior)
{
    return runStep(QStringLiteral("FindFirst"), QStringLiteral("FindFirst"), remoteUNCFile, QString(), userName,
                   password, rememberLogin, errorBehavior, [&] {
                       StartCallFunction(QStringLiteral("FindFirst"));
                       // Names are matched against the mask by MatchesFileMask.
                       FFindResult = platform::remoteFindFirst(
                           remoteUNCFile, attr,
                           [](const QString& name, const QString& mask) { return MatchesFileMask(name, mask); },
                           searchRec.SearchRec);
                       const bool ok = FFindResult == 0;
                       // A failure's code is taken from the thread once, and FinishCallFunction is
                       // told not to read it again, so it is recorded once.
                       FLastOSError = ok ? 0 : platform::lastError();
                       FinishCallFunction(false);
                       if (ok) {
                           // The log-on data and error behavior are kept in the record, so
                           // FindNext and FindClose log on and report the same way.
                           searchRec.RemoteUNCFile = remoteUNCFile;
                           searchRec.UserName = userName;
                           searchRec.Password = password;
                           searchRec.RememberLogin = rememberLogin;
                           searchRec.ErrorBehavior = errorBehavior;
                       }
                       return ok;
                   });
}

bool TSharePoint::FindNext(TSharePointSearchRec& searchRec)
{
    bool atEnd = false;
    const bool ok =
        runStep(QStringLiteral("FindNext"), QStringLiteral("FindNext"), searchRec.RemoteUNCFile, QString(),
                searchRec.UserName, searchRec.Password, searchRec.RememberLogin, searchRec.ErrorBehavior, [&] {
                    StartCallFunction(QStringLiteral("FindNext"));
                    FFindResult = platform::remoteFindNext(searchRec.SearchRec);
                    atEnd = FFindResult == static_cast<int>(platform::NET_ERROR_NO_MORE_FILES);
                    // The end of the folder is no failure.
                    FLastOSError = atEnd ? 0 : static_cast<std::uint32_t>(FFindResult);
                    if (atEnd)
                        platform::setLastError(0);
                    FinishCallFunction(false);
                    // The end counts as success for the step, so nothing is reported and the list
                    // is cleared, yet the method returns false.
                    return FFindResult == 0 || atEnd;
                });
    if (atEnd)
        FFindResult = static_cast<int>(platform::NET_ERROR_NO_MORE_FILES);
    return ok && !atEnd;
}

bool TSharePoint::FindClose(TSharePointSearchRec& searchRec)
{
    return runStep(QStringLiteral("FindClose"), QStringLiteral("FindClose"), searchRec.RemoteUNCFile, QString(),
                   searchRec.UserName, searchRec.Password, searchRec.RememberLogin, searchRec.ErrorBehavior, [&] {
                       StartCallFunction(QStringLiteral("FindClose"));
                       platform::remoteFindClose(searchRec.SearchRec);
                       // A code left by the close is recorded and logged, but the step always
                       // succeeds, so FinishWork clears the entry again.
                       FinishCallFunction(true);
                       return true;
                   });
}

} // namespace scribane
