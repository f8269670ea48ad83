#pragma once
// The program's instance locks: two per-user locks, `name` and "Global-" +
// `name`, taken when the main window is created and held until the program
// ends. AnotherInstanceRunning tells whether another copy held the first one.

#include "platform/system/instance_lock.h"

#include <QString>

#include <memory>

namespace scribane {

using TInstanceMutex = std::unique_ptr<platform::InstanceLock>;

// Takes both locks in the user's private runtime folder (XDG_RUNTIME_DIR, or
// a private folder in the temporary folder). A lock that cannot be taken
// stays empty; nothing is reported.
void CreateInstanceMutexes(const QString& name);
// Releases a lock and empties it; an empty one is left alone.
void ReleaseInstanceMutex(TInstanceMutex& mutex);
// Releases both locks (at the end of the program).
void ReleaseInstanceMutexes();

TInstanceMutex& LocalInstanceMutex();
TInstanceMutex& GlobalInstanceMutex();
bool AnotherInstanceRunning();

} // namespace scribane
