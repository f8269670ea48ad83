/*
 * Names and secures a per-user folder in the temporary folder, keyed by the effective user id so
 * that users sharing the temporary folder get separate folders.
 */
#include "foundation/files/private_folder.h"

#include "foundation/files/environment.h"
#include "foundation/files/identity.h"
#include "foundation/files/paths.h"
#include "platform/rtl/exception.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane {

QString PrivateTempFolder()
{
    return environment()->tempFolder() + GetCompanyName().toLower() + QLatin1Char('-')
        + QString::number(::geteuid()) + PathDelim;
}

void EnsurePrivateFolder(const QString& folder)
{
    const QByteArray path = excludeTrailingPathDelimiter(folder).toLocal8Bit();
    const auto fail = [&](const QString& reason) {
        throw EInOutError(QStringLiteral("Cannot use private folder ") + folder + QStringLiteral(": ") + reason);
    };
    // An existing entry is accepted here and checked next; lstat does not follow links, so a
    // symbolic link under the name fails the folder test.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        fail(QStringLiteral("not a folder"));
    if (info.st_uid != ::geteuid())
        fail(QStringLiteral("owned by another user"));
    // The group and other bits are removed only when set, so a folder already at 0700 is not
    // touched.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace scribane
