#pragma once
// The window calls other code uses to drive a dialog it did not make: find a
// window by title, take its controls by id and group, type into them and
// click. They reach this process's pseudo windows and those of the Word
// hosts it is connected to (window_provider.h).

#include "platform/winui/window_provider.h"

#include <QString>

#include <cstdint>

namespace scribane::winui {

// A window handle: the provider and its window id; 0 is no window.
using HWND = std::uint64_t;

inline constexpr unsigned WM_SETTEXT = 0x000C;
inline constexpr unsigned WM_GETTEXTLENGTH = 0x000E;
inline constexpr unsigned EM_REPLACESEL = 0x00C2;
inline constexpr unsigned BM_CLICK = 0x00F5;

// The first window, this process's first, then each provider's in the order
// they were registered.
HWND FindWindow(const QString& className, const QString& title);
HWND GetDlgItem(HWND dialog, int controlId);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous);
std::int64_t SendMessage(HWND window, unsigned message, std::int64_t wParam = 0, const QString& text = QString());
bool SetFocus(HWND window);

} // namespace scribane::winui
