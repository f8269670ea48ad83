/*
 * Keeps the process's WebDAV network connections, UNC folder names with the user and password that
 * reach them, in a list behind one mutex. addConnection checks the folder with a PROPFIND before
 * storing it. credentialsFor later picks the stored connection that covers a given UNC path,
 * falling back to a connection on the same server. NetConnections hands out this built-in table
 * unless SetNetConnections has installed another INetConnections.
 */
#include "platform/webdav/net_connections.h"

#include "platform/webdav/dav_properties.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/unc_names.h"
#include "platform/webdav/webdav_session_pool.h"

#include <QList>

#include <mutex>

namespace scribane::platform {

namespace {

// Names compare without regard to case and without a trailing "\".
QString normalized(const QString& name)
{
    QString text = name;
    while (text.size() > 2 && text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    return text.toLower();
}

struct Connection {
    QString remoteName;
    NetCredentials credentials;
    std::uint32_t flags = 0;
};

// Whether the folder is there for these credentials: 0, or the code
// addConnection returns.
std::uint32_t checkFolder(const QString& remoteName, const QString& userName, const QString& password)
{
    // The lease ties the requests to a pooled session for this URL and these credentials.
    WebDavSessionLease session(urlFromUnc(remoteName), userName, password);
    if (!session->isValid())
        return NET_ERROR_INVALID_PARAMETER;
    HttpReply reply = session->request("PROPFIND", urlFromUnc(remoteName), "application/xml; charset=utf-8",
                                      propfindTimesBody(), {{"Depth", "0"}});
    // A folder named without its trailing "\" (as an address bar shows it)
    // is answered with a redirection to its name with one.
    if (reply.status >= 300 && reply.status < 400 && !remoteName.endsWith(QLatin1Char('\\')))
        reply = session->request("PROPFIND", urlFromUnc(remoteName + QLatin1Char('\\')),
                                 "application/xml; charset=utf-8", propfindTimesBody(), {{"Depth", "0"}});
    // A session whose credentials were refused keeps no password.
    if (reply.error != NET_ERROR_SUCCESS)
        session.discard();
    // Not found on the folder maps to a bad network path.
    switch (reply.error) {
    case NET_ERROR_SUCCESS: break;
    case NET_ERROR_FILE_NOT_FOUND:
    case NET_ERROR_PATH_NOT_FOUND: return NET_ERROR_BAD_NETPATH;
    default: return reply.error;
    }
    const QList<DavEntry> entries = parseMultistatus(reply.body);
    // A success with no parsable entry counts as an unexpected network error.
    if (entries.isEmpty())
        return NET_ERROR_UNEXP_NET_ERR;
    // With Depth 0, the first entry is the resource itself; a file there gives
    // NET_ERROR_DIRECTORY.
    return entries.first().isCollection ? NET_ERROR_SUCCESS : NET_ERROR_DIRECTORY;
}

} // namespace

struct WebDavConnections::Private {
    std::mutex lock;
    QList<Connection> connections;

