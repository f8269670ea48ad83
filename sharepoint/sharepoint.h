#pragma once
// TSharePoint: files in SharePoint document libraries, reached as WebDAV
// folders by their UNC names (platform/webdav). Every public operation is a
// named work step: the object keeps the steps in progress (the working
// path), shows them in an optional progress dialog and through three events
// (always in the main thread), collects the errors of the current operation
// and reports a failure as the caller asks (TErrorBehavior).
//
// Before each file operation the object logs on (Auth) to the file's UNC
// name over the process's connection table; a library that demands a
// check-out is served through the Lists web service (CheckOutFile,
// CheckInFile, UndoCheckOut, RequiresCheckout, in sharepoint_lists.cpp).
//
// The class functions (addresses, UNC names, credentials, the URL limits)
// need no object and may be called from any thread.

#include "platform/system/file_times.h"
#include "platform/webdav/webdav_files.h"
#include "sharepoint/sharepoint_types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QUrl;

namespace scribane {

class Exception;
class TfrmFakeModalProgressDialog;

// The state of one enumeration of a remote folder, for FindNext and
// FindClose.
struct TSharePointSearchRec {
    QString RemoteUNCFile;
    QString UserName;
    QString Password;
    bool RememberLogin = false;
    TErrorBehavior ErrorBehavior = TErrorBehavior::ebIgnore;
    platform::RemoteSearchRec SearchRec;
};

class TSharePoint {
public:
    using TWorkEvent = std::function<void(TSharePoint& sender, const QString& work)>;
    using TFinishEvent = std::function<void(TSharePoint& sender)>;

    // Two-phase: construct, then the object is ready (the progress dialog,
    // when asked for, is made in the main thread).
    TSharePoint(bool multiThreaded, bool showWorkProgress);
    virtual ~TSharePoint();
    TSharePoint(const TSharePoint&) = delete;
    TSharePoint& operator=(const TSharePoint&) = delete;

    // ---- class functions: addresses and UNC names
    static bool isSharePointURL(const QString& path);
    // "\\host\path\file" ("\\host@SSL\..." for https, "@port" for another
    // port), without credentials; empty for an empty address.
    static QString GetUNCFromURL(const QString& url);
    // The address of a UNC name (https for "@SSL"); empty for an empty text.
    static QString GetURLFromUNC(const QString& remoteUNCFile);
    static QString GetUrlNoCredentials(const QString& url, QString* userName, QString* password);
    static QString GetUrlNoCredentials(const QString& url);
    static QString GetUrlWithCredentials(const QString& url, const QString& userName, const QString& password);
    // Abandons the operation (EAbort, after the message has been logged and
    // shown) when the address exceeds one of SharePoint's length limits.
    static void CheckUrlLimits(const QString& url);
    static void CheckUrlLimits(const QUrl& uri);
    // A UNC name or an http(s) address as an address; raises "Not
    // implemented: " + the text otherwise.
    static QString ToUrl(const QString& path);
    // The folder part of a path holding "*", else the path.
    static QString StripFileMask(const QString& path);

    // ---- log-on
    // Makes sure the connection to the UNC name exists under `userName`.
    bool Auth(const QString& remoteUNCFile, const QString& userName, const QString& password, bool rememberLogin,
              TErrorBehavior errorBehavior, bool force);

    // ---- remote file operations; true on success
    bool Download(const QString& remoteUNCFile, const QString& localFile, const QString& userName,
                  const QString& password, bool failIfExists, bool preserveFileDate, bool rememberLogin,
                  TErrorBehavior errorBehavior);
    bool Upload(const QString& localFile, const QString& remoteUNCFile, const QString& userName,
                const QString& password, bool failIfExists, bool rememberLogin, TErrorBehavior errorBehavior);
    bool DeleteFile(const QString& remoteUNCFile, const QString& userName, const QString& password,
                    bool rememberLogin, TErrorBehavior errorBehavior);
    // Moves the local file onto the remote name.
    bool RenameFile(const QString& localFile, const QString& remoteUNCFile, const QString& userName,
                    const QString& password, bool rememberLogin, TErrorBehavior errorBehavior);
    bool GetFileDate(const QString& remoteUNCFile, const QString& userName, const QString& password,
                     platform::FileTime* creationTime, platform::FileTime* lastWriteTime,
                     platform::FileTime* lastAccessTime, bool rememberLogin, TErrorBehavior errorBehavior);
    bool SetFileDate(const QString& remoteUNCFile, const QString& userName, const QString& password,
                     const platform::FileTime* creationTime, const platform::FileTime* lastWriteTime,
                     const platform::FileTime* lastAccessTime, bool rememberLogin, TErrorBehavior errorBehavior);
    // `remoteUNCFile` is a folder with a mask ("\\host\lib\*.docx").
    bool FindFirst(const QString& remoteUNCFile, const QString& userName, const QString& password, int attr,
                   TSharePointSearchRec& searchRec, bool rememberLogin, TErrorBehavior errorBehavior);
    // False at the end of the folder too (FindResult() then 18, no error).
    bool FindNext(TSharePointSearchRec& searchRec);
    bool FindClose(TSharePointSearchRec& searchRec);

