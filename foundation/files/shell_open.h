#pragma once
// Opening a document, a web address or a program the way the desktop would.
// ShellOpen tries the desktop first (its opener, xdg-open, hands the target
// to the program the desktop associates with the file or address; its exit
// status tells whether that worked), then the desktop's text editor with the
// target as its argument (never for a file that is not there), and as the
// last resort puts the target on the clipboard and raises. Both steps are
// replaceable, so tests launch nothing.
//
// A window never waits for the desktop's opener, which may run as long as
// the browser it started: ShellOpen returns once the opener runs, and when
// the opener later ends with a failure, the text editor and the clipboard
// follow then and the failure is shown as a failed command's is
// (RunGuarded).
//
// The text editor is the desktop's default application for "text/plain", as
// the XDG mime-application lists name it (mimeapps.list in the user's and the
// system's configuration and application folders), started from the Exec
// line of its desktop entry. Entries that need a terminal are not used: a
// terminal editor started without one would open nothing the user can see.

#include <QString>
#include <QStringList>

#include <functional>

namespace scribane {

// One step of ShellOpen: true when a program took the target.
using ShellOpener = std::function<bool(const QString& target)>;

// True when the desktop took `target` (an address such as "https://..." or
// an absolute path; in the main thread: its opener runs), false when the
// text editor opened it. When neither did, the target is put on the
// clipboard and an Exception is raised with "Shell command failed. It has
// been copied to the clipboard.\r\n" and the target.
bool ShellOpen(const QString& target);

// Installs the desktop step (empty: xdg-open on the environment's PATH),
// which answers at once, and returns the previous one.
ShellOpener SetShellOpener(ShellOpener opener);
// Installs the text-editor step (empty: the desktop's text editor) and
// returns the previous one.
ShellOpener SetTextEditorOpener(ShellOpener opener);

// The command line (program and arguments) that opens `target` in the
// desktop's default text editor; empty when none is configured.
QStringList DesktopTextEditorCommand(const QString& target);

} // namespace scribane
