#pragma once
// The serving side of a Word host: automation calls arriving on a Unix
// socket run on the objects of a handle table, one call at a time across
// every connection, and their values (objects as handles) or errors go back.
// Only values and handles cross the socket. A request that cannot be read
// is answered as such (host_wire.h) and logged; a message whose frame
// cannot be read (past the size bound) ends that connection.

#include "platform/ole/dispatch.h"

#include <functional>
#include <memory>

namespace scribane::olehost {

class HostHooks;

class HostServer {
public:
    // `root` is the object a client is handed first (Word's Application).
    explicit HostServer(std::shared_ptr<ole::Dispatch> root);
    ~HostServer();
    HostServer(const HostServer&) = delete;
    HostServer& operator=(const HostServer&) = delete;

    // Test hooks (busy, hang, crash) consulted before each call; none when unset.
    void setHooks(std::shared_ptr<HostHooks> hooks);
    // The text hooks match against besides the call's own arguments (the
    // active document's path), read under the call lock.
    void setHookContext(std::function<QString()> context);
    // Called (once, after the reply went out) when a client called the
    // root's Quit: the host then ends.
    void setQuitHandler(std::function<void()> onQuit);

    // Serves one connected socket on the calling thread until the peer
    // closes it or it fails; takes ownership of `fd` and closes it. Objects
    // handed out on this connection are released when it ends. With
    // `memoryFd`, the memory the client shares for the connection's messages
    // (host_channel.h); the caller closes that descriptor.
    void serve(int fd, int memoryFd = -1);
    // Live connections being served.
    int connectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

} // namespace scribane::olehost
