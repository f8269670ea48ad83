#include "tests/support/early_refusal_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

namespace scribane::test {

namespace {

int connectLoopback(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return socket;
    if (socket >= 0)
        ::close(socket);
    return -1;
}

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
    int listener = -1;
    int port = 0;
    int targetPort = 0;
    long long limit = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::thread acceptor;
    std::mutex lock;
    std::list<std::thread> relays;

    void relay(int client)
    {
        const int server = connectLoopback(targetPort);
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
    d->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A small window, as over a network: a client cannot have a whole
    // document on its way before the answer comes.
    const int window = 4096;
    if (d->listener >= 0)
        ::setsockopt(d->listener, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    if (d->listener < 0 || ::bind(d->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(d->listener, 16) != 0 ||
        ::getsockname(d->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    d->port = ntohs(address.sin_port);
    d->acceptor = std::thread([this] {
        while (!d->stop) {
            pollfd fd{d->listener, POLLIN, 0};
            if (::poll(&fd, 1, 200) <= 0)
                continue;
            const int client = ::accept(d->listener, nullptr, nullptr);
            if (client < 0)
                continue;
            std::lock_guard guard(d->lock);
            d->relays.emplace_back([this, client] { d->relay(client); });
        }
    });
}

EarlyRefusalProxy::~EarlyRefusalProxy()
{
    d->stop = true;
    if (d->acceptor.joinable())
        d->acceptor.join();
    for (std::thread& relay : d->relays)
        relay.join();
    if (d->listener >= 0)
        ::close(d->listener);
}

int EarlyRefusalProxy::port() const
{
    return d->port;
}

int EarlyRefusalProxy::refused() const
{
    return d->refused;
}

} // namespace scribane::test
