#pragma once
// The calling thread's last error as a Windows error code (2 file not found,
// 3 path not found, 5 access denied, 123 invalid name, ...): file operations
// set it when they fail and callers branch on it.

#include <QString>

#include <cstdint>

namespace scribane::platform {

inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_INVALID_NAME = 123;

std::uint32_t lastError();
void setLastError(std::uint32_t code);
// The system's text for the last error ("No such file or directory"); empty
// while it is ERROR_SUCCESS.
QString lastErrorText();
// The Windows code for an errno value (ERROR_ACCESS_DENIED for EACCES, ...).
std::uint32_t windowsErrorFromErrno(int error);
// Sets the last error from errno (keeping errno's own text) and returns it.
std::uint32_t setLastErrorFromErrno();

} // namespace scribane::platform