    // ---- Lists web service (sharepoint_lists.cpp); `url` a UNC name or an
    // address
    bool CheckOutFile(const QString& url, const QString& userName, const QString& password,
                      TErrorBehavior errorBehavior);
    bool UndoCheckOut(const QString& url, const QString& userName, const QString& password,
                      TErrorBehavior errorBehavior);
    bool CheckInFile(const QString& url, const QString& comment, const QString& userName, const QString& password,
                     TSharePointCheckingType checkinType, TErrorBehavior errorBehavior);
    bool RequiresCheckout(const QString& url, const QString& userName, const QString& password);

    // ---- reporting
    // The errors of the current (or last failed) operation, joined by ",".
    QString GetErrors() const;
    int FindResult() const { return FFindResult; }
    // The Windows code the last call left (0 after one that succeeded).
    std::uint32_t LastOSError() const { return FLastOSError; }

    TWorkEvent OnStartWork;
    TWorkEvent OnProgressWork;
    TFinishEvent OnFinishWork;

    // The working path: the steps in progress joined by "\".
    QString WorkingPath() const;

protected:
    // Work steps and call brackets.
    void StartWork(const QString& name);
    void FinishWork(bool succeeded);
    void StartCallFunction(const QString& name);
    void FinishCallFunction(bool useLastError);
    void RecordOSError(std::uint32_t code);
    void RecordException(const Exception& e);
    // A SOAP fault: seven lines "FaultActor: ..." to "FaultRole: ...".
    void RecordSoapFault(const QString& actor, const QString& code, const QString& detail, const QString& reason,
                         const QString& reasonLang, const QString& node, const QString& role);
    // An error of a Lists service call: a SOAP fault's seven lines, else
    // RecordException.
    void RecordServiceError(const Exception& e);
    // Any other failure text, logged as an error and added to the list.
    void RecordError(const QString& text);
    void TrimErrors(int count);
    int ErrorCount() const { return static_cast<int>(FErrors.size()); }
    void ReportFailure(const QString& operation, const QString& remoteFile, const QString& localFile,
                       TErrorBehavior errorBehavior);
    void ProgressWork(const QString& work);

    // Connection calls.
    QString GetCurrentUser(const QString& path, std::uint32_t& error);
    bool CloseConnection(const QString& path, int depth);
    bool CloseAllConnections();
    bool GetNetConnections(QStringList& list);

    bool FMultiThreaded = false;
    int FFindResult = 0;
    std::uint32_t FLastOSError = 0;

private:
    // An error entry that says why an operation failed.
    void addCause(const QString& text);
    bool connectionAttempt(const QString& path, const QString& target, const QString& userName,
                           const QString& password, std::uint32_t flags);
    // Runs `show` in the main thread (directly when allowed) and waits.
    void showInMainThread(const std::function<void()>& show);
    void showStart(const QString& name, const QString& pathBefore);
    void showEnd();
    bool runStep(const QString& stepName, const QString& failureName, const QString& remoteFile,
                 const QString& localFile, const QString& userName, const QString& password, bool rememberLogin,
                 TErrorBehavior errorBehavior, const std::function<bool()>& calls);

    QStringList FWorkingPath;
    QStringList FErrors;
    quintptr FOwnerThreadID = 0;
    TfrmFakeModalProgressDialog* FWorkProgress = nullptr;
};

// The comment of a check-in after an upload: "Content replace using " and
// the program name.
QString UploadCheckinComment();

} // namespace scribane
