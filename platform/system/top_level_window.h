#pragma once
// Finding another program's top-level window by its class and title, and
// bringing it to the front. Linux desktops offer no such search to an
// ordinary client, and no Office program runs here, so the search finds
// nothing; the calls on a found window report failure.

#include <QString>

#include <cstdint>
#include <optional>

namespace scribane::platform {

using WindowId = std::uintptr_t;

// The top-level window of class `className` titled `title`; none here.
std::optional<WindowId> findTopLevelWindow(const QString& className, const QString& title);
// Raises the window above the others; false when that failed.
bool bringWindowToTop(WindowId window);
// Makes the window the one receiving input; false when that failed.
bool setForegroundWindow(WindowId window);

} // namespace scribane::platform
