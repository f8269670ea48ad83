#include "platform/system/last_error.h"

#include <cerrno>
#include <cstring>

namespace scribane::platform {

namespace {
thread_local std::uint32_t threadLastError = ERROR_SUCCESS;
// The errno value whose text describes the last error.
thread_local int threadLastErrno = 0;

// An errno value with the meaning of a Windows code, for its text.
int errnoForCode(std::uint32_t code)
{
    switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_INVALID_NAME: return EINVAL;
    case 32: return EBUSY;
    case 112: return ENOSPC;
    case 80: return EEXIST;
    default: return EIO;
    }
}
} // namespace

std::uint32_t lastError()
{
    return threadLastError;
}

void setLastError(std::uint32_t code)
{
    threadLastError = code;
    threadLastErrno = errnoForCode(code);
}

QString lastErrorText()
{
    if (threadLastError == ERROR_SUCCESS)
        return {};
    return QString::fromLocal8Bit(std::strerror(threadLastErrno));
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
    const int error = errno;
    const std::uint32_t code = windowsErrorFromErrno(error);
    setLastError(code);
    if (code != ERROR_SUCCESS)
        threadLastErrno = error;
    return code;
}

} // namespace scribane::platform
