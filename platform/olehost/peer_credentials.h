#pragma once
// Who is at the other end of a connected Unix socket (SO_PEERCRED): the
// user and process that connected it or listened on it.

#include <cstdint>

namespace scribane::olehost {

struct PeerCredentials {
    std::int64_t pid = 0;
    std::int64_t uid = -1;
};

// The peer of `fd`; uid -1 when it cannot be told.
PeerCredentials peerCredentials(int fd);
// Whether the peer of `fd` runs as this process's user.
bool peerIsThisUser(int fd);

} // namespace scribane::olehost
