/*
 * Path helpers that work on the text around "/"; only expandFileName reads the current folder, and
 * pathLengthProblem reads the system's limits.
 */
#include "foundation/files/paths.h"

#include <QDir>
#include <QFile>

#include <climits>

namespace scribane {

QString includeTrailingPathDelimiter(const QString& path)
{
    if (path.endsWith(PathDelim))
        return path;
    return path + PathDelim;
}

QString excludeTrailingPathDelimiter(const QString& path)
{
    // A lone "/" is kept, so the root is never emptied.
    if (path.size() > 1 && path.endsWith(PathDelim))
        return path.left(path.size() - 1);
    return path;
}

QString extractFilePath(const QString& fileName)
{
    // lastIndexOf gives -1 when there is no "/", so left(0) gives ""; "a/b.txt" gives "a/".
    return fileName.left(fileName.lastIndexOf(PathDelim) + 1);
}

QString extractFileDir(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(PathDelim);
    if (slash < 0)
        return {};
    if (slash == 0)
        return QString(PathDelim);
    return fileName.left(slash);
}

QString extractFileName(const QString& fileName)
{
    return fileName.mid(fileName.lastIndexOf(PathDelim) + 1);
}

QString extractFileExt(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last "/" belongs to a folder, so "a.d/file" has no extension, while
    // ".bashrc" counts as all extension.
    if (dot < 0 || dot < fileName.lastIndexOf(PathDelim))
        return {};
    return fileName.mid(dot);
}

QString changeFileExt(const QString& fileName, const QString& extension)
{
    const QString ext = extractFileExt(fileName);
    return fileName.left(fileName.size() - ext.size()) + extension;
}

QString extractFileBaseName(const QString& fileName)
{
    const QString name = extractFileName(fileName);
    // Because a leading dot counts as an extension, ".bashrc" has an empty base name.
    return name.left(name.size() - extractFileExt(name).size());
}

QString expandFileName(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    return QDir::cleanPath(QDir::current().absoluteFilePath(fileName));
}

QString pathLengthProblem(const QString& fileName)
{
    // PATH_MAX counts the terminating zero.
    const qsizetype bytes = QFile::encodeName(fileName).size();
    // If PATH_MAX is 4096, a path of 4095 encoded bytes passes and one of 4096 is refused.
    if (bytes >= PATH_MAX)
        return QStringLiteral("the path is %1 bytes long, longer than the %2 the system allows").arg(bytes).arg(PATH_MAX - 1);
    // Each part between slashes is measured in encoded bytes, so 200 two-byte characters exceed a
    // NAME_MAX of 255.
    for (const QString& name : fileName.split(PathDelim)) {
        if (QFile::encodeName(name).size() > NAME_MAX)
            return QStringLiteral("the name \"%1\" in it is longer than the %2 bytes the system allows").arg(name).arg(NAME_MAX);
    }
    return {};
}

} // namespace scribane
