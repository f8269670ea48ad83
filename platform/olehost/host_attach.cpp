/*
 * Connects to a running host a user started that serves the asked ProgID. Entries from userHosts()
 * are tried in turn; one is skipped when its ProgID does not match, its socket cannot be
 * connected, the peer is not this user's process with the entry's pid, or opening the connection
 * raises. The first that passes is returned, and null when none does.
 */
#include "platform/olehost/host_connection.h"
#include "platform/olehost/host_registry.h"
#include "platform/olehost/host_socket.h"
#include "platform/olehost/peer_credentials.h"
#include "platform/rtl/exception.h"

#include <unistd.h>

namespace scribane::olehost {

namespace {

// A versioned ProgID takes a host of its unversioned form, and the
// unversioned one takes any version.
bool serves(const QString& hostProgId, const QString& asked)
{
    if (hostProgId.compare(asked, Qt::CaseInsensitive) == 0)
        return true;
    const QString dot = QStringLiteral(".");
    // The dot keeps a mere prefix from matching: host "A.B" serves "A.B.16", and host "A.B.16"
    // serves "A.B", but "A.B" does not serve "A.Bc".
    return asked.startsWith(hostProgId + dot, Qt::CaseInsensitive) || hostProgId.startsWith(asked + dot, Qt::CaseInsensitive);
}

} // namespace

std::shared_ptr<HostConnection> attachUserHost(const QString& progId)
{
    for (const HostEntry& entry : userHosts()) {
        if (!serves(entry.progId, progId))
            continue;
        const int fd = connectToHostSocket(entry.socketPath);
        if (fd < 0)
            continue;
        const PeerCredentials peer = peerCredentials(fd);
        // A socket can be answered by another process than the one registered, so the socket is
        // closed unless the peer has this user's uid and the entry's pid.
        if (peer.uid != static_cast<std::int64_t>(::getuid()) || peer.pid != entry.pid) {
            ::close(fd);
            continue;
        }
        try {
            return HostConnection::open(fd, entry.pid, false);
        } catch (const Exception&) {
            continue; // it no longer answers
        }
    }
    return nullptr;
}

} // namespace scribane::olehost
