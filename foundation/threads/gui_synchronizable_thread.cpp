/*
 * Runs a subclass's Execute in a worker thread while the main thread stays able to serve that
 * worker. run catches what Execute throws and keeps it as FatalException. Calls and boxes the
 * worker needs go through the shared sync helper, which queues them for the main thread. Terminate
 * sets the interruption flag and clears this thread's queued calls. WaitFor, in the main thread,
 * runs pending calls between short waits, so a worker blocked in a call is not left waiting on the
 * thread that waits for it.
 */
#include "foundation/threads/gui_synchronizable_thread.h"

#include "foundation/logging/message_log.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>

namespace scribane {

TGUISynchronizableThread::TGUISynchronizableThread(QObject* parent) : QThread(parent)
{
}

TGUISynchronizableThread::~TGUISynchronizableThread()
{
    // Dropped first, also when the thread has already ended and Terminate is not reached.
    Helper()->ClearMessages(SyncTargetOf(this));
    if (isRunning()) {
        Terminate();
        WaitFor();
    }
}

TThreadGUISyncHelper* TGUISynchronizableThread::Helper()
{
    return ThreadGUISyncHelper();
}

void TGUISynchronizableThread::SynchronizeAndWait(TThreadMethod method)
{
    Helper()->Synchronize(std::move(method), true);
}

void TGUISynchronizableThread::Terminate()
{
    requestInterruption();
    TerminatedSet();
}

void TGUISynchronizableThread::TerminatedSet()
{
    Helper()->ClearMessages(SyncTargetOf(this));
}

bool TGUISynchronizableThread::WaitFor(unsigned long timeoutMs)
{
    if (!isMainThread())
        return wait(timeoutMs == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(timeoutMs)));
    const QDeadlineTimer deadline = timeoutMs == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                           : QDeadlineTimer(qint64(timeoutMs));
    // Workers' calls run and windows stay painted meanwhile; user input
    // waits, so nothing new is started while the program waits.
    for (;;) {
        // Each pass runs the queued calls, then handles non-input events, then waits for the
        // thread at most 10 ms or the time left; with a 25 ms timeout the waits are 10, 10 and 5
        // ms before false is returned.
        Helper()->ProcessPendingCalls();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (wait(QDeadlineTimer(std::min<qint64>(10, std::max<qint64>(0, deadline.remainingTime())))))
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

void TGUISynchronizableThread::SetFreeOnTerminate(bool value)
{
    // Connects or disconnects only when the flag changes, so at most one finished-to-deleteLater
    // connection exists and a single disconnect removes it.
    if (value && !FFreeOnTerminate)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    else if (!value && FFreeOnTerminate)
        disconnect(this, &QThread::finished, this, &QObject::deleteLater);
    FFreeOnTerminate = value;
}

void TGUISynchronizableThread::run()
{
    try {
        Execute();
    } catch (const Exception& e) {
        FFatalException = e.clone();
        // EAbort, the silent abort, is kept as the fatal exception but not logged.
        if (e.className() != QLatin1String("EAbort"))
            writeMessageLog(MessageLogLevel::Error, QStringLiteral("Worker thread ended with an error: "), &e);
    } catch (const std::exception& e) {
        // A standard exception is wrapped with its what() text, so FatalException then holds an
        // Exception too.
        FFatalException = std::make_shared<Exception>(QString::fromLocal8Bit(e.what()));
        writeMessageLog(MessageLogLevel::Error, QStringLiteral("Worker thread ended with an error: "),
                        FFatalException.get());
    }
}

int ShowThreadDialog(int kind, const QString& message)
{
    switch (kind) {
    case 0:
        return ShowWarning(message, false);
    case 1:
        return ShowError(message, false);
    case 2:
        return ShowInformation(message, false);
    default:
        throw Exception(QStringLiteral("Not implemented: ") + QString::number(kind));
    }
}

int TGUISynchronizableThread::dlgFromThread(const QString& message, bool doAbort, int kind)
{
    if (isMainThread()) {
        switch (kind) {
        case 0:
            return ShowWarning(message, doAbort);
        case 1:
            return ShowError(message, doAbort);
        default:
            return ShowInformation(message, doAbort);
        }
    }
    // A free-function call: never dropped, so the box is shown even when
    // the worker is terminated meanwhile.
    int result = 0;
    // result is captured by reference, which holds only because the call waits until the main
    // thread has run it. The box is shown there without the abort; the abort is raised afterwards
    // in the worker, so it ends the worker's operation.
    Helper()->Synchronize([kind, &result](const QString& text) { result = ShowThreadDialog(kind, text); }, message,
                          true);
    if (doAbort)
        AbortOperation();
    return result;
}

int TGUISynchronizableThread::dlgWarningFromThread(const QString& message, bool doAbort)
{
    return dlgFromThread(message, doAbort, 0);
}

int TGUISynchronizableThread::dlgWarningFromThread(const QString& format, const FormatArgs& args, bool doAbort)
{
    return dlgFromThread(Format(format, args), doAbort, 0);
}

int TGUISynchronizableThread::dlgErrorFromThread(const QString& message, bool doAbort)
{
    return dlgFromThread(message, doAbort, 1);
}

int TGUISynchronizableThread::dlgErrorFromThread(const QString& format, const FormatArgs& args, bool doAbort)
{
    return dlgFromThread(Format(format, args), doAbort, 1);
}

int TGUISynchronizableThread::dlgInfoFromThread(const QString& message, bool doAbort)
{
    return dlgFromThread(message, doAbort, 2);
}

int TGUISynchronizableThread::dlgInfoFromThread(const QString& format, const FormatArgs& args, bool doAbort)
{
    return dlgFromThread(Format(format, args), doAbort, 2);
}

} // namespace scribane
