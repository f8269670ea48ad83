#pragma once
// A file's three time stamps as the system's file-time values: 64-bit counts
// of 100-nanosecond intervals since 1 January 1601 (UTC). Read with statx
// (the birth time where the file system keeps one), written with utimensat.
// Linux cannot set a file's creation time: writing leaves it as it is and
// says so.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

struct timespec;

namespace scribane::platform {

using FileTime = std::int64_t;

// 100-ns intervals between 1601-01-01 and 1970-01-01.
inline constexpr FileTime FileTimeUnixEpoch = 116444736000000000LL;

FileTime fileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
void fileTimeToUnix(FileTime time, std::int64_t* seconds, std::int64_t* nanoseconds);
FileTime fileTimeFromDateTime(const QDateTime& time);
QDateTime dateTimeFromFileTime(FileTime time);

struct FileTimes {
    FileTime creation = 0;
    FileTime lastWrite = 0;
    FileTime lastAccess = 0;
    // False when the file system keeps no birth time: `creation` then holds
    // the earlier of the change and the modification time.
    bool creationKnown = false;
};

// The times of `fileName` (links followed). Fails (null, last error set) when
// the file is missing; a folder is no file (last error 123).
std::optional<FileTimes> readFileTimes(const QString& fileName);

struct FileTimesWritten {
    bool ok = false;
    // A creation time was given and could not be set (Linux keeps it itself).
    bool creationSkipped = false;
};

// Sets the given times of `fileName`; an absent time stays as it is. Fails
// (last error set) for a missing file (2), a folder (5) and a file that is
// read-only by its mode bits (5), whoever runs the program.
FileTimesWritten writeFileTimes(const QString& fileName, std::optional<FileTime> creation,
                                std::optional<FileTime> lastWrite,
                                std::optional<FileTime> lastAccess);

// True when `fileName` lies on a network file system (NFS, SMB/CIFS, AFS,
// Coda, 9P, Ceph, NCP) or is a UNC name ("\\host\share\...").
bool isNetworkPath(const QString& fileName);

} // namespace scribane::platform
