#pragma once
// The next Word of a job, started on a thread of its own while the job works
// with the current one, so a restart only swaps connections. It belongs to
// the one connection that started it: it is never registered where a user
// or another job could attach to it. Taken, it is a Word like one started
// there and then; given up, it is ended (killed and waited for), and one
// given up before its start finished is ended by its thread as soon as it
// has come.

#include "engine/connection/office_processes.h"
#include "platform/ole/ole_object.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace scribane {

class TSpareApplication {
public:
    // Starts a Word of `className` in the background; null when no thread
    // could be had for it (the restart then starts Word itself).
    static std::shared_ptr<TSpareApplication> start(const QString& className,
                                                     std::shared_ptr<IOfficeProcesses> processes);

    QString className() const { return FClassName; }
    // Waits until it has started; Nothing when its start failed (logged).
    ole::OleObject take();
    // Ends it, waiting up to `waitMs` for its start; past that its thread
    // ends it once it has come.
    void discard(int waitMs);

    // A Word nobody used: its connection goes, its process is killed and
    // waited for (a second at most).
    static void endUnused(ole::OleObject application, IOfficeProcesses& processes);

    TSpareApplication(QString className, std::shared_ptr<IOfficeProcesses> processes);

private:
    void arrived(ole::OleObject application, const QString& failure);

    const QString FClassName;
    const std::shared_ptr<IOfficeProcesses> FProcesses;
    std::mutex FLock;
    std::condition_variable FCame;
    bool FDone = false;
    bool FGivenUp = false;
    ole::OleObject FApplication;
};

} // namespace scribane
