#include "foundation/windows/modal_run.h"

namespace scribane {

namespace {
ModalRunner& installedRunner()
{
    static ModalRunner runner;
    return runner;
}
} // namespace

int RunModal(QDialog& dialog)
{
    const ModalRunner runner = installedRunner();
    return runner ? runner(dialog) : dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner)
{
    ModalRunner previous = std::move(installedRunner());
    installedRunner() = std::move(runner);
    return previous;
}

} // namespace scribane
