/*
 * Tests TGUISynchronizableThread. Worker threads call SynchronizeAndWait to run a method in the
 * main thread, and a shared Helper queues those calls until the main thread handles events or
 * waits in WaitFor. Worker runs a lambda body on its thread and records what happened in fields
 * the main thread checks afterwards. The tests cover inline calls from the main thread, which
 * queued calls Terminate drops, one-at-a-time serving of two workers, dialogs raised from a
 * worker, service-mode logging, exceptions inside queued calls, and creating windows only in the
 * main thread.
 */
#include "foundation/threads/gui_synchronizable_thread.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"

#include "tests/foundation/log_capture.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <semaphore>

using namespace scribane;
using namespace scribane::testing;

namespace {

// A worker that runs a given body.
class Worker : public TGUISynchronizableThread {
public:
    // The body is stored here and runs in the worker thread through Execute.
    explicit Worker(std::function<void(Worker&)> body) : FBody(std::move(body)) {}
    // Waiting in the destructor means a Worker that leaves scope is never destroyed while its
    // thread still runs a body that captures test locals.
    ~Worker() override { WaitFor(); }

    // Inputs and outputs of the synchronised method.
    int input = 0;
    int output = 0;
    bool ranInMainThread = false;
    // These two are atomic because the worker writes them while the main thread may read them.
    std::atomic<bool> returned {false};
    std::atomic<int> abortsSeen {0};
    int dialogResult = -1;

