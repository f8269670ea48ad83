#pragma once
// A password-style window for the window tests: a static label, an edit
// (id 10), OK (id 1) and Cancel (id 2) in one group, and a second group of
// two static texts; closed when the fixture goes.

#include "platform/winui/pseudo_windows.h"

#include <QString>

#include <atomic>

namespace scribane::winui::test {

class DialogFixture {
public:
    explicit DialogFixture(const QString& title)
    {
        PseudoWindowDescription description;
        description.title = title;
        description.className = QStringLiteral("#32770");
        description.controls = {
            {20, ControlKind::Static, QStringLiteral("Password"), true, {}},
            {10, ControlKind::Edit, QString(), true, {}},
            {1, ControlKind::Button, QStringLiteral("OK"), false, [this](LocalWindowId window) {
                 okClicks++;
                 typed = pseudoControlText(window, 10);
             }},
            {2, ControlKind::Button, QStringLiteral("Cancel"), false, [](LocalWindowId window) { closePseudoWindow(window); }},
            {30, ControlKind::Static, QStringLiteral("a"), true, {}},
            {31, ControlKind::Static, QStringLiteral("b"), false, {}},
        };
        description.focusControlId = 10;
        window = showPseudoWindow(description);
    }
    ~DialogFixture() { closePseudoWindow(window); }
    DialogFixture(const DialogFixture&) = delete;
    DialogFixture& operator=(const DialogFixture&) = delete;

    LocalWindowId window = 0;
    std::atomic<int> okClicks{0};
    QString typed;
};

} // namespace scribane::winui::test
