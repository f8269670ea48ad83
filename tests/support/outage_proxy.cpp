#include "tests/support/outage_proxy.h"

#include "tests/support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace scribane::test {

struct OutageProxy::Private {
    int targetPort = 0;
    QByteArray requestStart;
    int atRequest = 0;
    std::mutex lock;
    int requestsSeen = 0;
    int refusalsLeft = 0;
    // Counts the outages begun: a connection made before the outage ends
    // when it changes.
    std::atomic<int> outages{0};
    std::atomic<bool> over{false};
    std::unique_ptr<LoopbackListener> listener;

    // The requests of the method with credentials (an Authorization
    // header) whose heads a chunk the client sent holds (the client writes
    // each request's head at once). A request refused for want of
    // credentials and sent again is counted once.
    int requestsIn(const QByteArray& chunk) const
    {
        int count = 0;
        for (qsizetype at = 0;;) {
            const qsizetype end = chunk.indexOf("\r\n\r\n", at);
            const QByteArray head = chunk.mid(at, end < 0 ? -1 : end - at);
            if (head.startsWith(requestStart) && head.contains("\r\nAuthorization: "))
                ++count;
            if (end < 0)
                return count;
            at = end + 4;
        }
    }

    // Whether the chunk holds the request the outage begins at; if so,
    // the outage begins.
    bool beginsOutage(const QByteArray& chunk)
    {
        std::lock_guard guard(lock);
        if (outages > 0)
            return false;
        requestsSeen += requestsIn(chunk);
        if (requestsSeen < atRequest)
            return false;
        ++outages;
        return true;
    }

    bool refuses()
    {
        std::lock_guard guard(lock);
        if (outages == 0 || refusalsLeft == 0)
            return false;
        if (--refusalsLeft == 0)
            over = true;
        return true;
    }

    void relay(int client, const std::atomic<bool>& stop)
    {
        if (refuses()) {
            ::close(client);
            return;
        }
        const int outagesBefore = outages;
        const int server = ConnectLoopback(targetPort);
        char buffer[16384];
        while (server >= 0 && !stop && outages == outagesBefore) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 50) < 0)
                break;
            bool closed = false;
            for (int i = 0; i < 2 && !closed; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t read = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (read <= 0 || (i == 0 && beginsOutage(QByteArray::fromRawData(buffer, read)))) {
                    closed = true;
                    break;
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

OutageProxy::OutageProxy(int targetPort, const QByteArray& method, int atRequest, int refusals)
    : d(std::make_unique<Private>())
{
    d->targetPort = targetPort;
    d->requestStart = method + ' ';
    d->atRequest = atRequest;
    d->refusalsLeft = refusals;
    d->over = refusals == 0;
    d->listener = std::make_unique<LoopbackListener>(
        [this](int client, const std::atomic<bool>& stop) { d->relay(client, stop); });
}

OutageProxy::~OutageProxy() = default;

int OutageProxy::port() const
{
    return d->listener->port();
}

bool OutageProxy::began() const
{
    return d->outages > 0;
}

bool OutageProxy::over() const
{
    return began() && d->over;
}

} // namespace scribane::test
