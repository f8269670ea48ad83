#include "engine/scan/document_queue.h"

#include <chrono>

namespace scribane {

void TManualResetEvent::set()
{
    {
        std::lock_guard<std::mutex> hold(FMutex);
        FSet = true;
    }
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
    return FChanged.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return FSet; });
}

bool TDocumentQueue::NameOrder::operator()(const Entry& a, const Entry& b) const
{
    const int folded = QString::localeAwareCompare(a.folded, b.folded);
    if (folded != 0)
        return folded < 0;
    return a.name < b.name;
}

bool TDocumentQueue::comesBefore(const QString& a, const QString& b)
{
    return NameOrder()({a.toCaseFolded(), a}, {b.toCaseFolded(), b});
}

int TDocumentQueue::add(const QString& name)
{
    QMutexLocker hold(&FLock);
    FNames.insert({name.toCaseFolded(), name});
    return static_cast<int>(FNames.size());
}

bool TDocumentQueue::takeFirst(QString& name)
{
    QMutexLocker hold(&FLock);
    if (FNames.empty())
        return false;
    name = FNames.begin()->name;
    FNames.erase(FNames.begin());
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
