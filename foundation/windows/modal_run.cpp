/*
 * Routes every modal dialog through an installable runner and counts waits for the user. RunModal
 * holds a TUserWait for the whole run, so WaitingForUser is true meanwhile and UserWaitsEnded
 * grows by one afterwards, whichever runner answered.
 */
#include "foundation/windows/modal_run.h"

#include <atomic>

namespace scribane {

namespace {
ModalRunner& installedRunner()
{
    static ModalRunner runner;
    return runner;
}

std::atomic<int> openWaits{0};
std::atomic<quint64> endedWaits{0};
} // namespace

int RunModal(QDialog& dialog)
{
    const TUserWait wait;
    // Taken by copy, so a runner that installs another one while it runs still finishes its own
    // call.
    const ModalRunner runner = installedRunner();
    return runner ? runner(dialog) : dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner)
{
    ModalRunner previous = std::move(installedRunner());
    installedRunner() = std::move(runner);
    return previous;
}

TUserWait::TUserWait()
{
    ++openWaits;
}

TUserWait::~TUserWait()
{
    --openWaits;
    ++endedWaits;
}

bool WaitingForUser()
{
    return openWaits.load() > 0;
}

quint64 UserWaitsEnded()
{
    return endedWaits.load();
}

} // namespace scribane
