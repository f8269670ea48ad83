#include "platform/system/rewritten_file.h"

#include "platform/system/file_calls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace scribane::platform {

namespace {

QByteArray folderOf(const QByteArray& path)
{
    return path.left(path.lastIndexOf('/'));
}

// Writes all of `bytes` at the start of `fd` and cuts what was after them;
// 0 or the error.
int writeWhole(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    off_t offset = 0;
    while (left > 0) {
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(left), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        data += written;
        left -= written;
        offset += written;
    }
    if (::ftruncate(fd, offset) != 0)
        return errno;
    return 0;
}

// Whether no one but `fd` has its file open. The spare was the target until
// the last write, and a reader that opened it then may still be reading it:
// it must not see it written over. False too where the file system keeps no
// leases, or the file is another user's.
bool openHereAlone(int fd)
{
    if (!takeWriteLease(fd))
        return false;
    giveBackLease(fd);
    return true;
}

} // namespace

RewrittenFile::RewrittenFile(NewFileMode mode)
    : FMode(mode)
{
}

RewrittenFile::~RewrittenFile()
{
    removeSpare();
}

QString RewrittenFile::spareName() const
{
    return QFile::decodeName(FSpare);
}

QList<SpareNotRemoved> RewrittenFile::takeStaleSparesNotRemoved()
{
    return std::exchange(FNotRemoved, {});
}

QString RewrittenFile::removeSpare()
{
    if (FSpare.isEmpty())
        return QString();
    const QByteArray spare = std::exchange(FSpare, QByteArray());
    if (::unlink(spare.constData()) == 0 || errno == ENOENT)
        return QString();
    return systemText(errno);
}

int RewrittenFile::openSpare(const QByteArray& target, bool reuse)
{
    if (!FSpare.isEmpty() && reuse) {
        // Only this writer renames its spare, so the file under that name is
        // the one it put there; it is rewritten where it is a plain file this
        // process may write and no one reads, and made anew otherwise (the
        // target's file from before, which an exchange put there, may be
        // another user's, or still open in a reader of the target).
        const int fd = openRetrying(FSpare.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0);
        struct stat status {};
        if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 && openHereAlone(fd))
            return fd;
        if (fd >= 0)
            ::close(fd);
    }
    // A new spare: the one there was is of no more use.
    removeSpare();
    return createBeside(QFile::decodeName(target), FMode == NewFileMode::OwnerOnly ? 0600 : 0666, FSpare);
}

QString RewrittenFile::write(const QString& fileName, const QByteArray& bytes)
{
    if (fileName.isEmpty())
        return systemText(ENOENT);
    const QString targetName = followLinks(fileName);
    const QByteArray target = QFile::encodeName(targetName);
    // The spare lives beside its target: the exchange is within one folder.
    if (!FSpare.isEmpty() && folderOf(FSpare) != folderOf(target))
        removeSpare();
    if (!FCleared.contains(target)) {
        FCleared.insert(target);
        FNotRemoved += removeStaleSpares(targetName, FSpare);
    }

    struct stat status {};
    bool replacing = false;
    if (const int error = replaceable(target, status, replacing); error != 0)
        return systemText(error);

    // A new target is made from a new spare, which has the mode a new file
    // gets; one replaced is written over in the spare the last write left.
    int fd = openSpare(target, replacing);
    if (fd < 0)
        return systemText(errno);
    // A write that fails leaves nothing beside the target: the spare, which
    // may hold part of the content, goes.
    const auto fail = [this, &fd](int error) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        removeSpare();
        return systemText(error);
    };
    if (replacing) {
        if (const int error = takeOwnerAndMode(fd, status); error != 0)
            return fail(error);
    }
    if (const int error = writeWhole(fd, bytes); error != 0)
        return fail(error);
    // The data and the size are what the target's name needs to find once it
    // points here.
    if (::fdatasync(fd) != 0)
        return fail(errno);
    tellDiskStep(DiskStep::FileSynced, targetName);
    // The spare stays open until it has the target's name: a writer that
    // starts meanwhile finds it in use and leaves it alone. Its data and
    // size are on the disk, so closing it has nothing left to fail on.
    const auto closeSpare = [&fd] { ::close(std::exchange(fd, -1)); };

    if (replacing && FExchanges) {
        if (::renameat2(AT_FDCWD, FSpare.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
            closeSpare();
            tellDiskStep(DiskStep::Renamed, targetName);
            return QString();
        }
        // File systems that cannot exchange say so; a target gone meanwhile
        // is made by the rename; any other failure is one.
        if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            FExchanges = false;
        else if (errno != ENOENT)
            return fail(errno);
    }
    if (::rename(FSpare.constData(), target.constData()) != 0)
        return fail(errno);
    closeSpare();
    FSpare.clear(); // it is the target now
    tellDiskStep(DiskStep::Renamed, targetName);
    return QString();
}

} // namespace scribane::platform
