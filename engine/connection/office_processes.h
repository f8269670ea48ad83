#pragma once
// What the Word connection needs of processes: the process of an application
// object (0 when it lives in this process), whether a Word host this process
// started still runs, ending such a host, starting a host program the user
// named, and pausing between attempts. Only the hosts this process started
// are ever ended, through the handle kept when they were started, never by
// name or by a bare process id. The program uses the system's; tests install
// a recording fake.

#include "platform/ole/ole_object.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace scribane {

class IOfficeProcesses {
public:
    virtual ~IOfficeProcesses() = default;

    // The id of the process `application` lives in; 0 for this process.
    virtual std::int64_t processIdOf(const ole::OleObject& application) = 0;
    // Whether `pid` is a host this process started that still runs; false
    // for every other process.
    virtual bool isRunning(std::int64_t pid) = 0;
    // Asks a host this process started to end, or kills it when `force`;
    // any other process is left alone.
    virtual void end(std::int64_t pid, bool force) = 0;
    // Starts `program` with `arguments` directly (no shell), as a process of
    // its own that outlives this one; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    virtual void sleep(int milliseconds) = 0;
    // Milliseconds on a clock that only goes forward.
    virtual std::int64_t elapsedMs() = 0;
};

// Ends `pid`, a host this process started: asks it to end (kills it at once
// when `killAfterMs` is 0, else once that long has passed) and waits until it
// has gone, about a second at most. Whether it has gone.
bool endProcessAndWait(IOfficeProcesses& processes, std::int64_t pid, int killAfterMs);

// The system's processes (the Word hosts this process started; QProcess;
// QThread::msleep).
std::shared_ptr<IOfficeProcesses> systemOfficeProcesses();

} // namespace scribane
