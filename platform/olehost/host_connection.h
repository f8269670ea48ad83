#pragma once
// The client side of a Word host: one connected Unix socket on which calls
// go out one at a time (one lock per connection) and come back as values or
// errors. Posted calls (Dispatch::post, postGetObject) wait and go inside
// the next request, so a call whose result is not read costs no round trip. Objects arrive as remote handles (RemoteDispatch), released when
// the last OleObject on them goes.
//
// A host that is gone (its socket closed or failed, a message whose frame
// cannot be read, a call past its ceiling) fails every call, then and after, with EOleSysError
// RPC_E_SERVERFAULT "The server threw an exception". A request the host
// could not read, or an answer that cannot be read, fails that call alone
// with EOleSysError E_FAIL giving the reason (which is logged); a busy host's refusal
// is RPC_E_CALL_REJECTED "Call was rejected by callee". Once gone, its
// objects answer isServerGone().

#include "platform/ole/ole_object.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace scribane::olehost {

class HostChannel;

class HostConnection : public std::enable_shared_from_this<HostConnection> {
public:
    // Takes ownership of a connected socket and asks the host for its root
    // object; raises RPC_E_SERVERFAULT when the host does not answer.
    // `processId` is the host's process; `ownChild` when this process
    // started it (only then is it ever ended, through child_hosts.h).
    // Messages go through `channel` where one is given, else over the
    // socket alone.
    static std::shared_ptr<HostConnection> open(int fd, std::int64_t processId, bool ownChild,
                                                std::shared_ptr<HostChannel> channel = nullptr);
    ~HostConnection();

    ole::OleObject root() const;
    std::int64_t processId() const;
    bool ownChild() const;
    bool isGone() const;

    // A call of a method named `member` (without letter case, e.g. "Open")
    // that has not answered after `ceiling` ends the connection; when the
    // host is our own child it is ended too. The call then fails as a gone
    // host's. Zero removes the ceiling.
    void setCallCeiling(const QString& member, std::chrono::milliseconds ceiling);

    // The requests sent so far, each one round trip to the host (posted calls
    // travel inside them).
    std::uint64_t roundTrips() const;

    // Closes the socket; the host's objects read as gone afterwards.
    void close();

private:
    HostConnection();
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    friend class RemoteDispatch;
};

// The round trips of every host connection of this process so far.
std::uint64_t roundTripsOfAllConnections();

// The Documents.Open ceiling applied to every host connection this process
// opens from now on (300 s unless set).
void setDefaultOpenCeiling(std::chrono::milliseconds ceiling);
std::chrono::milliseconds defaultOpenCeiling();

// The ceiling of every other call (a member without a ceiling of its own)
// on every host connection this process opens from now on; zero (the
// default) leaves those calls without one.
void setDefaultCallCeiling(std::chrono::milliseconds ceiling);
std::chrono::milliseconds defaultCallCeiling();

} // namespace scribane::olehost
