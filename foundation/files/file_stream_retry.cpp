/*
 * Opens a file through a raw descriptor so it can be locked before any truncation, then hands the
 * descriptor to a QFile. Each attempt opens and tries a non-blocking flock. It then either
 * truncates and returns the file, or closes and pauses. The lock belongs to the descriptor and
 * lasts until the returned QFile closes it.
 */
#include "foundation/files/file_stream_retry.h"

#include "platform/rtl/exception.h"

#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scribane {

namespace {

bool writes(QIODevice::OpenMode mode)
{
    return mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
}

[[noreturn]] void raiseFileError(const QString& fileName, QIODevice::OpenMode mode, const QString& reason)
{
    if (writes(mode))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
}

// The file is opened without truncating it: a file another process holds
// must not lose its content before the lock says it is free.
int openUntruncated(const QString& fileName, QIODevice::OpenMode mode)
{
    int flags = O_CLOEXEC;
    if (!writes(mode))
        flags |= O_RDONLY;
    else
        flags |= (mode.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) | O_CREAT;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    int fd;
    do
        fd = ::open(QFile::encodeName(fileName).constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool truncates(QIODevice::OpenMode mode)
{
    // Follows QFile's rule for truncation: WriteOnly truncates, ReadWrite truncates only with
    // Truncate, and Append never does.
    return writes(mode) && !mode.testFlag(QIODevice::Append)
        && (mode.testFlag(QIODevice::Truncate) || !mode.testFlag(QIODevice::ReadOnly));
}

// Locks the open file without waiting; false when another holder's lock
// conflicts.
bool tryLock(int fd, QIODevice::OpenMode mode)
{
    const int operation = (writes(mode) ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    // Only EWOULDBLOCK counts as a conflict; any other flock result lets the open go on.
    return result == 0 || errno != EWOULDBLOCK;
}

} // namespace

std::unique_ptr<QFile> OpenFileStreamRetry(const QString& fileName, QIODevice::OpenMode mode, int retries, int stepMs)
{
    return OpenFileStreamRetry(fileName, mode, retries, stepMs,
                               [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); });
}

std::unique_ptr<QFile> OpenFileStreamRetry(const QString& fileName, QIODevice::OpenMode mode, int retries, int stepMs,
                                           const std::function<void(int)>& sleep)
{
    for (int attempt = 0;; ++attempt) {
        const int fd = openUntruncated(fileName, mode);
        if (fd < 0)
            raiseFileError(fileName, mode, qt_error_string(errno));
        if (tryLock(fd, mode)) {
            if (truncates(mode) && ::ftruncate(fd, 0) != 0) {
                const int error = errno;
                ::close(fd);
                raiseFileError(fileName, mode, qt_error_string(error));
            }
            auto file = std::make_unique<QFile>(fileName);
            // Truncate is masked out because it was already done on the descriptor.
            // AutoCloseHandle makes the QFile own the descriptor and its lock.
            if (!file->open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                raiseFileError(fileName, mode, file->errorString());
            }
            return file;
        }
        ::close(fd);
        if (attempt >= retries)
            raiseFileError(fileName, mode, QStringLiteral("The file is locked by another process."));
        // Pauses grow linearly: with retries 3 and stepMs 50 it sleeps 50, 100 and 150 ms, and a
        // fourth conflict raises, so at most retries + 1 attempts are made.
        sleep(stepMs * (attempt + 1));
    }
}

} // namespace scribane
