/*
 * Keeps the program's two instance locks in function-local statics and records whether another
 * copy already held the first one. CreateInstanceMutexes fills both locks and
 * ReleaseInstanceMutexes empties them.
 */
#include "foundation/files/instance_locks.h"

#include "foundation/files/environment.h"

namespace scribane {

namespace {
// Set only by CreateInstanceMutexes and never cleared, so it stays true after the locks are
// released.
bool anotherInstance = false;
} // namespace

TInstanceMutex& LocalInstanceMutex()
{
    static TInstanceMutex mutex;
    return mutex;
}

TInstanceMutex& GlobalInstanceMutex()
{
    static TInstanceMutex mutex;
    return mutex;
}

bool AnotherInstanceRunning()
{
    return anotherInstance;
}

void CreateInstanceMutexes(const QString& name)
{
    const auto env = environment();
    const QString folder = platform::userRuntimeFolder(env->variable(QStringLiteral("XDG_RUNTIME_DIR")),
                                                       env->tempFolder());
    bool held = false;
    LocalInstanceMutex() = platform::InstanceLock::acquire(folder, name, &held);
    // Only the local lock reports whether it was held; an empty lock leaves the flag false.
    if (LocalInstanceMutex() && held)
        anotherInstance = true;
    GlobalInstanceMutex() = platform::InstanceLock::acquire(folder, QStringLiteral("Global-") + name, nullptr);
}

void ReleaseInstanceMutex(TInstanceMutex& mutex)
{
    mutex.reset();
}

void ReleaseInstanceMutexes()
{
    ReleaseInstanceMutex(LocalInstanceMutex());
    ReleaseInstanceMutex(GlobalInstanceMutex());
}

} // namespace scribane
