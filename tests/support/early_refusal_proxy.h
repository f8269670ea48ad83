#pragma once
// A relay on loopback in front of a plain-http test server that behaves as
// some WebDAV servers do: a request that carries a body longer than a limit
// and no Authorization header is answered "401" with a Basic challenge at
// once, before its body is read, and the connection is closed. Every other
// request is relayed whole (the relay reads each request's header and
// Content-Length, so a kept-alive connection is checked request by
// request).

#include <memory>

namespace scribane::test {

class EarlyRefusalProxy {
public:
    // Relays 127.0.0.1:<port()> to 127.0.0.1:`targetPort`.
    EarlyRefusalProxy(int targetPort, long long bodyLimit);
    ~EarlyRefusalProxy();
    EarlyRefusalProxy(const EarlyRefusalProxy&) = delete;
    EarlyRefusalProxy& operator=(const EarlyRefusalProxy&) = delete;

    // 0 when the relay could not listen.
    int port() const;
    // How many requests were refused before their body was read.
    int refused() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::test
