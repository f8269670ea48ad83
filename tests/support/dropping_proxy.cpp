/*
 * Relays each loopback connection the listener accepts to the target port until a client has sent
 * more than the limit. For each connection, relay() opens its own link to the target and copies
 * bytes both ways. It ends when either side closes, a send is short, the listener's stop flag is
 * set, or the client's running total passes the limit. In that last case the connection is counted
 * in `dropped` and both sockets are closed, and the read that crossed the limit is never
 * forwarded.
 */
#include "tests/support/dropping_proxy.h"

#include "tests/support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace scribane::test {

struct DroppingProxy::Private {
    int targetPort = 0;
    long long limit = 0;
    // Written by relay() and read by dropped().
    std::atomic<int> dropped{0};
    std::unique_ptr<LoopbackListener> listener;

    void relay(int client, const std::atomic<bool>& stop)
    {
        const int server = ConnectLoopback(targetPort);
        long long sent = 0;
        char buffer[16384];
        // When the connect fails, server is negative, so the loop never runs and the client is
        // simply closed; the 200 ms poll timeout lets a set stop flag be seen even when neither
        // side sends.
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
                    // Example: with a limit of 1000, reads of 600 and 600 give 1200 > 1000, so the
                    // second read is dropped unsent; a limit of 0 drops on the first client byte.
                    if (sent > limit) {
                        ++dropped;
                        closed = true;
                        break;
                    }
                }
                // A partial send is treated like a closed side rather than retried.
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
    d->listener = std::make_unique<LoopbackListener>(
        [this](int client, const std::atomic<bool>& stop) { d->relay(client, stop); });
}

DroppingProxy::~DroppingProxy() = default;

int DroppingProxy::port() const
{
    return d->listener->port();
}

int DroppingProxy::dropped() const
{
    return d->dropped;
}

} // namespace scribane::test
