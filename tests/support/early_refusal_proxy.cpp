#include "tests/support/early_refusal_proxy.h"

#include "tests/support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace scribane::test {

namespace {

bool sendAll(int socket, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// A header's value (names compared without regard to case); empty when absent.
QByteArray headerValue(const QByteArray& head, const QByteArray& name)
{
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

const char Refusal[] = "HTTP/1.1 401 Unauthorized\r\n"
                       "WWW-Authenticate: Basic realm=\"WebDAV\"\r\n"
                       "Content-Type: text/plain\r\n"
                       "Content-Length: 12\r\n"
                       "Connection: close\r\n"
                       "\r\n"
                       "Unauthorized";

} // namespace

struct EarlyRefusalProxy::Private {
    int targetPort = 0;
    long long limit = 0;
    std::atomic<int> refused{0};
    std::unique_ptr<LoopbackListener> listener;

    void relay(int client, const std::atomic<bool>& stop)
    {
        const int server = ConnectLoopback(targetPort);
        QByteArray pending;        // client bytes not yet relayed
        long long bodyLeft = 0;    // body bytes of the current request still to relay
        bool inHeader = true;
        char buffer[16384];
        bool closed = server < 0;
        // Bounded: the relay ends with either side, or when the proxy stops.
        while (!closed && !stop) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 200) < 0)
                break;
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t read = ::recv(server, buffer, sizeof buffer, 0);
                if (read <= 0 || !sendAll(client, buffer, read))
                    break;
            }
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t read = ::recv(client, buffer, sizeof buffer, 0);
            if (read <= 0)
                break;
            pending.append(buffer, read);
            while (!pending.isEmpty() && !closed) {
                if (!inHeader) {
                    const qsizetype part = static_cast<qsizetype>(std::min<long long>(bodyLeft, pending.size()));
                    if (!sendAll(server, pending.constData(), part))
                        closed = true;
                    pending.remove(0, part);
                    bodyLeft -= part;
                    if (bodyLeft == 0)
                        inHeader = true;
                    continue;
                }
                const qsizetype end = pending.indexOf("\r\n\r\n");
                if (end < 0)
                    break;
                const QByteArray head = pending.left(end + 4);
                const long long length = headerValue(head, "Content-Length").toLongLong();
                if (length > limit && headerValue(head, "Authorization").isEmpty()) {
                    // Answered before the body is read; what the client sent
                    // beyond the header is dropped with the connection.
                    ++refused;
                    sendAll(client, Refusal, sizeof Refusal - 1);
                    // Closed at once, unread bytes and all: the connection
                    // is reset.
                    const linger reset{1, 0};
                    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    closed = true;
                    break;
                }
                if (!sendAll(server, head.constData(), head.size()))
                    closed = true;
                pending.remove(0, head.size());
                bodyLeft = length;
                inHeader = bodyLeft == 0;
            }
        }
        if (server >= 0)
            ::close(server);
        ::close(client);
    }
};

EarlyRefusalProxy::EarlyRefusalProxy(int targetPort, long long bodyLimit) : d(std::make_unique<Private>())
{
    d->targetPort = targetPort;
    d->limit = bodyLimit;
    // A small window, as over a network: a client cannot have a whole
    // document on its way before the answer comes.
    d->listener = std::make_unique<LoopbackListener>(
        [this](int client, const std::atomic<bool>& stop) { d->relay(client, stop); }, 4096);
}

EarlyRefusalProxy::~EarlyRefusalProxy() = default;

int EarlyRefusalProxy::port() const
{
    return d->listener->port();
}

int EarlyRefusalProxy::refused() const
{
    return d->refused;
}

} // namespace scribane::test
