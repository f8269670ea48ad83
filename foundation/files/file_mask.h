#pragma once
// File masks with their Windows meaning: "*" any run of characters, "?" one
// character, letters compared without regard to case, and "*.*" every file
// (names without a dot included).

#include <QString>

namespace scribane {

bool MatchesFileMask(const QString& fileName, const QString& mask);

} // namespace scribane
