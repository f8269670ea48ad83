/*
 * Holds one process-wide start-folder hook behind a mutex. Installing swaps it in and hands back
 * the old one; each query copies the hook under the lock and calls the copy outside it.
 */
#include "jobmodel/sharepoint_start_folder.h"

#include <mutex>

namespace scribane {

namespace {

std::mutex& hookLock()
{
    static std::mutex lock;
    return lock;
}

TSharePointStartFolderHook& installedHook()
{
    static TSharePointStartFolderHook hook;
    return hook;
}

} // namespace

TSharePointStartFolderHook SetSharePointStartFolderHook(TSharePointStartFolderHook hook)
{
    std::lock_guard guard(hookLock());
    std::swap(installedHook(), hook);
    return hook;
}

std::optional<QString> SharePointStartFolder(const QString& startFolder)
{
    TSharePointStartFolderHook hook;
    {
        std::lock_guard guard(hookLock());
        hook = installedHook();
    }
    // Called without the lock held: the log-on may take a while.
    return hook ? hook(startFolder) : std::nullopt;
}

} // namespace scribane
