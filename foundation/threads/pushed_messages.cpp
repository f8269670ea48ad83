/*
 * Holds delayed messages in one process-wide queue and shows them from the main thread.
 * PushMessage may be called from any thread: it appends under queueLock and, when the queue turns
 * non-empty, starts the processor's one-second timer. Each timer event reaches WndProc, whose
 * ProcessQueue shows at most one due message and stops the timer once the queue is empty. The
 * processor is made in the main thread, parented to the application object and tracked by a
 * QPointer, which becomes null when the processor is destroyed.
 */
#include "foundation/threads/pushed_messages.h"

#include "foundation/files/environment.h"
#include "foundation/logging/message_log.h"
#include "foundation/text/format.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"

#include <QCoreApplication>
#include <QPointer>

#include <mutex>
#include <vector>

namespace scribane {

namespace {

constexpr int TimerPeriodMs = 1000;

std::mutex queueLock;
std::vector<TPushedMessage>& queue()
{
    static std::vector<TPushedMessage> messages;
    return messages;
}

QPointer<TPushedMessageProcessor>& theProcessor()
{
    static QPointer<TPushedMessageProcessor> processor;
    return processor;
}

void createProcessorAtStart()
{
    if (!theProcessor())
        theProcessor() = new TPushedMessageProcessor;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(createProcessorAtStart)

TPushedMessageProcessor::TPushedMessageProcessor()
{
    setParent(QCoreApplication::instance());
}

TPushedMessageProcessor::~TPushedMessageProcessor()
{
    if (FTimerID != 0)
        StopTimer();
    // Messages still queued are never shown.
    std::lock_guard guard(queueLock);
    queue().clear();
}

void TPushedMessageProcessor::StartTimer()
{
    // A second call while the timer runs keeps the current timer. startTimer returns 0 on failure,
    // which leaves TimerActive false.
    if (FTimerID != 0)
        return;
    FTimerID = startTimer(TimerPeriodMs);
    if (FTimerID == 0)
        writeMessageLog(MessageLogLevel::Error, QStringLiteral("Cannot create timer: "));
}

void TPushedMessageProcessor::StopTimer()
{
    if (FTimerID == 0)
        return;
    killTimer(FTimerID);
    FTimerID = 0;
}

bool TPushedMessageProcessor::WndProc(QEvent* message)
{
    if (message->type() != QEvent::Timer)
        return TWindowedObject::WndProc(message);
    ProcessQueue();
    return true;
}

void TPushedMessageProcessor::ProcessQueue()
{
    // If ShowInfo handles events while its box is open, a tick arriving then returns here, so
    // message boxes never stack.
    if (FShowingMessage)
        return;
    try {
        QString text;
        {
            std::lock_guard guard(queueLock);
            auto& messages = queue();
            const int count = static_cast<int>(messages.size());
            // Takes the first message whose time has passed and stops there, so one tick shows one
            // message. For example, with three queued and only the second due, the text starts
            // "Showing delayed message 2 of 3".
            for (int i = 0; i < count; ++i) {
                if (messages[i].ShowAfter < environment()->now()) {
                    text = Format(QStringLiteral("Showing delayed message %d of %d:\r\n"), {i + 1, count})
                        + messages[i].Msg;
                    messages.erase(messages.begin() + i);
                    if (messages.empty())
                        StopTimer();
                    break;
                }
            }
        }
        if (text.isEmpty())
            return;
        FShowingMessage = true;
        // Resets FShowingMessage on leaving the scope, also when ShowInfo raises, so one failed
        // box does not block every later message.
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear {FShowingMessage};
        ShowInfo(text);
    } catch (const Exception& e) {
        writeMessageLog(MessageLogLevel::Error, QStringLiteral("Error processing pushed messages: "), &e);
    } catch (const std::exception& e) {
        const Exception wrapped(QString::fromLocal8Bit(e.what()));
        writeMessageLog(MessageLogLevel::Error, QStringLiteral("Error processing pushed messages: "), &wrapped);
    }
}

void PushMessage(const QString& text, int delayMs)
{
    // Made here when a main-thread push comes before the startup function has run; a worker never
    // creates it.
    if (!theProcessor() && isMainThread())
        createProcessorAtStart();
    bool first = false;
    {
        std::lock_guard guard(queueLock);
        queue().push_back({text, environment()->now().addMSecs(delayMs)});
        // Only the push that makes the queue non-empty starts the timer. A worker's start is
        // queued to the processor, so startTimer runs in the main thread.
        first = queue().size() == 1;
    }
    if (!first || !theProcessor())
        return;
    if (isMainThread())
        theProcessor()->StartTimer();
    else
        QMetaObject::invokeMethod(theProcessor(), "StartTimer", Qt::QueuedConnection);
}

int PushedMessageCount()
{
    std::lock_guard guard(queueLock);
    return static_cast<int>(queue().size());
}

bool PushedMessageTimerActive()
{
    return theProcessor() && theProcessor()->TimerActive();
}

} // namespace scribane
