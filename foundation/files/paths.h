#pragma once
// File-name helpers. "/" separates folders; a folder path returned by the
// program ends with "/" unless it is empty, and file names are built by plain
// concatenation onto it.

#include <QString>

namespace scribane {

inline constexpr QChar PathDelim = QLatin1Char('/');

QString includeTrailingPathDelimiter(const QString& path);
QString excludeTrailingPathDelimiter(const QString& path);
// The folder part including the last "/" ("" when there is none).
QString extractFilePath(const QString& fileName);
// The folder part without the trailing "/" (but "/" for the root).
QString extractFileDir(const QString& fileName);
// The part after the last "/".
QString extractFileName(const QString& fileName);
// The extension with its dot (".docx"), "" when the name has none.
QString extractFileExt(const QString& fileName);
// The name with its extension replaced by `extension` (which carries its dot).
QString changeFileExt(const QString& fileName, const QString& extension);
// The file-name part without folder and extension.
QString extractFileBaseName(const QString& fileName);
// An absolute, normalised path ("." and ".." resolved, no link lookup).
QString expandFileName(const QString& fileName);
// Why the system would refuse `fileName` for its length: the whole path
// longer than the system's path limit, or one name in it longer than its
// name limit (both counted in the bytes of the file-system encoding). Empty
// when the length is within both.
QString pathLengthProblem(const QString& fileName);

} // namespace scribane
