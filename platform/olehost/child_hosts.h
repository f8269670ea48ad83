#pragma once
// The Word hosts this process started: each one a child process holding one
// end of a socket pair, known by a pidfd, so it is ended by that handle and
// never by a process id that may have been reused, and never by name. A host
// a user started is never one of these.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace scribane::olehost {

class HostChannel;

struct StartedHost {
    std::int64_t pid = 0;
    int fd = -1; // our end of the socket pair, connected to the host
    // The messages of that socket through memory shared with the host; null
    // where none could be made (the socket alone then carries them).
    std::shared_ptr<HostChannel> channel;
};

// Starts `program` directly (no shell) with `arguments`, handing it the
// other end of a socket pair as file descriptor 3 ("--fd 3" is added), and
// the memory of its channel as descriptor 4 ("--shared 4").
// Raises when it cannot start.
StartedHost startChildHost(const QString& program, const QStringList& arguments);

// Whether a host this process started still runs (reaping it once ended).
// False for every other process id.
bool isChildHostRunning(std::int64_t pid);
// Asks a host this process started to end (SIGTERM), or kills it (SIGKILL),
// through its pidfd; false for every other process id or when it is gone.
bool endChildHost(std::int64_t pid, bool force);
// Every host this process started that still runs.
std::vector<std::int64_t> runningChildHosts();
// Reaps a host this process started if it has ended (call when its
// connection closes). A child is also reaped by itself as soon as it ends,
// so none is left behind; this only makes it happen before returning.
void reapChildHost(std::int64_t pid);

} // namespace scribane::olehost
