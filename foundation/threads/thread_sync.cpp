/*
 * Passes calls from worker threads to the main thread. Each Synchronize overload wraps its call in
 * a shared TSyncData record. QueueOrRun either runs the record at once or adds it to FDataList and
 * posts a SyncEvent carrying its address. WndProc, in the main thread, looks that address up,
 * removes the record, runs it and marks it finished, which wakes a worker blocked in
 * waitUntilFinished. ClearMessages and the destructor take records out before they run and mark
 * them finished, so their waiters return without the call having run.
 */
#include "foundation/threads/thread_sync.h"

#include "foundation/logging/message_log.h"
#include "foundation/threads/main_thread.h"
#include "platform/rtl/exception.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace scribane {

TSyncData::TSyncData(TSyncType syncType, TThreadMethod method, TNotifyEvent notifyEvent, TEventString eventString,
                     TProcString proc, QObject* sender, QString paramString)
    : SyncType(syncType)
    , Method(std::move(method))
    , NotifyEvent(std::move(notifyEvent))
    , EventString(std::move(eventString))
    , Proc(std::move(proc))
    , Sender(sender)
    , ParamString(std::move(paramString))
{
}

std::shared_ptr<TSyncData> TSyncData::forMethod(TThreadMethod method)
{
    return std::shared_ptr<TSyncData>(
        new TSyncData(TSyncType::stMethod, std::move(method), {}, {}, {}, nullptr, QString()));
}

std::shared_ptr<TSyncData> TSyncData::forNotifyEvent(TNotifyEvent event, QObject* sender)
{
    return std::shared_ptr<TSyncData>(
        new TSyncData(TSyncType::stNotifyEvent, {}, std::move(event), {}, {}, sender, QString()));
}

std::shared_ptr<TSyncData> TSyncData::forEventString(TEventString event, QObject* sender, const QString& data)
{
    return std::shared_ptr<TSyncData>(
        new TSyncData(TSyncType::stEventString, {}, {}, std::move(event), {}, sender, data));
}

std::shared_ptr<TSyncData> TSyncData::forProcString(TProcString proc, const QString& data)
{
    return std::shared_ptr<TSyncData>(
        new TSyncData(TSyncType::stProcString, {}, {}, {}, std::move(proc), nullptr, data));
}

void TSyncData::Execute()
{
    switch (SyncType) {
    case TSyncType::stMethod:
        Method.Code();
        return;
    case TSyncType::stNotifyEvent:
        NotifyEvent.Code(Sender);
        return;
    case TSyncType::stEventString:
        EventString.Code(Sender, ParamString);
        return;
    case TSyncType::stProcString:
        Proc(ParamString);
        return;
    }
    // Reached only if SyncType holds a value outside the four cases, since every case returns.
    throw Exception(QStringLiteral("PROGRAMMING ERROR: sync type %1 not implemented.").arg(static_cast<int>(SyncType)));
}

const void* TSyncData::target() const
{
    switch (SyncType) {
    case TSyncType::stMethod:
        return Method.Target;
    case TSyncType::stNotifyEvent:
        return NotifyEvent.Target;
    case TSyncType::stEventString:
        return EventString.Target;
    case TSyncType::stProcString:
        // A free function has no target, so a thread cannot claim it by address.
        break;
    }
    return nullptr;
}

void TSyncData::waitUntilFinished()
{
    std::unique_lock guard(FLock);
    // The predicate covers a finish that came before the wait began, as well as spurious wakeups.
    FFinishedChanged.wait(guard, [this] { return FFinished; });
}

void TSyncData::markFinished()
{
    {
        std::lock_guard guard(FLock);
        FFinished = true;
    }
    FFinishedChanged.notify_all();
}

namespace {

class SyncEvent : public QEvent {
public:
    // The pointer serves only as a key to find the record in FDataList, whose shared_ptr owns it;
    // a record already dropped is never reached through it.
    explicit SyncEvent(const TSyncData* record) : QEvent(ThreadGuiSyncEvent), FRecord(record) {}
    const TSyncData* record() const { return FRecord; }

private:
    const TSyncData* FRecord;
};

QPointer<TThreadGUISyncHelper>& theHelper()
{
    static QPointer<TThreadGUISyncHelper> helper;
    return helper;
}

void createHelperAtStart()
{
    if (!theHelper())
        theHelper() = new TThreadGUISyncHelper;
}

} // namespace

// Made as soon as the application object exists, in the main thread.
Q_COREAPP_STARTUP_FUNCTION(createHelperAtStart)

TThreadGUISyncHelper::TThreadGUISyncHelper()
    : TWindowedObject(QStringLiteral("PROGRAMMING ERROR: this call only makes sense when created from main thread."))
{
    setParent(QCoreApplication::instance());
}

