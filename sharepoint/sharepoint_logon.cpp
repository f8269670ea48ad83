/*
 * Logs on to a UNC path through the network connection table. Auth asks GetCurrentUser who is
 * connected, closes a connection held under another name with CloseConnection, then adds one with
 * connectionAttempt. Each of these three steps retries on parent folders when the exact path is
 * not known to the table or the server, and stops at the bare root. Each step stores its OS code
 * in FLastOSError, and later steps branch on that value.
 */
#include "sharepoint/sharepoint.h"

#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "platform/rtl/exception.h"
#include "platform/system/last_error.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/unc_names.h"
#include "sharepoint/credential_store.h"

// Log-on to a library's UNC name over the process's connection table.

namespace scribane {

namespace {

// The two-backslash root: the parent climbs stop here.
const QString UncRoot = QStringLiteral("\\\\");

TLogger& log()
{
    return *DefaultLogger();
}

bool isHttpText(const QString& text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

bool TSharePoint::Auth(const QString& remoteUNCFile, const QString& userName, const QString& password,
                       bool rememberLogin, TErrorBehavior errorBehavior, bool force)
{
    // Auth connects the stripped path, while reports and the URL check use the text as given.
    const QString path = StripFileMask(remoteUNCFile);
    StartWork(QStringLiteral("Auth"));
    bool ok = false;
    try {
        // Only UNC names are accepted here. An http or https address is logged and thrown as an
        // exception.
        if (isHttpText(remoteUNCFile)) {
            const QString text =
                QStringLiteral("PROGRAMMING ERROR: must provide a UNC path not URL. SharepointCallStack: ") +
                WorkingPath();
            log().logError(text);
            throw Exception(text);
        }
        QString current = GetCurrentUser(path, FLastOSError);
        const QString previous = current;
        // Forcing skips the same-user shortcut and clears the old error state. previous still
        // holds the connected user, which decides below whether a connection must be closed.
        if (force) {
            // The table keeps the credentials of its connections only: the
            // connection is dropped below, and no placeholder log-on is sent.
            current.clear();
            FLastOSError = 0;
            FErrors.clear();
        }
        if (current == userName) {
            log().logDebug(QStringLiteral("  SUCCESS auth"));
            FinishWork(true);
            return true;
        }
        log().logDebug(QStringLiteral("  authenticating as \"%s\" previous user was \"%s\""), {userName, current});
        // Code 0 with no previous user needs no close. No network fails at once. Any other code,
        // such as not connected up to the root, goes straight to connecting.
        if (FLastOSError == 0) {
            ok = previous.isEmpty() || CloseConnection(path, 0);
            if (!ok)
                log().logDebug(QStringLiteral("   FAILED to close connection (not necessarily an error at this stage)"));
        } else if (FLastOSError == platform::NET_ERROR_NO_NETWORK) {
            ok = false;
            RecordOSError(FLastOSError);
        } else {
            ok = true;
        }
        if (ok) {
            // Without both user name and password the system is asked to prompt. With both,
            // rememberLogin decides whether the connection is stored in the profile or kept only
            // for this session.
            std::uint32_t flags = platform::CONNECT_PROMPT;
            if (!userName.isEmpty() && !password.isEmpty())
                flags = rememberLogin ? platform::CONNECT_UPDATE_PROFILE : platform::CONNECT_TEMPORARY;
            ok = connectionAttempt(path, QString(), userName, password, flags);
            // A credential conflict means another connection to the server holds other
            // credentials. That connection is closed and the connect is tried once more.
            if (!ok && FLastOSError == platform::NET_ERROR_SESSION_CREDENTIAL_CONFLICT) {
                if (CloseConnection(path, 0))
                    ok = connectionAttempt(path, QString(), userName, password, flags);
                else
                    log().logDebug(QStringLiteral("  FAILED to close connection 2"));
            }
            // A log-on made to be remembered outlives the run, as Windows
            // keeps it in the user's profile.
            if (ok && flags == platform::CONNECT_UPDATE_PROFILE)
                KeepUrlLogOn(platform::urlFromUnc(path), userName, password);
        }
        if (!ok)
            ReportFailure(QStringLiteral("Authenticate"), remoteUNCFile + QStringLiteral(" (") + path + QLatin1Char(')'),
                          QString(), errorBehavior);
    } catch (...) {
        FinishWork(false);
        throw;
    }
    FinishWork(ok);
    return ok;
}

bool TSharePoint::connectionAttempt(const QString& path, const QString& target, const QString& userName,
                                    const QString& password, std::uint32_t flags)
{
    // An empty target means the first try, on path itself. Each retry passes the parent of the
    // last name that was tried.
    if (target == UncRoot) {
        log().logDebug(QStringLiteral(
            "  auth FAILURE: tried all parent paths of UNC path and none worked. Terminating."));
        return false;
    }
    const QString remoteName = target.isEmpty() ? path : target;
    try {
        log().logDebug(QStringLiteral("auth - doing it for \"%s\" on path \"%s\""), {path, target});
        StartCallFunction(QStringLiteral("WNetAddConnection2"));
        FLastOSError = platform::NetConnections().addConnection(remoteName, password, userName, flags);
        FinishCallFunction(false);
        // A refused certificate is the server's: no parent folder does better.
        const bool serverRefused = !platform::netFailureReason(FLastOSError).isEmpty();
        if (!serverRefused &&
            (FLastOSError == platform::NET_ERROR_DIRECTORY || FLastOSError == platform::NET_ERROR_BAD_NETPATH)) {
            log().logDebug(QStringLiteral("  bad path. trying a parent folder: ") +
                           platform::windowsErrorText(FLastOSError));
            return connectionAttempt(path, platform::uncParent(remoteName), userName, password, flags);
        }
        if (FLastOSError != 0)
            log().logDebug(QStringLiteral("   FAILURE to authenticade with code: %d %s"),
                           {static_cast<int>(FLastOSError), platform::windowsErrorText(FLastOSError)});
        log().logDebug(QStringLiteral("  .. auth - done it for"));
    } catch (const Exception& e) {
        log().logError(QStringLiteral("  error doing it: ") + e.message(), &e);
        return false;
    }
    // Returns true only for OS code 0. An exception during the attempt is logged and gives false.
    return FLastOSError == 0;
}

// Climbs to parent folders while the table reports not connected. At the root it returns empty
// without touching error, so the caller keeps the last level's code.
QString TSharePoint::GetCurrentUser(const QString& path, std::uint32_t& error)
{
    if (path == UncRoot)
        return QString();
    StartWork(QStringLiteral("GetCurrentUser for ") + path);
    QString result;
    try {
        const QString p = StripFileMask(path);
        StartCallFunction(QStringLiteral("WNetGetUser for ") + p);
        QString user;
        const std::uint32_t code = platform::NetConnections().getUser(p, &user);
        error = code;
        FLastOSError = code;
        FinishCallFunction(false);
        if (code == platform::NET_ERROR_NOT_CONNECTED)
            result = GetCurrentUser(platform::uncParent(p), error);
        else if (code == 0)
            result = user;
        log().logDebug(QStringLiteral("  got user \"%s\""), {result});
    } catch (...) {
        FinishWork(false);
        throw;
    }
    // The work counts as successful only when a user name was found.
    FinishWork(!result.isEmpty());
    return result;
}

// Cancels with CONNECT_UPDATE_PROFILE and force set, so open files do not block the close. When
// nothing is connected at the path, it climbs to the parents. At depth 0, if no parent closed
// either, every connection is closed.
bool TSharePoint::CloseConnection(const QString& path, int depth)
{
    if (path == UncRoot)
        return false;
    const int count = ErrorCount();
    StartWork(QStringLiteral("CloseConnection"));
    const QString stripped = StripFileMask(path);
    StartCallFunction(QStringLiteral("WNetCancelConnection2"));
    FLastOSError = platform::NetConnections().cancelConnection(stripped, platform::CONNECT_UPDATE_PROFILE, true);
    FinishCallFunction(false);
    bool result = false;
    if (FLastOSError == platform::NET_ERROR_NOT_CONNECTED) {
        result = CloseConnection(platform::uncParent(stripped), depth + 1);
        if (!result && depth == 0)
            result = CloseAllConnections();
        // Trims the error list back to the count taken on entry, removing entries added by the
        // parent climb.
        TrimErrors(count);
    } else {
        result = FLastOSError == 0;
    }
    FinishWork(result);
    return result;
}

// Not-connected answers for single names count as success. Any other failure makes the result
// false, but the loop still cancels the remaining names.
bool TSharePoint::CloseAllConnections()
{
    const int count = ErrorCount();
    StartWork(QStringLiteral("CloseAllConnections"));
    QStringList names;
    bool ok = GetNetConnections(names);
    if (ok) {
        for (const QString& name : names) {
            StartCallFunction(QStringLiteral("WNetCancelConnection2"));
            FLastOSError = platform::NetConnections().cancelConnection(name, platform::CONNECT_UPDATE_PROFILE, true);
            FinishCallFunction(false);
            if (FLastOSError != 0 && FLastOSError != platform::NET_ERROR_NOT_CONNECTED)
                ok = false;
        }
    }
    // FLastOSError is reset whatever happened, and errors recorded here are trimmed away.
    FLastOSError = 0;
    FinishWork(ok);
    TrimErrors(count);
    return ok;
}

// Appends the connection names to list without clearing it first. Nothing is appended if
// enumeration fails.
bool TSharePoint::GetNetConnections(QStringList& list)
{
    log().logDebug(QStringLiteral("  GetNetConnections"));
    StartWork(QStringLiteral("GetNetConnections"));
    StartCallFunction(QStringLiteral("WNetOpenEnum"));
    FLastOSError = 0;
    FinishCallFunction(false);
    StartCallFunction(QStringLiteral("WNetEnumResource"));
    QStringList names;
    FLastOSError = platform::NetConnections().enumConnections(&names);
    FinishCallFunction(false);
    const bool ok = FLastOSError == 0;
    if (ok)
        list << names;
    FLastOSError = 0;
    // Both the stored code and the thread's last error are reset after enumeration.
    platform::setLastError(0);
    StartCallFunction(QStringLiteral("WNetCloseEnum"));
    FinishCallFunction(false);
    FinishWork(ok);
    log().logDebug(QStringLiteral("  done"));
    return ok;
}

} // namespace scribane
