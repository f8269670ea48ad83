#pragma once
// What the Word connection needs of processes: the process of an application
// object (0 when it lives in this process, as the Word stand-in does today),
// whether a process still runs, ending it, and pausing between attempts. The
// program uses the system's; tests install a recording fake.

#include "platform/ole/ole_object.h"

#include <cstdint>
#include <memory>

namespace scribane {

class IOfficeProcesses {
public:
    virtual ~IOfficeProcesses() = default;

    // The id of the process `application` lives in; 0 for this process.
    virtual std::int64_t processIdOf(const ole::OleObject& application) = 0;
    virtual bool isRunning(std::int64_t pid) = 0;
    // Asks the process to end, or kills it when `force`.
    virtual void end(std::int64_t pid, bool force) = 0;
    virtual void sleep(int milliseconds) = 0;
};

// The system's processes (signals and /proc; QThread::msleep).
std::shared_ptr<IOfficeProcesses> systemOfficeProcesses();

} // namespace scribane
