#include "sharepoint/sharepoint_path.h"

#include <QFileInfo>
#include <QUrl>

namespace scribane {

namespace {

QString folderPart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : path.left(cut + 1);
}

} // namespace

bool IsSharePointPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return false;
    const QString folder = folderPart(path);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return false;
    const QUrl url(path, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace scribane
