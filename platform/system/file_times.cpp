/*
 * Converts between file-time values, Unix seconds and nanoseconds, and QDateTime, and reads and
 * writes a file's times through statx and utimensat, reporting each outcome through the last-error
 * value. isNetworkPath judges a path by the file system type that statfs reports for its nearest
 * existing folder.
 */
#include "platform/system/file_times.h"

#include "platform/system/last_error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace scribane::platform {

FileTime fileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds)
{
    // Precision below 100 ns is dropped: 1 s and 150 ns give FileTimeUnixEpoch + 10000001.
    return FileTimeUnixEpoch + seconds * 10000000LL + nanoseconds / 100;
}

void fileTimeToUnix(FileTime time, std::int64_t* seconds, std::int64_t* nanoseconds)
{
    const FileTime sinceUnix = time - FileTimeUnixEpoch;
    std::int64_t s = sinceUnix / 10000000LL;
    std::int64_t rest = sinceUnix % 10000000LL;
    // C++ division truncates toward zero, so times before 1970 are floored here: FileTimeUnixEpoch
    // - 1 gives s 0 and rest -1, corrected to s -1 and 999999900 ns.
    if (rest < 0) {
        rest += 10000000LL;
        --s;
    }
    *seconds = s;
    *nanoseconds = rest * 100;
}

FileTime fileTimeFromDateTime(const QDateTime& time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    // One millisecond is 10000 intervals; milliseconds since the epoch are UTC whatever the
    // QDateTime's zone.
    return FileTimeUnixEpoch + ms * 10000LL;
}

QDateTime dateTimeFromFileTime(FileTime time)
{
    // The division truncates toward zero, so a time before 1970 moves to the later millisecond.
    return QDateTime::fromMSecsSinceEpoch((time - FileTimeUnixEpoch) / 10000LL, Qt::UTC);
}

namespace {
FileTime fromStatx(const struct statx_timestamp& t)
{
    return fileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

timespec toTimespec(std::optional<FileTime> time)
{
    timespec result {};
    if (!time) {
        // UTIME_OMIT in tv_nsec tells utimensat to leave that time as it is; tv_sec is then
        // ignored.
        result.tv_nsec = UTIME_OMIT;
        return result;
    }
    std::int64_t seconds = 0, nanoseconds = 0;
    fileTimeToUnix(*time, &seconds, &nanoseconds);
    result.tv_sec = static_cast<time_t>(seconds);
    result.tv_nsec = static_cast<long>(nanoseconds);
    return result;
}
} // namespace

std::optional<FileTimes> readFileTimes(const QString& fileName)
{
    if (fileName.isEmpty()) {
        setLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    struct statx info {};
    const QByteArray path = QFile::encodeName(fileName);
    // Flags 0 follow links; the birth time is asked for, but stx_mask tells whether the file
    // system gave it.
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    if (S_ISDIR(info.stx_mode)) {
        setLastError(ERROR_INVALID_NAME);
        return std::nullopt;
    }
    FileTimes times;
    times.lastWrite = fromStatx(info.stx_mtime);
    times.lastAccess = fromStatx(info.stx_atime);
    times.creationKnown = (info.stx_mask & STATX_BTIME) != 0;
    times.creation = times.creationKnown ? fromStatx(info.stx_btime)
                                         : std::min(fromStatx(info.stx_ctime), times.lastWrite);
    setLastError(ERROR_SUCCESS);
    return times;
}

FileTimesWritten writeFileTimes(const QString& fileName, std::optional<FileTime> creation,
                                std::optional<FileTime> lastWrite,
                                std::optional<FileTime> lastAccess)
{
    FileTimesWritten result;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info {};
    // stat follows links, so a link to a regular file is judged by that file.
    if (fileName.isEmpty() || ::stat(path.constData(), &info) != 0) {
        if (fileName.isEmpty())
            setLastError(ERROR_FILE_NOT_FOUND);
        else
            setLastErrorFromErrno();
        return result;
    }
    // Opening a folder or a read-only file for writing fails; root could
    // write it anyway, so the mode bits decide.
    if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0) {
        setLastError(ERROR_ACCESS_DENIED);
        return result;
    }
    // utimensat takes the access time first, then the modification time.
    const timespec times[2] = {toTimespec(lastAccess), toTimespec(lastWrite)};
    if (::utimensat(AT_FDCWD, path.constData(), times, 0) != 0) {
        setLastErrorFromErrno();
        return result;
    }
    result.ok = true;
    // Set whenever a creation time was given, since it is never written.
    result.creationSkipped = creation.has_value();
    setLastError(ERROR_SUCCESS);
    return result;
}

bool isNetworkPath(const QString& fileName)
{
    // A name that starts with two slashes or two backslashes counts as a UNC name without asking
    // the system.
    if (fileName.startsWith(QStringLiteral("\\\\")) || fileName.startsWith(QStringLiteral("//")))
        return true;
    // The nearest existing folder decides (the file itself may not exist yet).
    QString probe = fileName;
    struct statfs info {};
    while (!probe.isEmpty()) {
        if (::statfs(QFile::encodeName(probe).constData(), &info) == 0)
            break;
        // Walking up: "a/b" tries "a", then "."; "/x/y" ends at "/", whose parent is itself.
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            return false;
        probe = parent;
    }
    // Only an empty fileName leaves the loop with an empty probe.
    if (probe.isEmpty())
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL: // NFS
    case 0x517BUL: // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x5346414FUL: // AFS
    case 0x73757245UL: // Coda
    case 0x564CUL: // NCP
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
        return true;
    default:
        return false;
    }
}

} // namespace scribane::platform
