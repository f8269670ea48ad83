#pragma once
// Windows in a run nobody can see. The program without a display has no one
// to show a window to: there a window the program would show is only marked
// as shown, and is never polished, laid out or painted. Its contents (texts,
// rows, counts) are kept as they are, so everything read from it (a job's
// summary, its report) stays the same. Elsewhere (a desktop, the tests) a
// window is shown as ever.

class QWidget;

namespace scribane {

// Set once at the start of a program that runs without a display.
void SetWindowsUnseen(bool unseen);
bool WindowsUnseen();

// Shows `window` (and raises it when `raise`), or marks it as shown.
void ShowWindow(QWidget* window, bool raise = false);
// Whether `window` is shown: visible, or marked as shown.
bool WindowShown(const QWidget* window);

} // namespace scribane
