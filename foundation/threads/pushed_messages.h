#pragma once
// Delayed messages: notices that must not interrupt what is happening now
// (a form being created) are queued with PushMessage and shown later, one at
// a time, by a one-second timer in the main thread. The timer runs only
// while messages wait.

#include "foundation/threads/windowed_object.h"

#include <QDateTime>
#include <QString>

namespace scribane {

struct TPushedMessage {
    QString Msg;
    QDateTime ShowAfter;
};

// Queues `text` to be shown (ShowInfo) once `delayMs` milliseconds have
// passed, at the first timer tick after that.
void PushMessage(const QString& text, int delayMs);

// The processor's state, for tests: messages waiting, timer running.
int PushedMessageCount();
bool PushedMessageTimerActive();

class TPushedMessageProcessor : public TWindowedObject {
    Q_OBJECT
public:
    TPushedMessageProcessor();
    ~TPushedMessageProcessor() override;

    // Starts the timer (in the main thread).
    Q_INVOKABLE void StartTimer();
    bool TimerActive() const { return FTimerID != 0; }

protected:
    bool WndProc(QEvent* message) override;

private:
    void ProcessQueue();
    void StopTimer();

    bool FShowingMessage = false;
    int FTimerID = 0;
};

} // namespace scribane
