#pragma once
// The windows this process shows to other code rather than to a person: a
// title, a class name and a list of controls (edits, buttons, static texts)
// in tab order. Other code drives them through winui.h as it would a real
// dialog: it finds the window by title, takes its controls by id or group,
// types into edits and clicks buttons. Safe to use from any thread.

#include "platform/winui/window_provider.h"

#include <QString>

#include <functional>
#include <vector>

namespace scribane::winui {

enum class ControlKind { Edit, Button, Static };

struct PseudoControl {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    QString text;
    // Starts a new group of controls (the first control always does).
    bool groupStart = false;
    // A button's click; runs on the thread that clicks, outside the table's
    // lock, so it may read and close its window.
    std::function<void(LocalWindowId window)> onClick;
};

struct PseudoWindowDescription {
    QString title;
    QString className;
    std::vector<PseudoControl> controls;
    // The id of the control that has the focus when the window shows; 0: the
    // first control.
    int focusControlId = 0;
};

// Shows a window and returns its id (never 0, never reused).
LocalWindowId showPseudoWindow(const PseudoWindowDescription& description);
// Closes a window; nothing when it is already closed.
void closePseudoWindow(LocalWindowId window);
bool isPseudoWindowOpen(LocalWindowId window);
// The text of the control `controlId` of an open window; empty when either
// is unknown.
QString pseudoControlText(LocalWindowId window, int controlId);
// The control id of the control that has the focus; 0 when the window is
// unknown.
int pseudoFocusedControl(LocalWindowId window);
// The titles of the open windows, oldest first.
std::vector<QString> openPseudoWindowTitles();

} // namespace scribane::winui
