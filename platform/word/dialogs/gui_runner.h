#pragma once
// How the built-in dialogs are shown: one replaceable runner that gets the
// ready dialog and returns Word's Display result (-1 OK, 0 Cancel, -2
// Close). The default runs the dialog modally in the GUI thread; tests
// install a runner that sets controls and answers without a display.

#include <QDialog>

#include <functional>

namespace scribane::word::dialogs {

inline constexpr int DisplayOk = -1;
inline constexpr int DisplayCancel = 0;
inline constexpr int DisplayClose = -2;

using GuiRunner = std::function<int(QDialog& dialog)>;

// Installs `runner`; an empty function restores the default. Returns the
// runner that was installed before.
GuiRunner setGuiRunner(GuiRunner runner);
// Shows `dialog` through the installed runner.
int runDialog(QDialog& dialog);

// Installs a runner for the lifetime of the object.
class ScopedGuiRunner {
public:
    explicit ScopedGuiRunner(GuiRunner runner) : FPrevious(setGuiRunner(std::move(runner))) {}
    ~ScopedGuiRunner() { setGuiRunner(std::move(FPrevious)); }
    ScopedGuiRunner(const ScopedGuiRunner&) = delete;
    ScopedGuiRunner& operator=(const ScopedGuiRunner&) = delete;

private:
    GuiRunner FPrevious;
};

} // namespace scribane::word::dialogs
