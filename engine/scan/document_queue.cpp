/*
 * Implements the manual-reset event with a mutex and a condition variable, and the name queue as a
 * deque guarded by a QMutex. Each queue call takes the lock for its one step only.
 */
#include "engine/scan/document_queue.h"

#include <chrono>
#include <utility>

namespace scribane {

void TManualResetEvent::set()
{
    {
        std::lock_guard<std::mutex> hold(FMutex);
        FSet = true;
    }
    // Notifies after the lock is released.
    FChanged.notify_all();
}

void TManualResetEvent::reset()
{
    std::lock_guard<std::mutex> hold(FMutex);
    FSet = false;
}

bool TManualResetEvent::isSet() const
{
    std::lock_guard<std::mutex> hold(FMutex);
    return FSet;
}

bool TManualResetEvent::waitFor(int timeoutMs)
{
    std::unique_lock<std::mutex> hold(FMutex);
    // Returns at once if the event is already set; the predicate also ignores spurious wake-ups.
    return FChanged.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return FSet; });
}

int TDocumentQueue::add(const QString& name)
{
    QMutexLocker hold(&FLock);
    FNames.push_back(name);
    // The caller uses this count to decide whether to pause the scan.
    return static_cast<int>(FNames.size());
}

bool TDocumentQueue::takeFirst(QString& name)
{
    QMutexLocker hold(&FLock);
    if (FNames.empty())
        return false;
    name = std::move(FNames.front());
    FNames.pop_front();
    return true;
}

int TDocumentQueue::count() const
{
    QMutexLocker hold(&FLock);
    return static_cast<int>(FNames.size());
}

void TDocumentQueue::clear()
{
    QMutexLocker hold(&FLock);
    FNames.clear();
}

} // namespace scribane
