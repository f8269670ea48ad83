/*
 * Runs a command, dropping EAbort silently and logging and showing any Exception, so neither
 * reaches the caller.
 */
#include "foundation/windows/guarded_command.h"

#include "foundation/logging/logging.h"
#include "foundation/threads/messages.h"
#include "platform/rtl/exception.h"

namespace scribane {

void RunGuarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const EAbort&) {
        // Ends the command quietly.
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("command failed"), &e);
        ShowError(e.message());
    }
}

} // namespace scribane
