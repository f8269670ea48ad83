#pragma once
// A TCP relay on loopback in front of a test server that goes away for a
// while in the middle of a run, as a server that restarts does: when the
// client's `atRequest`-th request with the method `method` ("GET") that
// carries credentials arrives (plain http: the relay reads the requests),
// the relay ends that connection and every other one it relays, and ends
// each of the next `refusals` connections as soon as it is made; then it
// relays again. The outage is counted in connections, not in time: a run
// meets it at the same document however fast it goes.

#include <QByteArray>

#include <memory>

namespace scribane::test {

class OutageProxy {
public:
    // Relays 127.0.0.1:<port()> to 127.0.0.1:`targetPort`.
    OutageProxy(int targetPort, const QByteArray& method, int atRequest, int refusals);
    ~OutageProxy();
    OutageProxy(const OutageProxy&) = delete;
    OutageProxy& operator=(const OutageProxy&) = delete;

    // 0 when the relay could not listen.
    int port() const;
    // Whether the outage began, and whether it is over.
    bool began() const;
    bool over() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::test
