#pragma once
// Makes "Word.Application" and "Word.Application.<n>" start a Word host
// process (the program `hostProgram`, a child of this process) and makes
// getActiveOleObject attach to the hosts the user started.

#include <QString>

namespace scribane::olehost {

void registerWordHostProgram(const QString& hostProgram);
// The host program installed beside the running program.
QString installedWordHostProgram();

} // namespace scribane::olehost