    qsizetype indexOf(const QString& name) const
    {
        // A linear search by normalized name, returning -1 when absent.
        const QString wanted = normalized(name);
        for (qsizetype i = 0; i < connections.size(); ++i) {
            if (normalized(connections[i].remoteName) == wanted)
                return i;
        }
        return -1;
    }
};

WebDavConnections::WebDavConnections() : d(std::make_unique<Private>()) {}
WebDavConnections::~WebDavConnections() = default;

std::uint32_t WebDavConnections::addConnection(const QString& remoteName, const QString& password,
                                               const QString& userName, std::uint32_t flags)
{
    if (!isUncName(remoteName) || urlFromUnc(remoteName).isEmpty())
        return NET_ERROR_INVALID_PARAMETER;
    {
        std::lock_guard guard(d->lock);
        const QString server = uncServer(remoteName).toLower();
        for (const Connection& connection : d->connections) {
            // Only one user per server: a connection to the same server under a different user
            // name refuses this one, while the same user may add more folders.
            if (uncServer(connection.remoteName).toLower() == server && connection.credentials.userName != userName)
                return NET_ERROR_SESSION_CREDENTIAL_CONFLICT;
        }
    }
    // The server is asked without the lock held.
    const std::uint32_t code = checkFolder(remoteName, userName, password);
    if (code != NET_ERROR_SUCCESS)
        return code;
    std::lock_guard guard(d->lock);
    // The list may have changed while the lock was released, so the index is looked up again. A
    // folder already present is replaced, so adding it again updates its credentials and flags.
    const qsizetype at = d->indexOf(remoteName);
    const Connection connection{remoteName, {userName, password}, flags};
    if (at >= 0)
        d->connections[at] = connection;
    else
        d->connections << connection;
    return NET_ERROR_SUCCESS;
}

std::uint32_t WebDavConnections::getUser(const QString& name, QString* userName)
{
    std::lock_guard guard(d->lock);
    const qsizetype at = d->indexOf(name);
    if (at < 0)
        return NET_ERROR_NOT_CONNECTED;
    if (userName)
        *userName = d->connections[at].credentials.userName;
    return NET_ERROR_SUCCESS;
}

std::uint32_t WebDavConnections::cancelConnection(const QString& name, std::uint32_t, bool)
{
    std::lock_guard guard(d->lock);
    const qsizetype at = d->indexOf(name);
    if (at < 0)
        return NET_ERROR_NOT_CONNECTED;
    const Connection& connection = d->connections[at];
    // Pooled sessions opened with these credentials are cleared before the entry is removed, under
    // the lock.
    ClearWebDavSessions(urlFromUnc(connection.remoteName), connection.credentials.userName,
                        connection.credentials.password);
    d->connections.removeAt(at);
    return NET_ERROR_SUCCESS;
}

std::uint32_t WebDavConnections::enumConnections(QStringList* remoteNames)
{
    std::lock_guard guard(d->lock);
    remoteNames->clear();
    for (const Connection& connection : d->connections)
        *remoteNames << connection.remoteName;
    return NET_ERROR_SUCCESS;
}

std::optional<NetCredentials> WebDavConnections::credentialsFor(const QString& unc)
{
    std::lock_guard guard(d->lock);
    const QString wanted = normalized(unc);
    const Connection* best = nullptr;
    qsizetype bestLength = -1;
    for (const Connection& connection : d->connections) {
        const QString name = normalized(connection.remoteName);
        // The longest match wins. Example: with \\srv\lib and \\srv\lib\sub both connected,
        // \\srv\lib\sub\a.txt takes \\srv\lib\sub. The backslash check keeps \\srv\library from
        // matching \\srv\lib, and at(name.size()) is in range because wanted is then longer than
        // name.
        const bool holds = wanted == name || (wanted.startsWith(name) && wanted.at(name.size()) == QLatin1Char('\\'));
        if (holds && name.size() > bestLength) {
            best = &connection;
            bestLength = name.size();
        }
    }
    // Not held by a connection of its own: the server's connection holds
    // it (a folder above the one connected, or another folder of the same
    // library), as the server knows one user at a time.
    if (!best) {
        const QString server = uncServer(unc).toLower();
        for (const Connection& connection : d->connections) {
            if (!server.isEmpty() && uncServer(connection.remoteName).toLower() == server) {
                best = &connection;
                break;
            }
        }
    }
    if (!best)
        return std::nullopt;
    return best->credentials;
}

namespace {
std::mutex installedLock;
std::shared_ptr<INetConnections> installed;
} // namespace

INetConnections& NetConnections()
{
    static WebDavConnections webDav;
    std::lock_guard guard(installedLock);
    // The lock covers only reading the pointer; installing a null pointer through
    // SetNetConnections brings back the built-in table.
    return installed ? *installed : webDav;
}

std::shared_ptr<INetConnections> SetNetConnections(std::shared_ptr<INetConnections> connections)
{
    std::lock_guard guard(installedLock);
    // The previously installed object is returned, or null if there was none.
    std::swap(installed, connections);
    return connections;
}

} // namespace scribane::platform
