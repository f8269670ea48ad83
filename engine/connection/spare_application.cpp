/*
 * Creates a spare Word OLE object on a detached background thread and hands it over through a slot
 * guarded by a mutex. The thread creates the object and calls arrived(). arrived() sets FDone and
 * either stores the object or, when discard() has already given up, ends the object itself. take()
 * blocks until FDone is set. discard() waits a bounded time, then either ends the stored object or
 * sets FGivenUp so that arrived() ends it later.
 */
#include "engine/connection/spare_application.h"

#include "foundation/logging/logging.h"
#include "platform/ole/progid.h"
#include "platform/olehost/cpu_pairing.h"
#include "platform/rtl/exception.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace scribane {

TSpareApplication::TSpareApplication(QString className, std::shared_ptr<IOfficeProcesses> processes)
    : FClassName(std::move(className)), FProcesses(std::move(processes))
{
}

std::shared_ptr<TSpareApplication> TSpareApplication::start(const QString& className,
                                                            std::shared_ptr<IOfficeProcesses> processes)
{
    // The thread lambda captures this shared_ptr, which keeps the spare alive until arrived()
    // returns, even after every caller has dropped it.
    auto spare = std::make_shared<TSpareApplication>(className, std::move(processes));
    try {
        // A failure to get a thread surfaces as std::system_error and is caught below, so start()
        // returns null.
        olehost::threadOffKeptProcessor([spare] {
            ole::OleObject application;
            QString failure;
            try {
                application = ole::createOleObject(spare->FClassName);
            } catch (const Exception& e) {
                failure = e.message();
            } catch (...) {
                failure = QStringLiteral("unknown error");
            }
            // Runs on success and on failure alike, so take() never waits forever; a failed create
            // passes an empty object.
            spare->arrived(std::move(application), failure);
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return spare;
}

void TSpareApplication::arrived(ole::OleObject application, const QString& failure)
{
    if (!failure.isEmpty())
        DefaultLogger()->logError(QStringLiteral("cannot start the next ") + FClassName + QStringLiteral(" ahead: ") + failure);
    bool givenUp = false;
    {
        std::lock_guard guard(FLock);
        FDone = true;
        givenUp = FGivenUp;
        if (!givenUp)
            FApplication = application;
    }
    FCame.notify_all();
    // The object is ended outside the lock, so a slow kill does not hold up take() or discard().
    if (givenUp)
        endUnused(std::move(application), *FProcesses);
}

ole::OleObject TSpareApplication::take()
{
    std::unique_lock guard(FLock);
    FCame.wait(guard, [this] { return FDone; });
    // The exchange leaves the slot empty, so a second take() gets an empty object.
    return std::exchange(FApplication, ole::OleObject());
}

void TSpareApplication::discard(int waitMs)
{
    ole::OleObject application;
    {
        std::unique_lock guard(FLock);
        // On a timeout the start is still running. FGivenUp hands the ending over to arrived(),
        // which reads the flag under this same lock.
        if (!FCame.wait_for(guard, std::chrono::milliseconds(waitMs), [this] { return FDone; })) {
            FGivenUp = true;
            return;
        }
        application = std::exchange(FApplication, ole::OleObject());
    }
    endUnused(std::move(application), *FProcesses);
}

void TSpareApplication::endUnused(ole::OleObject application, IOfficeProcesses& processes)
{
    const std::int64_t pid = processes.processIdOf(application);
    // The last reference: its connection closes, and the host ends with it.
    application = ole::OleObject();
    // 0 means the object lives in this process, so there is no separate host to end.
    if (pid == 0)
        return;
    // It holds no document: it is killed, and waited for, so none is left
    // once the job has ended.
    endProcessAndWait(processes, pid, 0);
}

} // namespace scribane
