#include "platform/word/package/file_exchange.h"

#include "platform/system/whole_file.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace scribane::word {

namespace {

std::atomic<bool> exchangeAllowed{true};

} // namespace

void setNameExchangeAllowed(bool allowed) { exchangeAllowed = allowed; }

Placement replaceExpectedFile(const QByteArray& from, const QByteArray& to, const std::function<bool(const struct stat&)>& expected)
{
    if (exchangeAllowed) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            platform::tellDiskStep(platform::DiskStep::Renamed, QFile::decodeName(to));
            struct stat out {};
            if (::lstat(from.constData(), &out) == 0 && expected(out)) {
                ::unlink(from.constData()); // the replaced file, under the new one's name now
                return Placement::Placed;
            }
            // Another program put its file there after the last look: it goes back.
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
            return Placement::Refused;
        }
        // Filesystems that cannot exchange say so; any other failure is one.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return Placement::Failed;
    }
    // The window between the caller's last look and this rename stays open.
    if (::rename(from.constData(), to.constData()) != 0)
        return Placement::Failed;
    platform::tellDiskStep(platform::DiskStep::Renamed, QFile::decodeName(to));
    return Placement::Placed;
}

} // namespace scribane::word
