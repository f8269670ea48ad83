/*
 * Creates, connects to and accepts on the Unix stream sockets a host serves, addressed by a file
 * path. listenOnHostSocket binds under a restrictive umask and then sets mode 0600,
 * connectToHostSocket retries connect through signal interruptions, and acceptHostConnection keeps
 * only peers that peerIsThisUser accepts. A failure to listen raises EOSError; the other two
 * report -1 instead.
 */
#include "platform/olehost/host_socket.h"

#include "platform/olehost/peer_credentials.h"
#include "platform/rtl/exception.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace scribane::olehost {

namespace {

bool addressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray local = QFile::encodeName(path);
    // The encoded path must leave room in sun_path for a terminating null, which the zeroed
    // address supplies; an empty path is refused too.
    if (local.isEmpty() || local.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, local.constData(), static_cast<size_t>(local.size()));
    return true;
}

[[noreturn]] void raiseSocketError(const QString& path, int code)
{
    throw EOSError(QStringLiteral("Cannot listen on %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code))));
}

} // namespace

int listenOnHostSocket(const QString& path)
{
    sockaddr_un address;
    if (!addressOf(path, address))
        raiseSocketError(path, ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        raiseSocketError(path, errno);
    ::unlink(address.sun_path);
    // Made with no rights for anyone else from the start.
    const mode_t oldMask = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Kept at once, so the umask call and the chmod and listen after it cannot replace the error
    // bind reported.
    const int bindError = errno;
    ::umask(oldMask);
    if (bound != 0 || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 16) != 0) {
        // When bind succeeded, the failure came from chmod or listen, whose errno is still
        // current.
        const int code = bound != 0 ? bindError : errno;
        ::close(fd);
        raiseSocketError(path, code);
    }
    return fd;
}

int connectToHostSocket(const QString& path)
{
    sockaddr_un address;
    if (!addressOf(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int acceptHostConnection(int listener)
{
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return -1;
        }
        if (peerIsThisUser(fd))
            return fd;
        ::close(fd);
    }
}

} // namespace scribane::olehost
