#include "platform/system/last_error.h"

#include <cerrno>

namespace scribane::platform {

namespace {
thread_local std::uint32_t threadLastError = ERROR_SUCCESS;
} // namespace

std::uint32_t lastError()
{
    return threadLastError;
}

void setLastError(std::uint32_t code)
{
    threadLastError = code;
}

std::uint32_t windowsErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
    case EINVAL:
        return ERROR_INVALID_NAME;
    case EBUSY:
        return 32; // sharing violation
    case ENOSPC:
        return 112; // disk full
    case EEXIST:
        return 80; // file exists
    default:
        return 31; // a device attached to the system is not functioning
    }
}

std::uint32_t setLastErrorFromErrno()
{
    const std::uint32_t code = windowsErrorFromErrno(errno);
    setLastError(code);
    return code;
}

} // namespace scribane::platform
