// The thread's last error and its text.

#include "platform/system/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace scribane::platform {
namespace {

TEST(LastError, CarriesTheTextOfTheFailureThatSetIt)
{
    const struct {
        int error;
        std::uint32_t code;
        const char* text;
    } table[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND, "No such file or directory"},
        {EACCES, ERROR_ACCESS_DENIED, "Permission denied"},
        // Same code, the failure's own text.
        {EROFS, ERROR_ACCESS_DENIED, "Read-only file system"},
        {0, ERROR_SUCCESS, ""},
    };
    for (const auto& row : table) {
        errno = row.error;
        // setLastErrorFromErrno maps errno to a code, stores it and returns it. The text comes
        // from the errno that set it, so EROFS and EACCES share a code but not a text.
        EXPECT_EQ(setLastErrorFromErrno(), row.code);
        EXPECT_EQ(lastError(), row.code);
        EXPECT_EQ(lastErrorText().toStdString(), row.text);
    }
    // Set directly, a code gets a text of its own: ERROR_PATH_NOT_FOUND reads as ENOENT's text,
    // and success reads as empty.
    setLastError(ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(lastErrorText().toStdString(), "No such file or directory");
    setLastError(ERROR_SUCCESS);
    EXPECT_EQ(lastErrorText().toStdString(), "");
}

} // namespace
} // namespace scribane::platform
