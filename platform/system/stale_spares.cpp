#include "platform/system/stale_spares.h"

#include "platform/system/file_calls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::platform {

namespace {

bool isOwnRegularFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `name` in `folder` when it is still the file `seen` and no one has
// it open; 0 when it was removed or left alone, otherwise the error of the
// removal.
int removeUnused(int folder, const char* name, const struct stat& seen)
{
    // Non-blocking: a writer that holds a lease on it for a moment has it in
    // use, and is not waited for.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat opened {};
    int error = 0;
    if (::fstat(fd, &opened) == 0 && sameFile(opened, seen) && isOwnRegularFile(opened) && takeWriteLease(fd)) {
        // The lease pins the file, not its name: a writer may have traded
        // the name for its target's since it was opened. While the lease is
        // held, the writer whose spare the name is must open the file under
        // it before it trades it again, and waits for the lease: the name
        // found under the lease stays until it is removed.
        struct stat named {};
        if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, opened) &&
            ::unlinkat(folder, name, 0) != 0 && errno != ENOENT)
            error = errno;
        giveBackLease(fd);
    }
    ::close(fd);
    return error;
}

} // namespace

QList<SpareNotRemoved> removeStaleSpares(const QString& target, const QByteArray& keep)
{
    const QFileInfo info(target);
    const QByteArray folderName = QFile::encodeName(info.absolutePath());
    const QByteArray fileName = QFile::encodeName(info.fileName());
    QList<SpareNotRemoved> notRemoved;
    const int opened = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const listing = opened < 0 ? nullptr : ::fdopendir(opened);
    if (!listing) {
        if (opened >= 0)
            ::close(opened);
        return notRemoved;
    }
    // The names are looked at in the folder listed, whatever its path
    // names meanwhile.
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!isNameBeside(fileName, name) || folderName + '/' + name == keep)
            continue;
        struct stat status {};
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnRegularFile(status))
            continue;
        if (const int error = removeUnused(folderFd, entry->d_name, status); error != 0)
            notRemoved.append({QFile::decodeName(folderName + '/' + name), systemText(error)});
    }
    ::closedir(listing);
    return notRemoved;
}

} // namespace scribane::platform
