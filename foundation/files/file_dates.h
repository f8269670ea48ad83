#pragma once
// A file's three dates (creation, last write, last access) as file times,
// read before a document is changed and given back afterwards; and the
// folder helpers that go with them. Failures are reported by the result and
// the thread's last error (GetLastError), never raised.

#include "platform/system/file_times.h"
#include "platform/system/last_error.h"

#include <QString>

#include <optional>

namespace scribane {

using TFileTime = platform::FileTime;

// The times of an ordinary file. False (the out arguments untouched) for a
// missing file, a hidden one (its name starts with ".") and a folder (last
// error 123).
bool GetFileDate(const QString& fileName, TFileTime* creationTime, TFileTime* lastWriteTime,
                 TFileTime* lastAccessTime);
bool GetFileTimes(const QString& fileName, TFileTime* creationTime, TFileTime* lastWriteTime,
                  TFileTime* lastAccessTime);

// Sets the given times; an absent one stays as it is. False when the file
// is missing, a folder or read-only by its mode bits (last error 5). Linux
// keeps a file's creation time itself: a given creation time is skipped and
// a debug entry says so.
bool SetFileDate(const QString& fileName, std::optional<TFileTime> creationTime,
                 std::optional<TFileTime> lastWriteTime, std::optional<TFileTime> lastAccessTime);
bool SetFileTimes(const QString& fileName, std::optional<TFileTime> creationTime,
                  std::optional<TFileTime> lastWriteTime, std::optional<TFileTime> lastAccessTime);

// The calling thread's last error (a Windows error code).
inline std::uint32_t GetLastError()
{
    return platform::lastError();
}

// True when the path lies on a network file system or is a UNC name.
bool IsNetworkDrive(const QString& path);

// Creates `folder` with its missing parents. False, with the error
// "cannot force directories for %s" logged, when that fails.
bool ForceFolder(const QString& folder);

// The system's temporary folder, ending with "/".
QString GetTempFolder();

} // namespace scribane
