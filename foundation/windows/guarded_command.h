#pragma once
// A window's command runs guarded: what it raises is logged ("command
// failed") and its message shown in an error box, and never reaches the event
// loop, where it would end the program (a modal box's own loop included).
// The silent abort ends a command quietly.

#include <functional>

namespace scribane {

void RunGuarded(const std::function<void()>& command);

} // namespace scribane
