/*
 * Shows windows or, while windows are unseen, only marks them with a dynamic property that
 * WindowShown reads. Code asking whether a window is shown gets the same answer either way.
 */
#include "foundation/windows/unseen_windows.h"

#include <QVariant>
#include <QWidget>

#include <atomic>

namespace scribane {

namespace {

std::atomic<bool> unseenWindows{false};

constexpr const char* ShownUnseen = "scribaneShownUnseen";

} // namespace

void SetWindowsUnseen(bool unseen)
{
    unseenWindows = unseen;
}

bool WindowsUnseen()
{
    return unseenWindows;
}

void ShowWindow(QWidget* window, bool raise)
{
    if (WindowsUnseen()) {
        window->setProperty(ShownUnseen, true);
        return;
    }
    window->show();
    if (raise)
        window->raise();
}

bool WindowShown(const QWidget* window)
{
    return window->isVisible() || (WindowsUnseen() && window->property(ShownUnseen).toBool());
}

} // namespace scribane
