#pragma once
// Facts about other processes, by process id, read from /proc: when a process
// started (which tells it from a later process given the same id) and whose
// it is. Nothing here ends a process: the Word hosts this program started are
// ended through their pidfds (platform/olehost).

#include <cstdint>

namespace scribane::platform {

// The process's start time in clock ticks since boot (field 22 of
// /proc/<pid>/stat); 0 when it does not exist or has ended.
std::uint64_t processStartTime(std::int64_t pid);
// Whether the process exists and belongs to this user.
bool processOwnedByThisUser(std::int64_t pid);

} // namespace scribane::platform
