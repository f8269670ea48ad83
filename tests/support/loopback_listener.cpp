#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <list>
#include <mutex>
#include <thread>

namespace scribane::test {

int ConnectLoopback(int port)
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

struct LoopbackListener::Private {
    Serve serve;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex lock;
    std::list<std::thread> connections;
};

LoopbackListener::LoopbackListener(Serve serve, int receiveWindow) : d(std::make_unique<Private>())
{
    d->serve = std::move(serve);
    d->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Accepted connections take the listener's receive buffer.
    if (d->listener >= 0 && receiveWindow > 0)
        ::setsockopt(d->listener, SOL_SOCKET, SO_RCVBUF, &receiveWindow, sizeof receiveWindow);
    if (d->listener < 0 || ::bind(d->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(d->listener, 16) != 0 ||
        ::getsockname(d->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    d->port = ntohs(address.sin_port);
    d->acceptor = std::thread([this] {
        while (!d->stopping) {
            pollfd fd{d->listener, POLLIN, 0};
            if (::poll(&fd, 1, 200) <= 0)
                continue;
            const int client = ::accept(d->listener, nullptr, nullptr);
            if (client < 0)
                continue;
            std::lock_guard guard(d->lock);
            d->connections.emplace_back([this, client] { d->serve(client, d->stopping); });
        }
    });
}

LoopbackListener::~LoopbackListener()
{
    d->stopping = true;
    if (d->acceptor.joinable())
        d->acceptor.join();
    for (std::thread& connection : d->connections)
        connection.join();
    if (d->listener >= 0)
        ::close(d->listener);
}

int LoopbackListener::port() const
{
    return d->port;
}

} // namespace scribane::test
