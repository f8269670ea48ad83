#include "tests/support/dropping_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

} // namespace

struct DroppingProxy::Private {
    int listener = -1;
    int port = 0;
    int targetPort = 0;
    long long limit = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> dropped{0};
    std::thread acceptor;
    std::mutex lock;
    std::list<std::thread> relays;

    void relay(int client)
    {
        const int server = connectLoopback(targetPort);
        long long sent = 0;
        char buffer[16384];
        while (server >= 0 && !stop) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 200) < 0)
                break;
            bool closed = false;
            for (int i = 0; i < 2 && !closed; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t read = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (read <= 0) {
                    closed = true;
                    break;
                }
                if (i == 0) {
                    sent += read;
                    if (sent > limit) {
                        ++dropped;
                        closed = true;
                        break;
                    }
                }
                if (::send(fds[1 - i].fd, buffer, static_cast<size_t>(read), MSG_NOSIGNAL) != read)
                    closed = true;
            }
            if (closed)
                break;
        }
        if (server >= 0)
            ::close(server);
        ::close(client);
    }
};

DroppingProxy::DroppingProxy(int targetPort, long long dropAfterClientBytes) : d(std::make_unique<Private>())
{
    d->targetPort = targetPort;
    d->limit = dropAfterClientBytes;
    d->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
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

DroppingProxy::~DroppingProxy()
{
    d->stop = true;
    if (d->acceptor.joinable())
        d->acceptor.join();
    for (std::thread& relay : d->relays)
        relay.join();
    if (d->listener >= 0)
        ::close(d->listener);
}

int DroppingProxy::port() const
{
    return d->port;
}

int DroppingProxy::dropped() const
{
    return d->dropped;
}

} // namespace scribane::test
