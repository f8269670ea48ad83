#pragma once
// Where pseudo windows live. The process-local table holds the windows this
// process shows; each connection to a Word host adds a provider for the
// windows that host shows. A provider answers with its own window ids (0 is
// no window); winui.h turns them into handles that name the provider too.

#include <QString>

#include <cstdint>
#include <memory>

namespace scribane::winui {

using LocalWindowId = std::uint32_t;

class WindowProvider {
public:
    virtual ~WindowProvider() = default;

    // A top-level window whose title is `title` exactly (and whose class is
    // `className`, unless that is empty); 0 when there is none.
    virtual LocalWindowId findWindow(const QString& className, const QString& title) = 0;
    // The control of `dialog` with the id `controlId`; 0 when there is none.
    virtual LocalWindowId dlgItem(LocalWindowId dialog, int controlId) = 0;
    // The next (or previous) control of the group `control` belongs to, going
    // round; 0 when either is unknown.
    virtual LocalWindowId nextDlgGroupItem(LocalWindowId dialog, LocalWindowId control, bool previous) = 0;
    // Runs a message on a window; `text` carries the text of the messages
    // that take one (EM_REPLACESEL, WM_SETTEXT). The answer is the message's.
    virtual std::int64_t sendMessage(LocalWindowId window, unsigned message, std::int64_t wParam,
                                     const QString& text) = 0;
    virtual bool setFocus(LocalWindowId window) = 0;
};

// The windows this process shows.
std::shared_ptr<WindowProvider> localWindows();

// Adds the windows another process shows; a provider whose process is gone
// answers 0 and false. Returns a token for unregisterWindowProvider.
int registerWindowProvider(std::shared_ptr<WindowProvider> provider);
void unregisterWindowProvider(int token);

} // namespace scribane::winui
