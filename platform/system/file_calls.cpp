/*
 * Helpers that writers of whole files combine: making a hidden file with a random name beside a
 * target, recognising such names, checking that a target may be replaced, copying its owner and
 * mode, and holding a write lease. Calls return an errno value, or -1 with errno set.
 */
#include "platform/system/file_calls.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace scribane::platform {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray newNameBeside(const QString& target)
{
    const QFileInfo info(target);
    // The random part is a 64-bit number in lower-case hexadecimal without leading zeros: 0x1a2b
    // beside /d/a.txt gives "/d/.a.txt.1a2b.new".
    return QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".new";
}

bool isNameBeside(const QByteArray& fileName, const QByteArray& entry)
{
    const QByteArray prefix = '.' + fileName + '.';
    const QByteArray suffix = ".new";
    if (!entry.startsWith(prefix) || !entry.endsWith(suffix))
        return false;
    const QByteArrayView random = QByteArrayView(entry).sliced(prefix.size()).chopped(suffix.size());
    // A lone "0" passes, as that is how zero is printed; "00" or "0f" cannot come from
    // QByteArray::number.
    if (random.isEmpty() || random.size() > 16 || (random.size() > 1 && random.front() == '0'))
        return false;
    return std::all_of(random.begin(), random.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int openRetrying(const char* path, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int createBeside(const QString& target, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = newNameBeside(target);
        // O_EXCL makes a name that is already taken fail with EEXIST instead of opening that file,
        // and O_NOFOLLOW refuses a link under the name.
        const int fd = openRetrying(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        // Only a taken name is worth another random try; any other error ends the loop.
        if (errno != EEXIST)
            break;
    }
    // errno is kept across clear() so the caller sees the error of the open.
    const int error = errno;
    name.clear();
    errno = error;
    return -1;
}

int replaceable(const QByteArray& target, struct stat& status, bool& replacing)
{
    replacing = ::stat(target.constData(), &status) == 0;
    if (!replacing)
        return 0;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    // access checks write permission for the process's real user and group.
    return ::access(target.constData(), W_OK) == 0 ? 0 : errno;
}

int takeOwnerAndMode(int fd, const struct stat& like)
{
    struct stat own {};
    if (::fstat(fd, &own) != 0)
        return errno;
    if ((own.st_uid != like.st_uid || own.st_gid != like.st_gid) && ::fchown(fd, like.st_uid, like.st_gid) != 0) {
        // Not privileged: the file stays this user's.
    }
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file type.
    return ::fchmod(fd, like.st_mode & 07777) == 0 ? 0 : errno;
}

bool takeWriteLease(int fd)
{
    // The signal is set first; if that fails, no lease is asked for.
    return ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
}

void giveBackLease(int fd)
{
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
}

} // namespace scribane::platform
