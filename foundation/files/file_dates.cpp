/*
 * File-time and folder helpers that report through a boolean result and the platform's last error
 * instead of raising; ForceFolder's rethrow is the exception. The "Date" names simply forward to
 * the "Times" versions, which wrap the platform file-time calls, and messages go to the message
 * log.
 */
#include "foundation/files/file_dates.h"

#include "foundation/files/environment.h"
#include "foundation/files/paths.h"
#include "foundation/logging/message_log.h"
#include "foundation/text/format.h"

#include <QDir>

namespace scribane {

bool GetFileDate(const QString& fileName, TFileTime* creationTime, TFileTime* lastWriteTime,
                 TFileTime* lastAccessTime)
{
    return GetFileTimes(fileName, creationTime, lastWriteTime, lastAccessTime);
}

bool GetFileTimes(const QString& fileName, TFileTime* creationTime, TFileTime* lastWriteTime,
                  TFileTime* lastAccessTime)
{
    const auto times = platform::readFileTimes(fileName);
    if (!times)
        return false;
    // A hidden file is no match for the directory search.
    if (extractFileName(fileName).startsWith(QLatin1Char('.'))) {
        platform::setLastError(platform::ERROR_FILE_NOT_FOUND);
        return false;
    }
    // Null out pointers are skipped, so a caller asks only for the times it needs.
    if (creationTime)
        *creationTime = times->creation;
    if (lastWriteTime)
        *lastWriteTime = times->lastWrite;
    if (lastAccessTime)
        *lastAccessTime = times->lastAccess;
    return true;
}

bool SetFileDate(const QString& fileName, std::optional<TFileTime> creationTime,
                 std::optional<TFileTime> lastWriteTime, std::optional<TFileTime> lastAccessTime)
{
    return SetFileTimes(fileName, creationTime, lastWriteTime, lastAccessTime);
}

bool SetFileTimes(const QString& fileName, std::optional<TFileTime> creationTime,
                  std::optional<TFileTime> lastWriteTime, std::optional<TFileTime> lastAccessTime)
{
    const auto written = platform::writeFileTimes(fileName, creationTime, lastWriteTime, lastAccessTime);
    // Only a successful write logs the skipped creation time; a failed one just returns false.
    if (written.ok && written.creationSkipped) {
        writeMessageLog(MessageLogLevel::Debug,
                        Format(QStringLiteral("The creation time of %s was not set: Linux keeps it itself"), {fileName}));
    }
    return written.ok;
}

bool IsNetworkDrive(const QString& path)
{
    return platform::isNetworkPath(path);
}

bool ForceFolder(const QString& folder)
{
    const QString path = excludeTrailingPathDelimiter(folder);
    try {
        // mkpath also succeeds when the folder already exists; an empty path falls through to the
        // logged false result.
        if (!path.isEmpty() && QDir().mkpath(path))
            return true;
    } catch (const std::exception&) {
        const auto inner = Exception::current();
        writeMessageLog(MessageLogLevel::Error, Format(QStringLiteral("cannot force directories for %s"), {folder}),
                        inner.get());
        // A thrown exception is logged and rethrown as "Unable to create directory" with the
        // original kept as the inner exception.
        Exception raised(QStringLiteral("Unable to create directory ") + folder);
        raised.withCurrentAsInner();
        throw raised;
    }
    writeMessageLog(MessageLogLevel::Error, Format(QStringLiteral("cannot force directories for %s"), {folder}));
    return false;
}

QString GetTempFolder()
{
    return includeTrailingPathDelimiter(environment()->tempFolder());
}

} // namespace scribane
