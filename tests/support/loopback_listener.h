#pragma once
// A TCP listener on 127.0.0.1 (a port the system picks) for tests' relays:
// each connection it accepts is served on a thread of its own until the
// object goes, which stops the serving (through `stopping`) and waits for
// every thread.

#include <atomic>
#include <functional>
#include <memory>

namespace scribane::test {

// A connection to 127.0.0.1:`port`; -1 when none could be made.
int ConnectLoopback(int port);

class LoopbackListener {
public:
    // Serves one accepted connection (its socket, closed by the serving);
    // `stopping` turns true when the listener goes.
    using Serve = std::function<void(int client, const std::atomic<bool>& stopping)>;

    // `receiveWindow`, when above 0, is the receive buffer of every accepted
    // connection: a small one holds back a client as a slow network does.
    explicit LoopbackListener(Serve serve, int receiveWindow = 0);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // 0 when the listener could not listen.
    int port() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::test
