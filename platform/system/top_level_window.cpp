/*
 * Window search and raising do nothing on this platform: the search returns no window, and both
 * calls on a window report failure.
 */
#include "platform/system/top_level_window.h"

namespace scribane::platform {

std::optional<WindowId> findTopLevelWindow(const QString&, const QString&)
{
    return std::nullopt;
}

bool bringWindowToTop(WindowId)
{
    return false;
}

bool setForegroundWindow(WindowId)
{
    return false;
}

} // namespace scribane::platform
