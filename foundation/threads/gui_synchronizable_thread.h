#pragma once
// Base of every worker thread (the job thread, the file scan, the watchers):
// a QThread whose Execute runs in the worker and reaches the user interface
// only through SynchronizeAndWait and the dlg...FromThread boxes. Terminate
// asks the thread to stop and drops its queued calls; WaitFor, in the main
// thread, keeps running the workers' calls while it waits, so a worker
// blocked in a call can always finish.
//
// A subclass with members of its own waits for its thread in its own
// destructor (WaitFor), before those members go.

#include "foundation/text/format.h"
#include "foundation/threads/thread_sync.h"

#include <QThread>

#include <climits>
#include <memory>

namespace scribane {

class TGUISynchronizableThread : public QThread {
    Q_OBJECT
public:
    explicit TGUISynchronizableThread(QObject* parent = nullptr);
    // Drops the thread's queued calls, then terminates the thread and waits
    // for it when it still runs.
    ~TGUISynchronizableThread() override;

    static TThreadGUISyncHelper* Helper();

    // Runs `method` in the main thread and returns when it has run (at once,
    // inline, in the main thread). When the thread is terminated while the
    // call waits in the queue, it returns without the call having run.
    void SynchronizeAndWait(TThreadMethod method);
    template <class T>
    void SynchronizeAndWait(void (T::*method)())
    {
        SynchronizeAndWait(MakeMethod(static_cast<T*>(this), method));
    }

    // Sets the terminated flag and drops the calls this thread queued.
    void Terminate();
    bool Terminated() const { return isInterruptionRequested(); }

    // Waits for the thread to end; in the main thread the workers' calls keep
    // running and events other than user input are handled meanwhile. False
    // when `timeoutMs` passed first.
    bool WaitFor(unsigned long timeoutMs = ULONG_MAX);

    // Deletes the object (later, in its owner's thread) when the thread ends.
    void SetFreeOnTerminate(bool value);

    // The exception that ended Execute, or null.
    std::shared_ptr<const Exception> FatalException() const { return FFatalException; }

    // Boxes from any thread: in the main thread ShowWarning, ShowError or
    // ShowInformation directly; in a worker the box is shown by the main
    // thread while the worker waits, and is shown even when the worker is
    // terminated meanwhile. With `doAbort` the worker then raises the silent
    // abort "Operation aborted".
    static int dlgWarningFromThread(const QString& message, bool doAbort);
    static int dlgWarningFromThread(const QString& format, const FormatArgs& args, bool doAbort);
    static int dlgErrorFromThread(const QString& message, bool doAbort);
    static int dlgErrorFromThread(const QString& format, const FormatArgs& args, bool doAbort);
    static int dlgInfoFromThread(const QString& message, bool doAbort);
    static int dlgInfoFromThread(const QString& format, const FormatArgs& args, bool doAbort);

protected:
    // The thread's work.
    virtual void Execute() = 0;
    // Called by Terminate after the flag is set, in the terminating thread.
    virtual void TerminatedSet();

private:
    void run() final;
    static int dlgFromThread(const QString& message, bool doAbort, int kind);

    std::shared_ptr<const Exception> FFatalException;
    bool FFreeOnTerminate = false;
};

// The main-thread side of a box asked for by a worker: kind 0 warning,
// 1 error, 2 information; "Not implemented: " for any other kind.
int ShowThreadDialog(int kind, const QString& message);

} // namespace scribane
