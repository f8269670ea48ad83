#pragma once
// F1 anywhere in the program opens the help page of what the user is
// looking at: the nearest widget, from the focus up to its window, that
// carries a "HelpContext" property (a page of the main window, the status
// window, a question box); a page control answers with its current page.
// With no such widget F1 opens the help contents.

class QObject;
class QWidget;

namespace scribane {

// The help context of `widget` as F1 finds it; 0 when there is none.
int HelpContextFor(const QWidget* widget);

// Opens the help page for `widget` (the contents when it has no context).
void ShowHelpFor(const QWidget* widget);

// Installs the F1 key on the application (once; later calls do nothing).
void InstallHelpKey();

} // namespace scribane
