#pragma once
// Remote files named by UNC names (unc_names.h), reached over WebDAV with
// the credentials of the connection that holds them (net_connections.h).
// Each function works like its Windows counterpart: false (or a non-zero
// code) on failure with the calling thread's last error (last_error.h) set
// to the Windows code (net_errors.h: 2 missing, 3 missing folder, 5 denied,
// 53 unreachable, 80 exists, 221 locked or checked out, 1326 log-on
// refused). A name that is no UNC name is a local file.

#include "platform/system/file_times.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace scribane::platform {

// Copies between a local file and a remote one (either way; one of the two
// names must be remote). Writes the target whole or not at all; `failIfExists`
// fails with 80 when the target exists. An upload carries the local file's
// last-write time to the remote file.
bool remoteCopyFile(const QString& from, const QString& to, bool failIfExists);
// Moves a local file onto a remote name (copy, then the local file deleted).
bool remoteMoveFile(const QString& from, const QString& to);
bool remoteDeleteFile(const QString& unc);

// The three times of a remote file: the Win32 time properties when the
// server keeps them, else getlastmodified and creationdate (last access
// then equals last write).
std::optional<FileTimes> remoteReadFileTimes(const QString& unc);
// Sets the given times as the Win32 time properties (PROPPATCH); absent
// times stay as they are.
bool remoteWriteFileTimes(const QString& unc, std::optional<FileTime> creation, std::optional<FileTime> lastWrite,
                          std::optional<FileTime> lastAccess);

// Attributes of a found entry.
inline constexpr int FILE_ATTR_READONLY = 0x01;
inline constexpr int FILE_ATTR_DIRECTORY = 0x10;
inline constexpr int FILE_ATTR_NORMAL = 0x80;

// One enumeration of a remote folder: the current entry, and the rest of the
// listing.
struct RemoteSearchRec {
    QString Name;
    qint64 Size = 0;
    FileTime Time = 0; // last write
    int Attr = 0;
    struct Listing;
    std::shared_ptr<Listing> FindHandle;
};

// Whether a name matches the mask part of a search ("*.DOC*").
using NameMatcher = std::function<bool(const QString& name, const QString& mask)>;

// Lists the folder of `uncMask` ("\\host\lib\*.docx") with PROPFIND depth 1
// and keeps the entries whose names `matches` the mask part: files always,
// folders when `attr` holds FILE_ATTR_DIRECTORY. Names holding "/", "\" or
// NUL and "." or ".." are dropped. Returns 0 with the first entry in `rec`,
// 2 when nothing matches, else the failure's code (also the last error).
int remoteFindFirst(const QString& uncMask, int attr, const NameMatcher& matches, RemoteSearchRec& rec);
// 0 with the next entry, 18 at the end.
int remoteFindNext(RemoteSearchRec& rec);
void remoteFindClose(RemoteSearchRec& rec);

} // namespace scribane::platform
