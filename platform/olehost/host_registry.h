#pragma once
// The per-user registry of the Word hosts the user started ("--user"): one
// entry per host in a folder only the user can enter (mode 0700, owned by the
// user), naming its process, the process's start time and its socket. Only
// these hosts can be attached to; a job's own hosts are never listed. An
// entry whose process is gone, started at another time, or belongs to
// another user is stale and dropped.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace scribane::olehost {

class HostConnection;

struct HostEntry {
    std::int64_t pid = 0;
    std::uint64_t startTime = 0; // the process's start time, in clock ticks since boot (/proc/<pid>/stat)
    QString socketPath;
    QString progId; // "Word.Application" or a versioned one
};

// The folder of the user's hosts: $SCRIBANE_RUNTIME_DIR or $XDG_RUNTIME_DIR
// (or the temporary folder), then "scribane-<uid>"; created with mode 0700.
// Raises when it exists with another owner or wider rights.
QString hostFolder();

// Adds the entry of this process (a user host listening on `socketPath`);
// the entry goes when removeThisHost runs or the process ends.
void registerThisHost(const QString& socketPath, const QString& progId);
void removeThisHost();

// The live entries, stale ones dropped from the folder.
std::vector<HostEntry> userHosts();

// Connects to the first live user host whose ProgID serves `progId` (a
// versioned ProgID also takes an unversioned host), checking that the peer
// is of this user; null when there is none.
std::shared_ptr<HostConnection> attachUserHost(const QString& progId);

// Ends every user host (Force close) and every host this process started,
// each only after checking its start time and owner; the count ended.
int endAllHosts();

} // namespace scribane::olehost
