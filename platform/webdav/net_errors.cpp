/*
 * Keeps one failure reason per thread, tied to the error code it explains, and turns Windows codes
 * into their English texts and HTTP statuses into Windows codes. setNetFailureReason stores the
 * reason together with its code. netFailureReason gives the reason back only when asked about that
 * same nonzero code, so a later failure with another code never shows an old text. The two
 * thread_local values are the only state, and each thread has its own pair.
 */
#include "platform/webdav/net_errors.h"

namespace scribane::platform {

namespace {
// Stays NET_ERROR_SUCCESS whenever no reason is held, which netFailureReason reads as "nothing to
// give".
thread_local std::uint32_t reasonCode = NET_ERROR_SUCCESS;
thread_local QString reasonText;
} // namespace

QString netFailureReason(std::uint32_t code)
{
    // Both tests are needed: a reason held for 53 answers netFailureReason(53) but not
    // netFailureReason(1326), and asking about 0 always gives an empty text.
    return code != NET_ERROR_SUCCESS && code == reasonCode ? reasonText : QString();
}

void setNetFailureReason(std::uint32_t code, const QString& reason)
{
    // An empty reason clears the pair by storing 0 as the code, so after setNetFailureReason(53,
    // QString()) the call netFailureReason(53) is empty.
    reasonCode = reason.isEmpty() ? NET_ERROR_SUCCESS : code;
    reasonText = reason;
}

QString windowsErrorText(std::uint32_t code)
{
    switch (code) {
    case NET_ERROR_SUCCESS: return QStringLiteral("The operation completed successfully.");
    case NET_ERROR_FILE_NOT_FOUND: return QStringLiteral("The system cannot find the file specified.");
    case NET_ERROR_PATH_NOT_FOUND: return QStringLiteral("The system cannot find the path specified.");
    case NET_ERROR_ACCESS_DENIED: return QStringLiteral("Access is denied.");
    case NET_ERROR_NO_MORE_FILES: return QStringLiteral("There are no more files.");
    case NET_ERROR_BAD_NETPATH: return QStringLiteral("The network path was not found.");
    case NET_ERROR_UNEXP_NET_ERR: return QStringLiteral("An unexpected network error occurred.");
    case NET_ERROR_FILE_EXISTS: return QStringLiteral("The file exists.");
    case NET_ERROR_INVALID_PARAMETER: return QStringLiteral("The parameter is incorrect.");
    case NET_ERROR_INVALID_NAME:
        return QStringLiteral("The filename, directory name, or volume label syntax is incorrect.");
    case NET_ERROR_CHECKOUT_REQUIRED:
        return QStringLiteral("The file must be checked out before saving changes.");
    case NET_ERROR_MORE_DATA: return QStringLiteral("More data is available.");
    case NET_ERROR_NO_MORE_ITEMS: return QStringLiteral("No more data is available.");
    case NET_ERROR_DIRECTORY: return QStringLiteral("The directory name is invalid.");
    case NET_ERROR_SESSION_CREDENTIAL_CONFLICT:
        return QStringLiteral("Multiple connections to a server or shared resource by the same user, using more "
                              "than one user name, are not allowed. Disconnect all previous connections to the "
                              "server or shared resource and try again.");
    case NET_ERROR_NO_NETWORK: return QStringLiteral("The network is not present or not started.");
    case NET_ERROR_LOGON_FAILURE: return QStringLiteral("The user name or password is incorrect.");
    case NET_ERROR_NOT_CONNECTED: return QStringLiteral("The network connection does not exist.");
    // A code missing from the switch, such as 42, gives "Unknown error (42).".
    default: return QStringLiteral("Unknown error (%1).").arg(code);
    }
}

std::uint32_t errorFromHttpStatus(int status)
{
    // Every 2xx status counts as success, 201 for a created file as well as 207 for a multistatus.
    // A status of 0 falls through to the default and gives 59.
    if (status >= 200 && status < 300)
        return NET_ERROR_SUCCESS;
    switch (status) {
    case 401: return NET_ERROR_LOGON_FAILURE;
    case 403: return NET_ERROR_ACCESS_DENIED;
    // Both statuses mean the name is not there, so both give 2.
    case 404:
    case 410: return NET_ERROR_FILE_NOT_FOUND;
    case 409: return NET_ERROR_PATH_NOT_FOUND;
    case 412: return NET_ERROR_FILE_EXISTS;
    case 423: return NET_ERROR_CHECKOUT_REQUIRED;
    default: return NET_ERROR_UNEXP_NET_ERR;
    }
}

} // namespace scribane::platform
