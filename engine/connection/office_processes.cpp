/*
 * Real process operations for Word hosts behind IOfficeProcesses, plus the routine that ends a
 * host and waits: a polite end first, a forced one later, polling until the process is gone or a
 * second has passed.
 */
#include "engine/connection/office_processes.h"

#include "platform/olehost/child_hosts.h"

#include <QProcess>
#include <QThread>

#include <chrono>

namespace scribane {

namespace {

class TSystemOfficeProcesses : public IOfficeProcesses {
public:
    std::int64_t processIdOf(const ole::OleObject& application) override
    {
        // A null application yields 0, the value for no process.
        return application.isNull() ? 0 : application.dispatch()->serverProcessId();
    }
    bool isRunning(std::int64_t pid) override { return olehost::isChildHostRunning(pid); }
    void end(std::int64_t pid, bool force) override { olehost::endChildHost(pid, force); }
    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    void sleep(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(milliseconds)); }
    std::int64_t elapsedMs() override
    {
        // Steady clock, so differences between readings are unaffected by wall-clock changes.
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace

bool endProcessAndWait(IOfficeProcesses& processes, std::int64_t pid, int killAfterMs)
{
    constexpr int pollMs = 5;
    constexpr int waitMs = 1000;
    // With killAfterMs 0 this first end is already forced.
    if (processes.isRunning(pid))
        processes.end(pid, killAfterMs == 0);
    for (int waited = 0; processes.isRunning(pid) && waited < waitMs; waited += pollMs) {
        // With killAfterMs 200, the forced end comes when waited reaches 200, after 40 sleeps of 5
        // ms.
        if (killAfterMs > 0 && waited == killAfterMs) {
            processes.end(pid, true);
            if (!processes.isRunning(pid))
                break;
        }
        processes.sleep(pollMs);
    }
    return !processes.isRunning(pid);
}

std::shared_ptr<IOfficeProcesses> systemOfficeProcesses()
{
    // One instance shared by every caller, created on first use.
    static const auto processes = std::make_shared<TSystemOfficeProcesses>();
    return processes;
}

} // namespace scribane
