#include "foundation/windows/guarded_command.h"

#include "foundation/logging/logging.h"
#include "foundation/threads/messages.h"

namespace scribane {

void RunGuarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Exception& e) {
        ShowCommandFailure(e);
    }
}

void ShowCommandFailure(const Exception& failure)
{
    if (dynamic_cast<const EAbort*>(&failure))
        return;
    DefaultLogger()->logError(QStringLiteral("command failed"), &failure);
    ShowError(failure.message());
}

} // namespace scribane