TThreadGUISyncHelper::~TThreadGUISyncHelper()
{
    std::list<std::shared_ptr<TSyncData>> dropped;
    {
        std::lock_guard guard(cs);
        // Swapped out under the lock and marked finished outside it, so waiting workers are
        // released without cs held.
        dropped.swap(FDataList);
    }
    for (const auto& record : dropped)
        record->markFinished();
}

void TThreadGUISyncHelper::Synchronize(TThreadMethod method, bool waitReturn)
{
    QueueOrRun(TSyncData::forMethod(std::move(method)), waitReturn);
}

void TThreadGUISyncHelper::Synchronize(TNotifyEvent event, QObject* sender, bool waitReturn)
{
    QueueOrRun(TSyncData::forNotifyEvent(std::move(event), sender), waitReturn);
}

void TThreadGUISyncHelper::Synchronize(TEventString event, QObject* sender, const QString& data, bool waitReturn)
{
    QueueOrRun(TSyncData::forEventString(std::move(event), sender, data), waitReturn);
}

void TThreadGUISyncHelper::Synchronize(TProcString proc, const QString& data, bool waitReturn)
{
    QueueOrRun(TSyncData::forProcString(std::move(proc), data), waitReturn);
}

void TThreadGUISyncHelper::QueueOrRun(const std::shared_ptr<TSyncData>& record, bool waitReturn)
{
    // A waiting call from the main thread runs directly, because queuing it and then blocking
    // would halt the event loop that must run it. A non-waiting main-thread call is queued like a
    // worker's.
    if (waitReturn && isMainThread()) {
        record->Execute();
        return;
    }
    {
        std::lock_guard guard(cs);
        // Listed before the event is posted, so WndProc finds it unless ClearMessages took it
        // first.
        FDataList.push_back(record);
    }
    QCoreApplication::postEvent(this, new SyncEvent(record.get()));
    if (waitReturn)
        record->waitUntilFinished();
}

bool TThreadGUISyncHelper::WndProc(QEvent* message)
{
    if (message->type() != ThreadGuiSyncEvent)
        return TWindowedObject::WndProc(message);
    const TSyncData* address = static_cast<SyncEvent*>(message)->record();
    std::shared_ptr<TSyncData> record;
    {
        std::lock_guard guard(cs);
        const auto it = std::find_if(FDataList.begin(), FDataList.end(),
                                     [address](const auto& queued) { return queued.get() == address; });
        if (it == FDataList.end())
            return true; // dropped by ClearMessages
        record = *it;
        // Removed before running, so a ClearMessages during the call leaves it alone.
        FDataList.erase(it);
    }
    // An exception cannot travel back to the worker, and must not unwind
    // through the event loop: it is logged here.
    try {
        record->Execute();
    } catch (const Exception& e) {
        writeMessageLog(MessageLogLevel::Error, QStringLiteral("Error in a call from a worker thread: "), &e);
    } catch (const std::exception& e) {
        const Exception wrapped(QString::fromLocal8Bit(e.what()));
        writeMessageLog(MessageLogLevel::Error, QStringLiteral("Error in a call from a worker thread: "), &wrapped);
    }
    // Finished after the call returns or raises an Exception or std::exception, so the waiter is
    // released in both cases.
    record->markFinished();
    return true;
}

void TThreadGUISyncHelper::ClearMessages(const void* forThread)
{
    std::list<std::shared_ptr<TSyncData>> dropped;
    {
        std::lock_guard guard(cs);
        for (auto it = FDataList.begin(); it != FDataList.end();) {
            // Free functions are kept even for a null forThread, since their target is always
            // null.
            if ((*it)->SyncType != TSyncType::stProcString && (*it)->target() == forThread) {
                dropped.push_back(*it);
                it = FDataList.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& record : dropped)
        record->markFinished();
}

void TThreadGUISyncHelper::ProcessPendingCalls()
{
    // Delivers only this object's pending sync events, synchronously, without running other
    // events.
    QCoreApplication::sendPostedEvents(this, ThreadGuiSyncEvent);
}

int TThreadGUISyncHelper::PendingCount()
{
    std::lock_guard guard(cs);
    return static_cast<int>(FDataList.size());
}

TThreadGUISyncHelper* ThreadGUISyncHelper()
{
    // Created on first use in the main thread. From a worker before startup there is no helper,
    // and the call raises.
    if (!theHelper() && isMainThread())
        createHelperAtStart();
    if (!theHelper())
        throw Exception(QStringLiteral("PROGRAMMING ERROR: the main-thread call mechanism is not running."));
    return theHelper();
}

} // namespace scribane
