/*
 * Opens, appends to and closes a file in one call through POSIX calls, with options for refusing
 * links, the file mode, repeated opening and an advisory lock. FileHandle closes the descriptor on
 * every exit path unless close() has already taken it. touchFile only makes sure the file exists.
 */
#include "foundation/files/file_append.h"

#include "platform/rtl/exception.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scribane {

namespace {

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

int openFlags(int access, const AppendOptions& options)
{
    int flags = access | O_CREAT | O_CLOEXEC;
    if (options.noFollow)
        flags |= O_NOFOLLOW;
    return flags;
}

mode_t fileMode(const AppendOptions& options)
{
    // The umask can still narrow these modes, and they only apply when the call creates the file.
    return options.privateFile ? 0600 : 0644;
}

class FileHandle {
public:
    explicit FileHandle(int fd) : FFd(fd) {}
    ~FileHandle()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return FFd; }
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};

} // namespace

void appendToFile(const QString& path, const QByteArray& bytes, const AppendOptions& options)
{
    const QByteArray name = path.toLocal8Bit();
    int fd = -1;
    int error = 0;
    // At least one attempt is made even when attempts is 0 or negative, and the error kept is the
    // last open failure's.
    for (int attempt = 0; attempt < std::max(1, options.attempts); ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.retryDelayMs));
        fd = ::open(name.constData(), openFlags(O_WRONLY | O_APPEND, options), fileMode(options));
        if (fd >= 0)
            break;
        error = errno;
    }
    if (fd < 0)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemErrorText(error)));
    FileHandle file(fd);
    if (options.exclusiveLock)
        ::flock(fd, LOCK_EX);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so the loop advances by what was written and tries
    // again after a signal interrupt.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError(QStringLiteral("Cannot write to file \"%1\". %2").arg(path, systemErrorText(errno)));
        }
        data += written;
        left -= written;
    }
    // A failing close is reported as a write error, since close can report a write that failed
    // late.
    if (!file.close())
        throw EWriteError(QStringLiteral("Cannot write to file \"%1\". %2").arg(path, systemErrorText(errno)));
}

void touchFile(const QString& path, const AppendOptions& options)
{
    const int fd = ::open(path.toLocal8Bit().constData(), openFlags(O_RDWR, options), fileMode(options));
    if (fd < 0)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemErrorText(errno)));
    ::close(fd);
}

} // namespace scribane
