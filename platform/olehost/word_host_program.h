#pragma once
// Makes "Word.Application" and "Word.Application.<n>" start a Word host
// process (the program `hostProgram`, a child of this process) and makes
// getActiveOleObject attach to the hosts the user started.

#include <QString>

namespace scribane::olehost {

void registerWordHostProgram(const QString& hostProgram);
// Takes the host program's registration back (the in-process Word, if
// registered, serves again); running hosts are not touched.
void unregisterWordHostProgram();
// The host program installed beside the running program.
QString installedWordHostProgram();

} // namespace scribane::olehost