    // square reads input, which the worker sets before the call, and records which thread ran it
    // so tests can check the call crossed to the main thread.
    void square()
    {
        ranInMainThread = isMainThread();
        output = input * input;
    }

protected:
    void Execute() override
    {
        FBody(*this);
        // This is set only when the body returns normally, so the tests read it as proof that a
        // blocked worker was released.
        returned = true;
    }

private:
    std::function<void(Worker&)> FBody;
};

// Runs the main thread's events until `done` holds or 5 s passed.
bool pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // The limit is a fixed 5 s, and events are handled in slices of at most 10 ms.
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(ThreadSync, WorkerCallRunsInTheMainThreadAndSeesTheResults)
{
    Worker worker([](Worker& self) {
        for (int i = 1; i <= 3; ++i) {
            self.input = i * 10;
            self.SynchronizeAndWait(&Worker::square);
            // The last round has input 30, so output must end at 900. A mismatch returns early and
            // leaves the final check failing.
            if (self.output != self.input * self.input)
                return;
        }
    });
    worker.start();
    // WaitFor serves queued calls while it waits, so the worker's SynchronizeAndWait calls
    // complete here.
    ASSERT_TRUE(worker.WaitFor(5000));
    EXPECT_TRUE(worker.returned);
    EXPECT_TRUE(worker.ranInMainThread);
    EXPECT_EQ(worker.output, 900);
}

TEST(ThreadSync, MainThreadCallRunsInline)
{
    Worker worker([](Worker&) {});
    worker.input = 7;
    // From the main thread the call runs at once: 7 squared gives 49, and nothing is left queued.
    worker.SynchronizeAndWait(&Worker::square); // called from the main thread
    EXPECT_EQ(worker.output, 49);
    EXPECT_EQ(TGUISynchronizableThread::Helper()->PendingCount(), 0);

    // A call posted without waiting runs only when events are handled.
    bool ran = false;
    // With wait set to false, the call is only queued, so ran stays false until processEvents.
    TGUISynchronizableThread::Helper()->Synchronize(TThreadMethod {nullptr, [&] { ran = true; }}, false);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(ThreadSync, TerminatedWorkerReturnsWithoutTheCall)
{
    std::binary_semaphore queued(0);
    bool methodRan = false;
    Worker worker([&](Worker& self) {
        queued.release();
        self.SynchronizeAndWait(TThreadMethod {SyncTargetOf(&self), [&] { methodRan = true; }});
    });
    worker.start();
    queued.acquire();
    // The main thread handles no events here, so the call stays queued.
    QElapsedTimer clock;
    clock.start();
    // The main thread sleeps instead of handling events, so the worker's call stays pending until
    // it is seen in the queue.
    while (TGUISynchronizableThread::Helper()->PendingCount() == 0 && clock.elapsed() < 5000)
        QThread::msleep(1);
    ASSERT_EQ(TGUISynchronizableThread::Helper()->PendingCount(), 1);

    // Terminate removes this thread's queued call at once and releases the worker without running
    // it. The later processEvents shows that the call never runs afterwards.
    worker.Terminate();
    EXPECT_EQ(TGUISynchronizableThread::Helper()->PendingCount(), 0);
    ASSERT_TRUE(pumpUntil([&] { return worker.isFinished(); }));
    EXPECT_TRUE(worker.returned);
    QCoreApplication::processEvents();
    EXPECT_FALSE(methodRan);
}

TEST(ThreadSync, OnlyTheThreadsOwnCallsAreDropped)
{
    std::binary_semaphore go(0);
    bool ownRan = false, otherRan = false, procRan = false;
    int other = 0;
    Worker worker([&](Worker& self) {
        go.acquire();
        // Three calls without waiting: the thread's own, another object's, a free function.
        TGUISynchronizableThread::Helper()->Synchronize(TThreadMethod {SyncTargetOf(&self), [&] { ownRan = true; }}, false);
        TGUISynchronizableThread::Helper()->Synchronize(TThreadMethod {&other, [&] { otherRan = true; }}, false);
        TGUISynchronizableThread::Helper()->Synchronize([&](const QString& s) { procRan = s == "x|y"; }, "x|y", false);
    });
    worker.start();
    go.release();
    // QThread::wait does not serve calls, so all three are still pending afterwards.
    worker.wait(); // the worker does not wait for the main thread here
    EXPECT_EQ(TGUISynchronizableThread::Helper()->PendingCount(), 3);
    worker.Terminate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ownRan);
    EXPECT_TRUE(otherRan);
    EXPECT_TRUE(procRan);
}

TEST(ThreadSync, ClosingWhileAWorkerIsBlockedFinishesQuickly)
{
    // A window whose closing stops the job and waits for it, as the main
    // window does; the worker is blocked in a call meanwhile.
    struct MainWindow : QWidget {
        Worker* job = nullptr;
        bool finished = false;
        void closeEvent(QCloseEvent*) override
        {
            // This mirrors a main window that stops its job while closing. Terminate must release
            // the worker blocked in SynchronizeAndWait, so WaitFor returns well within its 5 s.
            job->Terminate();
            finished = job->WaitFor(5000);
        }
    };
    std::binary_semaphore started(0);
    Worker worker([&](Worker& self) {
        started.release();
        // The loop keeps the worker blocked in a call until Terminate makes Terminated() true.
        while (!self.Terminated())
            self.SynchronizeAndWait(&Worker::square);
    });
    MainWindow window;
    window.job = &worker;
    window.show();
    worker.start();
    started.acquire();
    QElapsedTimer clock;
    clock.start();
    window.close();
    EXPECT_TRUE(window.finished);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(worker.returned);
}

TEST(ThreadSync, WaitingInTheMainThreadRunsTheWorkersCalls)
{
    Worker worker([](Worker& self) {
        self.input = 12;
        self.SynchronizeAndWait(&Worker::square);
    });
    worker.start();
    // The worker blocks in SynchronizeAndWait, and WaitFor runs square for it: 12 squared gives
    // 144.
    ASSERT_TRUE(worker.WaitFor(5000)) << "WaitFor keeps serving calls";
    EXPECT_EQ(worker.output, 144);
}

TEST(ThreadSync, TwoWorkersAreServedOneAfterTheOther)
{
    std::atomic<int> inside {0}, maxInside {0};
    const auto body = [&](Worker& self) {
        for (int i = 0; i < 20; ++i) {
            self.SynchronizeAndWait(TThreadMethod {SyncTargetOf(&self), [&] {
                                                       // inside counts calls running at the same time, and
                                                       // the 200 us sleep widens the overlap window. A
                                                       // maximum of 1 means the Helper never ran both
                                                       // workers' calls together.
                                                       const int now = ++inside;
                                                       maxInside = std::max(maxInside.load(), now);
                                                       QThread::usleep(200);
                                                       --inside;
                                                   }});
        }
    };
    Worker a(body), b(body);
    a.start();
    b.start();
    EXPECT_TRUE(a.WaitFor(5000));
    EXPECT_TRUE(b.WaitFor(5000));
    EXPECT_EQ(maxInside, 1);
}

TEST(ThreadSync, DialogsFromAWorker)
{
    ScopedMessageScript boxes;
    // Two answers are queued, one for each dialog the worker raises.
    boxes->answer(mrOk);
    boxes->answer(mrOk);
    Worker worker([](Worker& self) {
        self.dialogResult = TGUISynchronizableThread::dlgInfoFromThread("a|b|c", false);
        try {
            // The arguments are formatted into the text, giving "row 4 failed". Because the last
            // argument is true, the worker gets EAbort after the box, whose message carries no
            // text when raised from a worker.
            TGUISynchronizableThread::dlgErrorFromThread("row %d failed", {4}, true);
        } catch (const EAbort& e) {
            if (e.message() == "Operation aborted")
                ++self.abortsSeen;
        }
    });
    worker.start();
    ASSERT_TRUE(worker.WaitFor(5000));
    EXPECT_EQ(worker.dialogResult, mrOk);
    EXPECT_EQ(worker.abortsSeen, 1);
    const auto shown = boxes->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "a|b|c");
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(shown[1].text, "row 4 failed");
    EXPECT_EQ(shown[1].type, TMsgDlgType::mtError);

