#pragma once
// The program's own file and version.

#include <QString>

namespace scribane {

// The full path of the program file (the environment's program file).
QString GetModuleFileNameLong();

// The version of `fileName` as "major.minor.release.build" with its four
// numbers. Linux files carry no version resource: the program's own file has
// the version it was built with; any other existing file has none ("-2.4").
// A missing file logs "File "%s" not found" and gives "-2.1". Without
// `errorCodes` a failure gives an empty text and zeros, with it the code as
// the text and 255 in each number.
QString GetFileVersionText(const QString& fileName, int* major, int* minor, int* release, int* build,
                           bool errorCodes);

} // namespace scribane
