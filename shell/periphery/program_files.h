#pragma once
// Text files of the program folder (tips, release notes, licence, product
// list): their names are found without regard to letter case, since the
// installed spellings differ from the names the program asks for, and their
// text is read by byte-order mark, else as UTF-8, else as Windows-1252.

#include <QString>

namespace scribane {

// The file of the program folder named `name` in any letter case: the exact
// spelling when it exists, else the first match in name order, else the
// program folder + `name` (which does not exist).
QString ProgramFolderFile(const QString& name);

// The text of a file by the rule above; raises EFOpenError or EReadError.
// Files larger than `maxSize` bytes raise EReadError.
QString ReadProgramText(const QString& fileName, qint64 maxSize = 16 * 1024 * 1024);

} // namespace scribane
