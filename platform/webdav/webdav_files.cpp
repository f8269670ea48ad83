#include "platform/webdav/webdav_files.h"

#include "platform/system/last_error.h"
#include "platform/webdav/net_errors.h"

namespace scribane::platform {

struct RemoteSearchRec::Listing {};

bool remoteCopyFile(const QString&, const QString&, bool)
{
    setLastError(NET_ERROR_BAD_NETPATH);
    return false;
}

bool remoteMoveFile(const QString&, const QString&)
{
    setLastError(NET_ERROR_BAD_NETPATH);
    return false;
}

bool remoteDeleteFile(const QString&)
{
    setLastError(NET_ERROR_BAD_NETPATH);
    return false;
}

std::optional<FileTimes> remoteReadFileTimes(const QString&)
{
    setLastError(NET_ERROR_BAD_NETPATH);
    return std::nullopt;
}

bool remoteWriteFileTimes(const QString&, std::optional<FileTime>, std::optional<FileTime>, std::optional<FileTime>)
{
    setLastError(NET_ERROR_BAD_NETPATH);
    return false;
}

int remoteFindFirst(const QString&, int, const NameMatcher&, RemoteSearchRec&)
{
    setLastError(NET_ERROR_BAD_NETPATH);
    return static_cast<int>(NET_ERROR_BAD_NETPATH);
}

int remoteFindNext(RemoteSearchRec&)
{
    setLastError(NET_ERROR_NO_MORE_FILES);
    return static_cast<int>(NET_ERROR_NO_MORE_FILES);
}

void remoteFindClose(RemoteSearchRec& rec)
{
    rec.FindHandle.reset();
}

} // namespace scribane::platform
