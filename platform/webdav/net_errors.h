#pragma once
// The Windows error codes of network and remote file operations, their
// English texts, and how HTTP answers map onto them.

#include <QString>

#include <cstdint>

namespace scribane::platform {

inline constexpr std::uint32_t NET_ERROR_SUCCESS = 0;
inline constexpr std::uint32_t NET_ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t NET_ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t NET_ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t NET_ERROR_NO_MORE_FILES = 18;
inline constexpr std::uint32_t NET_ERROR_BAD_NETPATH = 53;
inline constexpr std::uint32_t NET_ERROR_UNEXP_NET_ERR = 59;
inline constexpr std::uint32_t NET_ERROR_FILE_EXISTS = 80;
inline constexpr std::uint32_t NET_ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t NET_ERROR_INVALID_NAME = 123;
inline constexpr std::uint32_t NET_ERROR_CHECKOUT_REQUIRED = 221;
inline constexpr std::uint32_t NET_ERROR_MORE_DATA = 234;
inline constexpr std::uint32_t NET_ERROR_NO_MORE_ITEMS = 259;
inline constexpr std::uint32_t NET_ERROR_DIRECTORY = 267;
inline constexpr std::uint32_t NET_ERROR_SESSION_CREDENTIAL_CONFLICT = 1219;
inline constexpr std::uint32_t NET_ERROR_NO_NETWORK = 1222;
inline constexpr std::uint32_t NET_ERROR_LOGON_FAILURE = 1326;
inline constexpr std::uint32_t NET_ERROR_NOT_CONNECTED = 2250;

// The system's English text for a code ("The system cannot find the file
// specified."); a generic text for codes not in the table.
QString windowsErrorText(std::uint32_t code);

// Why the calling thread's last remote request failed with `code`, in words
// a user can act on, where the code alone misleads: a refused server
// certificate (53), a password held back over plain http (1326). Empty when
// the last request failed otherwise or gave another code; every request
// sets it anew.
QString netFailureReason(std::uint32_t code);
void setNetFailureReason(std::uint32_t code, const QString& reason);

// The code for an HTTP status of a request that reached the server: 404 →
// 2, 409 (missing parent) → 3, 401 → 1326, 403 → 5, 412 → 80, 423 → 221,
// other failures (3xx, which is never followed, 4xx, 5xx) → 59; 0 for 2xx.
std::uint32_t errorFromHttpStatus(int status);

} // namespace scribane::platform
