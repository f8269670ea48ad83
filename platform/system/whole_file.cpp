/*
 * Writes a file whole by building it in a new file beside its target and renaming it over the
 * target only after the data is synced. WholeFile moves through open, then write (or the caller's
 * own writes on handle), then commit; cancel runs before each open and at destruction, so a
 * half-made file never stays. A failure is kept in FFailed and FError, so later calls fail with
 * the first reason. One listener, shared by every thread behind a mutex, is told each disk step.
 */
#include "platform/system/whole_file.h"

#include "platform/system/file_calls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::platform {

namespace {

std::mutex listenerLock;
DiskStepListener diskStepListener;

void tell(DiskStep step, const QString& path)
{
    // The listener is copied under the lock and called outside it, so a listener that installs
    // another one does not wait on the lock it already holds.
    DiskStepListener listener;
    {
        const std::lock_guard guard(listenerLock);
        if (!diskStepListener)
            return;
        listener = diskStepListener;
    }
    listener(step, path);
}

// Syncs the folder `folder`; 0 or the error.
int syncFolder(const QString& folder)
{
    // Syncing a folder's descriptor is what puts a rename within that folder on the disk.
    const int folderFd = openRetrying(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folderFd < 0)
        return errno;
    const int error = ::fsync(folderFd) == 0 ? 0 : errno;
    ::close(folderFd);
    if (error == 0)
        tell(DiskStep::FolderSynced, folder);
    return error;
}

} // namespace

QString followLinks(const QString& fileName)
{
    QFileInfo info(fileName);
    // This allows at most 127 hops, so a loop of links ends; when they run out, the name itself is
    // returned, made absolute.
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.absoluteFilePath() : QFileInfo(fileName).absoluteFilePath();
}

WholeFile::WholeFile(QString fileName, NewFileMode mode)
    : FFileName(std::move(fileName)), FMode(mode)
{
}

WholeFile::~WholeFile()
{
    cancel();
}

bool WholeFile::setFailure(const QString& reason)
{
    FFailed = true;
    FError = reason;
    return false;
}

bool WholeFile::setSystemFailure(int error)
{
    return setFailure(systemText(error));
}

bool WholeFile::open()
{
    cancel();
    FFailed = false;
    FError.clear();
    if (FFileName.isEmpty())
        return setSystemFailure(ENOENT);
    FTarget = followLinks(FFileName);
    const QByteArray target = QFile::encodeName(FTarget);
    const QByteArray folder = QFile::encodeName(QFileInfo(FTarget).absolutePath());

    struct stat status {};
    if (const int error = replaceable(target, status, FReplacing); error != 0)
        return setSystemFailure(error);
    // A replaced target's file starts at 0600; takeOwnerAndMode then gives it the old file's mode,
    // so it is never wider than 0600 before that.
    const mode_t mode = FReplacing || FMode == NewFileMode::OwnerOnly ? 0600 : 0666;

    // Unnamed where the file system allows: nothing is left behind if the
    // program ends before the rename.
    FFd = openRetrying(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (FFd < 0) {
        // These errors mean the folder cannot hold unnamed files, and the code falls back to a
        // named one; ENOENT counts only while the folder exists, so a missing folder fails.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return setSystemFailure(errno);
        if (errno == ENOENT && !QFileInfo(QFile::decodeName(folder)).isDir())
            return setSystemFailure(ENOENT);
        FFd = createBeside(FTarget, mode, FTempName);
        if (FFd < 0)
            return setSystemFailure(errno);
    }
    if (FReplacing) {
        if (const int error = takeOwnerAndMode(FFd, status); error != 0) {
            cancel();
            return setSystemFailure(error);
        }
    }
    return true;
}

bool WholeFile::write(const char* data, qsizetype size)
{
    // Before open, or after a cancel that followed a failure, the earlier reason is kept rather
    // than replaced by EBADF.
    if (FFd < 0)
        return setFailure(FFailed ? FError : systemText(EBADF));
    if (FFailed)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(FFd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return setSystemFailure(errno);
        }
        if (written == 0)
            return setSystemFailure(EIO);
        data += written;
        size -= written;
    }
    return true;
}

void WholeFile::fail(const QString& reason)
{
    setFailure(reason);
}

bool WholeFile::commit()
{
    if (FFd < 0)
        return setFailure(FFailed ? FError : systemText(EBADF));
    // A failure reported through fail() or write ends here: the new file is dropped and the first
    // reason stays.
    if (FFailed) {
        const QString reason = FError;
        cancel();
        return setFailure(reason);
    }
    const auto failWith = [this](int error) {
        cancel();
        return setSystemFailure(error);
    };
    if (::fsync(FFd) != 0)
        return failWith(errno);
    tell(DiskStep::FileSynced, FTarget);
    const QByteArray target = QFile::encodeName(FTarget);
    if (FTempName.isEmpty()) {
        // The unnamed file gets a name beside the target, then the target's.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(FFd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = newNameBeside(FTarget);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                FTempName = name;
                break;
            }
            if (errno != EEXIST)
                return failWith(errno);
        }
        if (FTempName.isEmpty())
            return failWith(EEXIST);
    }
    const int fd = FFd;
    // FFd is cleared before the close, so the cancel that a failure runs does not close the
    // descriptor a second time.
    FFd = -1;
    // EINTR from close still leaves the descriptor closed, so it is not taken as a failure.
    if (::close(fd) != 0 && errno != EINTR)
        return failWith(errno);
    if (::rename(FTempName.constData(), target.constData()) != 0)
        return failWith(errno);
    // The temporary name now names the target, so it is cleared to keep cancel from unlinking it.
    FTempName.clear();
    tell(DiskStep::Renamed, FTarget);
    // The rename is done by now, so the folder sync's result does not change what commit returns.
    syncFolder(QFileInfo(FTarget).absolutePath());
    return true;
}

void WholeFile::cancel()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTempName.isEmpty()) {
        ::unlink(FTempName.constData());
        FTempName.clear();
    }
}

QString writeWholeFile(const QString& fileName, const QByteArray& bytes, NewFileMode mode)
{
    WholeFile file(fileName, mode);
    // The calls stop at the first failure, and errorString gives that step's reason.
    if (file.open() && file.write(bytes) && file.commit())
        return QString();
    return file.errorString();
}

QString syncFolderOf(const QString& fileName)
{
    if (fileName.isEmpty())
        return systemText(ENOENT);
    const int error = syncFolder(QFileInfo(followLinks(fileName)).absolutePath());
    return error == 0 ? QString() : systemText(error);
}

void tellDiskStep(DiskStep step, const QString& path)
{
    tell(step, path);
}

DiskStepListener setDiskStepListener(DiskStepListener listener)
{
    const std::lock_guard guard(listenerLock);
    // The swap installs the new listener and hands back the old one in a single step under the
    // lock.
    std::swap(listener, diskStepListener);
    return listener;
}

} // namespace scribane::platform
