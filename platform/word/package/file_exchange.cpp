#include "platform/word/package/file_exchange.h"

#include "platform/system/own_temporary_files.h"
#include "platform/system/whole_file.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scribane::word {

namespace {

std::atomic<bool> exchangeAllowed{true};

// The file at `to`, marked as ours and locked (unless another holds it, as
// the document's session does), when it is the file `expected` accepts: once
// exchanged it stands under the new file's name until it is removed, and a
// process that dies in between leaves a file known for ours there. -1 when it
// cannot be marked.
int markReplaced(const QByteArray& to, const std::function<bool(const struct stat&)>& expected)
{
    const int fd = ::open(to.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !expected(status) || !platform::markFile(fd)) {
        ::close(fd);
        return -1;
    }
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return fd;
}

// The file marked by markReplaced stays where it is: the mark goes.
void unmarkReplaced(int fd)
{
    if (fd < 0)
        return;
    const int error = errno;
    platform::unmarkFile(fd);
    ::close(fd);
    errno = error;
}

} // namespace

void setNameExchangeAllowed(bool allowed) { exchangeAllowed = allowed; }

Placement replaceExpectedFile(const QByteArray& from, const QByteArray& to, const std::function<bool(const struct stat&)>& expected)
{
    if (exchangeAllowed) {
        const int replaced = markReplaced(to, expected);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            platform::tellDiskStep(platform::DiskStep::Renamed, QFile::decodeName(to));
            struct stat out {};
            if (::lstat(from.constData(), &out) == 0 && expected(out)) {
                ::unlink(from.constData()); // the replaced file, under the new one's name now
                // Other names of the replaced file (hard links) keep it: not as ours.
                unmarkReplaced(replaced);
                return Placement::Placed;
            }
            // Another program put its file there after the last look: it goes back.
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
            unmarkReplaced(replaced);
            return Placement::Refused;
        }
        unmarkReplaced(replaced);
        // Filesystems that cannot exchange say so; any other failure is one.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return Placement::Failed;
    }
    // The window between the caller's last look and this rename stays open.
    if (::rename(from.constData(), to.constData()) != 0)
        return Placement::Failed;
    platform::tellDiskStep(platform::DiskStep::Renamed, QFile::decodeName(to));
    return Placement::Placed;
}

} // namespace scribane::word
