/*
 * Asks the kernel (SO_PEERCRED) who holds the other end of a Unix socket, and checks that peer's
 * uid against this process's own.
 */
#include "platform/olehost/peer_credentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace scribane::olehost {

PeerCredentials peerCredentials(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // On failure or a short result the defaults come back, and their uid -1 never equals getuid()
    // widened to 64 bits, so peerIsThisUser answers false.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return {};
    return {credentials.pid, static_cast<std::int64_t>(credentials.uid)};
}

bool peerIsThisUser(int fd)
{
    return peerCredentials(fd).uid == static_cast<std::int64_t>(::getuid());
}

} // namespace scribane::olehost
