#pragma once
// Other processes, by process id: whether one still runs, and ending it
// (asked with SIGTERM, or forced with SIGKILL). Ids that are not another
// process (0, negative, this process) are never signalled.

#include <QString>

#include <cstdint>
#include <vector>

namespace scribane::platform {

// True while the process exists and has not ended (a zombie has ended).
bool processIsRunning(std::int64_t pid);
// Asks the process to end, or kills it when `force`; false when it could not
// be signalled (gone, not ours, or not another process).
bool endProcess(std::int64_t pid, bool force);
// The other processes of this user whose program file name is `name`
// (compared without letter case; the name is taken from the program path of
// the process or its first argument, whose folders may be written with "/"
// or "\\", so a Windows program run by a compatibility layer is found too).
std::vector<std::int64_t> processesOfThisUserNamed(const QString& name);

} // namespace scribane::platform
