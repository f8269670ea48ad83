#pragma once
// Base of objects that receive messages in the main thread: the main-thread
// call mechanism and the delayed-message processor. Messages are Qt events
// posted to the object; they are handed to WndProc in the main thread.
// Constructing one outside the main thread raises instead of making an
// object that the main thread's event loop would never serve.

#include <QObject>
#include <QString>

namespace scribane {

class TWindowedObject : public QObject {
    Q_OBJECT
public:
    TWindowedObject();

protected:
    // Raises `notMainThreadError` (a full message) outside the main thread.
    explicit TWindowedObject(const QString& notMainThreadError);

public:
    ~TWindowedObject() override = default;

protected:
    // Called in the main thread for every event of the object (posted
    // messages, timers); the default passes it to QObject's handling.
    // Returns whether the event was handled.
    virtual bool WndProc(QEvent* message);

    bool event(QEvent* e) override;
};

} // namespace scribane
