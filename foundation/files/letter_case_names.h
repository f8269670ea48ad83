#pragma once
// Names compared with the letters a to z upper-cased on both sides (other
// letters as they are), the way a job meets the document it resumes after:
// a name typed in another case still names the same document.

#include <QString>

namespace scribane {

bool SameNameButForLetterCase(const QString& a, const QString& b);

// Whether a regular file has `path` as its name but for the letter case of
// a to z in any of its parts.
bool FileExistsButForLetterCase(const QString& path);

} // namespace scribane
