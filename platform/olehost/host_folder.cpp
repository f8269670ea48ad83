/*
 * Finds the per-user host folder. hostFolder takes its base from SCRIBANE_RUNTIME_DIR, then
 * XDG_RUNTIME_DIR, then the system temp folder, and names a scribane-<uid> folder there. It
 * returns that folder only after ensurePrivateFolder has made or checked it.
 */
#include "platform/olehost/host_folder.h"

#include "platform/olehost/host_registry.h"
#include "platform/rtl/exception.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::olehost {

void ensurePrivateFolder(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    // An existing entry is accepted here; the checks below decide whether it will do.
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        throw EOSError(QStringLiteral("Cannot make the folder %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat status {};
    // lstat does not follow links, so a symbolic link at the path fails the folder test below.
    if (::lstat(local.constData(), &status) != 0)
        throw EOSError(QStringLiteral("Cannot read the folder %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(status.st_mode))
        throw EOSError(QStringLiteral("%1 is not a folder").arg(path));
    if (status.st_uid != ::getuid())
        throw EOSError(QStringLiteral("The folder %1 belongs to another user").arg(path));
    // Any group or other permission bit refuses the folder, e.g. mode 0750 or 0701.
    if ((status.st_mode & 077) != 0)
        throw EOSError(QStringLiteral("The folder %1 is open to other users").arg(path));
}

QString hostFolder()
{
    QString base = qEnvironmentVariable("SCRIBANE_RUNTIME_DIR");
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = QDir(base).filePath(QStringLiteral("scribane-%1").arg(::getuid()));
    ensurePrivateFolder(folder);
    return folder;
}

} // namespace scribane::olehost