    // In the main thread the abort carries the text.
    try {
        TGUISynchronizableThread::dlgErrorFromThread("bad", true);
        FAIL();
    } catch (const EAbort& e) {
        // In the main thread, the same abort message ends with the dialog's text.
        EXPECT_EQ(e.message(), "Operation aborted bad");
    }
    EXPECT_THROW(ShowThreadDialog(3, "x"), Exception);
}

TEST(ThreadSync, DialogOfATerminatedWorkerIsStillShown)
{
    ScopedMessageScript boxes;
    std::binary_semaphore asked(0);
    Worker worker([&](Worker&) {
        asked.release();
        TGUISynchronizableThread::dlgInfoFromThread("still shown", false);
    });
    worker.start();
    asked.acquire();
    QElapsedTimer clock;
    clock.start();
    // Terminate is called only once the dialog call is queued. The box is still shown exactly
    // once, unlike the ordinary call, which Terminate drops.
    while (TGUISynchronizableThread::Helper()->PendingCount() == 0 && clock.elapsed() < 5000)
        QThread::msleep(1);
    worker.Terminate();
    ASSERT_TRUE(worker.WaitFor(5000));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "still shown");
}

TEST(ThreadSync, ServiceModeWarningFromAWorkerIsLogged)
{
    ScopedEnvironment env;
    // With the "-svc" parameter no box is shown: the dialog returns 0, and the warning goes to the
    // log as "Warn w".
    env->setParameters({"-svc"});
    ScopedMessageScript boxes;
    LogCapture log;
    Worker worker([](Worker& self) { self.dialogResult = TGUISynchronizableThread::dlgWarningFromThread("w", false); });
    worker.start();
    ASSERT_TRUE(worker.WaitFor(5000));
    EXPECT_EQ(worker.dialogResult, 0);
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_TRUE(log.entries().contains("Warn w"));
}

TEST(ThreadSync, ExceptionInAQueuedCallIsLoggedAndReleasesTheWorker)
{
    LogCapture log;
    Worker worker([](Worker& self) {
        // The exception is thrown in the main thread while the call is served. It must be logged,
        // and the waiting worker must still return.
        self.SynchronizeAndWait(TThreadMethod {SyncTargetOf(&self), [] { throw Exception("boom"); }});
    });
    worker.start();
    ASSERT_TRUE(worker.WaitFor(5000));
    EXPECT_TRUE(worker.returned);
    EXPECT_TRUE(log.entries().join('\n').contains("boom"));
}

TEST(ThreadSync, WindowsOnlyInTheMainThread)
{
    std::atomic<bool> raised {false}, windowRaised {false};
    Worker worker([&](Worker&) {
        try {
            TThreadGUISyncHelper helper;
        } catch (const Exception& e) {
            raised = e.message() == "PROGRAMMING ERROR: this call only makes sense when created from main thread.";
        }
        try {
            TWindowedObject window;
        } catch (const Exception& e) {
            windowRaised = e.message() == "PROGRAMMING ERROR: a window can only be created in the main thread.";
        }
    });
    worker.start();
    ASSERT_TRUE(worker.WaitFor(5000));
    EXPECT_TRUE(raised);
    EXPECT_TRUE(windowRaised);
    EXPECT_NO_THROW(TWindowedObject());
}
