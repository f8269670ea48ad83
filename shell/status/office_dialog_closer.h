#pragma once
// The Office dialog closer: while a job runs, the status window answers the
// Office windows that would block Word ("Show Repairs", the PowerPoint
// compatibility checker) by pressing one of their buttons, else closing them.
// The windows are found through IOfficeDialogWindows. The desktop's own
// finder finds nothing: the Word stand-in shows no such windows, and a Linux
// desktop has no other program's dialogs to press on.

#include <QString>

#include <cstdint>

namespace scribane {

class IOfficeDialogWindows {
public:
    using Handle = std::uintptr_t;
    virtual ~IOfficeDialogWindows() = default;
    // The first top-level window titled exactly `title`; 0 when none.
    virtual Handle findWindow(const QString& title) = 0;
    // Focuses the window's control `controlId` and presses it; false when
    // the window has no such control.
    virtual bool pressButton(Handle window, int controlId) = 0;
    // Asks the window to close.
    virtual void closeWindow(Handle window) = 0;
};

// One pass over the known dialogs, in order; a failure in one is ignored.
void CloseOfficeDialogs(IOfficeDialogWindows& windows);

// The desktop's windows (finds nothing).
IOfficeDialogWindows& DesktopOfficeDialogWindows();

} // namespace scribane
