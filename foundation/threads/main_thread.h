#pragma once
// Which thread is the main thread: the one that owns the application object
// and every window.

namespace scribane {

// True in the thread of the application object (false while none exists).
bool isMainThread();
// Raises "PROGRAMMING ERROR: <what> can only be created in the main thread."
// outside the main thread: Qt windows and timers must live there.
void requireMainThread(const char* what);

} // namespace scribane
