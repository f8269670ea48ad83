#pragma once
// Opening a web address or a local file with the desktop's program for it
// (the browser for help pages and web pages). Tests replace the opener so
// nothing is launched.

#include <QString>

#include <functional>

namespace scribane {

using ShellOpener = std::function<bool(const QString& address)>;

// Opens an address ("https://...") or an absolute file path; false when no
// program took it.
bool ShellOpen(const QString& address);
// Installs `opener` (empty: QDesktopServices) and returns the previous one.
ShellOpener SetShellOpener(ShellOpener opener);

} // namespace scribane
