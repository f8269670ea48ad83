#pragma once
// Calls from worker threads into the main thread. A worker hands a call to
// the one TThreadGUISyncHelper (a main-thread object) and blocks until the
// main thread has run it; in the main thread a waiting call runs at once. A
// queued call stays in the helper's list until the main thread takes it, so
// terminating a worker can drop the calls it queued that have not started,
// and the worker's wait then ends without the call having run.

#include "foundation/threads/windowed_object.h"

#include <QEvent>
#include <QString>

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <type_traits>

namespace scribane {

enum class TSyncType { stMethod, stNotifyEvent, stEventString, stProcString };

// The call shapes. `Target` is the object the call belongs to: the calls of
// a thread (Target == the thread object) are dropped when it is terminated.
struct TThreadMethod {
    const void* Target = nullptr;
    std::function<void()> Code;
};
struct TNotifyEvent {
    const void* Target = nullptr;
    std::function<void(QObject* sender)> Code;
};
struct TEventString {
    const void* Target = nullptr;
    std::function<void(QObject* sender, const QString& data)> Code;
};
using TProcString = std::function<void(const QString& data)>;

// The identity of an object as a call target: the address of the complete
// object, whichever base it is seen through.
template <class T>
const void* SyncTargetOf(const T* object)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(object);
    else
        return object;
}

// A bound method without arguments: MakeMethod(this, &TMyThread::updateStatus).
template <class T>
TThreadMethod MakeMethod(T* target, void (T::*method)())
{
    return {SyncTargetOf(target), [target, method] { (target->*method)(); }};
}

// The message that carries a queued call to the helper: WM_USER + 257.
inline constexpr int WM_THREADGUISYNC = 0x0400 + 257;
inline constexpr QEvent::Type ThreadGuiSyncEvent = static_cast<QEvent::Type>(WM_THREADGUISYNC);

// One queued call.
class TSyncData {
public:
    const TSyncType SyncType;
    const TThreadMethod Method;
    const TNotifyEvent NotifyEvent;
    const TEventString EventString;
    const TProcString Proc;
    QObject* const Sender;
    const QString ParamString;

    static std::shared_ptr<TSyncData> forMethod(TThreadMethod method);
    static std::shared_ptr<TSyncData> forNotifyEvent(TNotifyEvent event, QObject* sender);
    static std::shared_ptr<TSyncData> forEventString(TEventString event, QObject* sender, const QString& data);
    static std::shared_ptr<TSyncData> forProcString(TProcString proc, const QString& data);

    // Runs the call.
    void Execute();
    // The object the call belongs to (null for a free function).
    const void* target() const;

    // The waiting side: blocks until the call has run or was dropped.
    void waitUntilFinished();
    void markFinished();

private:
    TSyncData(TSyncType syncType, TThreadMethod method, TNotifyEvent notifyEvent, TEventString eventString,
              TProcString proc, QObject* sender, QString paramString);

    std::mutex FLock;
    std::condition_variable FFinishedChanged;
    bool FFinished = false;
};

class TThreadGUISyncHelper : public TWindowedObject {
    Q_OBJECT
public:
    // Raises "PROGRAMMING ERROR: this call only makes sense when created
    // from main thread." outside the main thread.
    TThreadGUISyncHelper();
    // Drops the calls still queued; workers waiting for them go on.
    ~TThreadGUISyncHelper() override;

    void Synchronize(TThreadMethod method, bool waitReturn);
    void Synchronize(TNotifyEvent event, QObject* sender, bool waitReturn);
    void Synchronize(TEventString event, QObject* sender, const QString& data, bool waitReturn);
    void Synchronize(TProcString proc, const QString& data, bool waitReturn);

    // Drops the queued calls (methods and events, not free functions) whose
    // target is `forThread`; a call already running is not affected.
    void ClearMessages(const void* forThread);

    // Runs the calls queued so far, in the main thread: what the main
    // thread does while it waits for a worker.
    void ProcessPendingCalls();

    // How many calls are queued and not started.
    int PendingCount();

protected:
    bool WndProc(QEvent* message) override;

private:
    void QueueOrRun(const std::shared_ptr<TSyncData>& record, bool waitReturn);

    std::mutex cs;
    std::list<std::shared_ptr<TSyncData>> FDataList;
};

// The one helper of the process, made in the main thread when the
// application object starts (or at the first call there).
TThreadGUISyncHelper* ThreadGUISyncHelper();

} // namespace scribane
