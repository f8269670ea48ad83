#include "platform/system/own_temporary_files.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace scribane::platform {

namespace {

constexpr char kMarkName[] = "user.scribane.temporary";
constexpr char kMarkValue[] = "1";

std::atomic<bool> unnamedAllowed{true};

int flockRetrying(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

void setUnnamedFilesAllowed(bool allowed) { unnamedAllowed = allowed; }

bool unnamedFilesAllowed() { return unnamedAllowed; }

int openUnnamedFile(const QString& folder, mode_t mode)
{
    if (!unnamedAllowed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (flockRetrying(fd, LOCK_EX) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool linkUnnamedFile(int fd, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    // Without /proc.
    return ::linkat(fd, "", AT_FDCWD, native.constData(), AT_EMPTY_PATH) == 0;
}

int createMarkedFile(const QString& path, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return -1;
    // A cleaner in another process may have found the file before the lock
    // was taken; it removes only what it holds locked and marked, and the
    // mark comes after the lock, so a file still linked once both are there
    // is ours.
    struct stat status {};
    if (flockRetrying(fd, LOCK_EX) != 0 || ::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(native.constData());
        errno = error;
        return -1;
    }
    if (status.st_nlink == 0) {
        ::close(fd);
        errno = EEXIST; // removed meanwhile: the caller tries another name
        return -1;
    }
    // Where the filesystem keeps no extended attributes the file stays
    // unmarked, and a leftover of it is never taken for ours.
    ::fsetxattr(fd, kMarkName, kMarkValue, sizeof kMarkValue - 1, 0);
    return fd;
}

bool isMarkedFile(int fd)
{
    char value[sizeof kMarkValue] = {};
    const ssize_t size = ::fgetxattr(fd, kMarkName, value, sizeof value);
    return size == static_cast<ssize_t>(sizeof kMarkValue - 1) && std::memcmp(value, kMarkValue, sizeof kMarkValue - 1) == 0;
}

void unmarkFile(int fd) { ::fremovexattr(fd, kMarkName); }

bool isMarkAttribute(const char* attribute) { return std::strcmp(attribute, kMarkName) == 0; }

bool removeStaleMarkedFiles(const QString& folder, const std::function<bool(const char* name)>& matches)
{
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return false;
    const int folderFd = ::dirfd(listing);
    std::vector<std::string> candidates;
    while (const dirent* item = ::readdir(listing))
        if (matches(item->d_name))
            candidates.emplace_back(item->d_name);
    bool held = false;
    for (const std::string& name : candidates) {
        const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        struct stat named {};
        // Only a plain file of one link that carries the mark is ours; a file
        // without it is someone else's and is left alone for good.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 || !isMarkedFile(fd)) {
            ::close(fd);
            continue;
        }
        // It goes when no live process holds its lock, and only while it is
        // still the file under the name.
        if (flockRetrying(fd, LOCK_EX | LOCK_NB) != 0) {
            held = true;
        } else if (::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == status.st_dev &&
                   named.st_ino == status.st_ino) {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
    return held;
}

} // namespace scribane::platform
