#pragma once
// A window's command runs guarded: what it raises is shown to the user and
// never reaches the event loop, where it would end the program (a modal
// box's own loop included). The silent abort ends a command quietly.

#include "platform/rtl/exception.h"

#include <functional>

namespace scribane {

// Runs `command`; a failure goes to ShowCommandFailure.
void RunGuarded(const std::function<void()>& command);

// Logs the failure of a command ("command failed") and shows its message in
// an error box; the silent abort shows nothing.
void ShowCommandFailure(const Exception& failure);

} // namespace scribane
