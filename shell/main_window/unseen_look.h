#pragma once
// The look of a run nobody sees. Without a display no window is ever drawn,
// yet a style loads the standard pictures of menus, tool bars and boxes (the
// tool bar's buttons, a menu bar's overflow arrow, the help panel's signs)
// from image files as the controls are made. There the style gives no
// standard picture: every control is made as ever (texts, sizes, states),
// only without one.

class QApplication;

namespace scribane {

// Gives `application` the look of a run nobody sees: a style of the kind it
// has, without standard pictures. Called before any window is made.
void UseUnseenLook(QApplication& application);

} // namespace scribane
