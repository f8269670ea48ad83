#pragma once
// A TCP relay on loopback in front of a test server that drops a connection
// once its client has sent more than a number of bytes: an upload cut off in
// the middle, while short requests (listings, downloads) pass untouched.

#include <memory>

namespace scribane::test {

class DroppingProxy {
public:
    // Relays 127.0.0.1:<port()> to 127.0.0.1:`targetPort`.
    DroppingProxy(int targetPort, long long dropAfterClientBytes);
    ~DroppingProxy();
    DroppingProxy(const DroppingProxy&) = delete;
    DroppingProxy& operator=(const DroppingProxy&) = delete;

    // 0 when the relay could not listen.
    int port() const;
    // How many connections were dropped so far.
    int dropped() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::test
