/*
 * Writes the comma-separated error logs. TLog builds a file with a byte-order mark and a header,
 * then appends one masked row per entry; it recreates the file if it vanished and stops for good
 * after any failure. TNullLog holds the shared entry path: a process-wide atomic threshold filters
 * rows, then a per-object mutex guards the virtual writeEntry. TLogManager hands out
 * reference-counted log objects keyed by path, so callers that go through it share one object, and
 * its lock, for each file.
 */
#include "foundation/logging/csv_log.h"

#include "foundation/files/environment.h"
#include "foundation/logging/call_stack.h"
#include "foundation/logging/logger.h"
#include "foundation/files/file_append.h"
#include "platform/system/whole_file.h"
#include "foundation/files/paths.h"
#include "foundation/files/private_folder.h"
#include "foundation/text/format.h"
#include "foundation/text/secret_text.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace scribane {

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool inPrivateFolder(const QString& path)
{
    return extractFilePath(path) == PrivateTempFolder();
}

} // namespace

QString CsvTimeStamp()
{
    return environment()->now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// ---------------------------------------------------------------- TNullLog

TNullLog::TNullLog(const QString& filename_)
    : filename(filename_)
{
}

TNullLog::~TNullLog() = default;

void TNullLog::writeEntry(TLevels, const QString&, const QString&, const Exception*) {}

int TNullLog::clear()
{
    return 0;
}

void TNullLog::logErrorToFile(TLevels level, const QString& m, const Exception* e)
{
    logStampedErrorToFile(level, CsvTimeStamp(), m, e);
}

namespace {

std::atomic<int> csvThreshold{lvNone};

} // namespace

void SetCsvLogThreshold(TLevels threshold)
{
    csvThreshold = threshold;
}

TLevels CsvLogThreshold()
{
    return static_cast<TLevels>(csvThreshold.load());
}

bool CsvLogWrites(TLevels level)
{
    const TLevels threshold = CsvLogThreshold();
    // This is tested first so that lvLogNothing suppresses even lvNone rows, which the second test
    // would otherwise pass.
    if (threshold == lvLogNothing)
        return false;
    return level == lvNone || level >= threshold;
}

TLevels CsvLogThresholdFor(TLogLevel level)
{
    switch (level) {
    case llNone: return lvLogNothing;
    case llError: return lvError;
    case llWarn: return lvWarning;
    case llInfo: return lvInfo;
    default: return lvNone;
    }
}

void TNullLog::logStampedErrorToFile(TLevels level, const QString& date, const QString& m, const Exception* e)
{
    if (!CsvLogWrites(level))
        return;
    std::lock_guard guard(cs);
    writeEntry(level, date, m, e);
}

// ---------------------------------------------------------------- TLog

TLog::TLog(const QString& log_filename, bool appendLog)
    : TNullLog(expandFileName(log_filename))
{
    // An empty expanded name stops logging at once, so writeEntry never touches a file.
    if (filename.isEmpty()) {
        loggingStopped = true;
        return;
    }
    // A missing file gets its header even when appending was asked for.
    if (!QFileInfo::exists(filename) || !appendLog)
        clear();
}

int TLog::clear()
{
    if (inPrivateFolder(filename))
        EnsurePrivateFolder(extractFilePath(filename));
    const QString date = CsvTimeStamp();
    const QString program = ProgramNameHook();
    QString header = CRLF + program + QStringLiteral(" Log File") + CRLF + CRLF
        + QStringLiteral("datetime,level,message") + CRLF
        + Format(QStringLiteral("%s,%s,Log file started"), {date, LevelToCsvText(lvInfo)}) + CRLF
        + Format(QStringLiteral("%s,%s,%s"), {date, LevelToCsvText(lvInfo), program}) + CRLF;
    // A new file replaces the old one only when complete (and never writes
    // through a link planted at its place).
    const QString reason = platform::writeWholeFile(filename, "\xEF\xBB\xBF" + header.toUtf8(), platform::NewFileMode::OwnerOnly);
    // When thrown from the constructor, this exception reaches createLog, which then returns null.
    if (!reason.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(filename, reason));
    return 0;
}

void TLog::writeEntry(TLevels level, const QString& date, const QString& m, const Exception* e)
{
    if (loggingStopped)
        return;
    try {
        // Both the message and the exception's message go through MaskedText before they reach the
        // file.
        QString row = Format(QStringLiteral("%s,%s,%s"), {date, LevelToCsvText(level), MaskedText(m)});
        if (e) {
            row += QLatin1Char(' ') + MaskedText(e->message()) + CRLF + CRLF + QStringLiteral("System stack trace:") +
                   CRLF + LoggedStackTrace(*e, GetGlobalLogLevel());
        }
        row += CRLF;
        // A file deleted while the log is in use is started again with its header before the row
        // is appended.
        if (!QFileInfo::exists(filename))
            clear();
        AppendOptions options;
        options.noFollow = inPrivateFolder(filename);
        options.privateFile = true;
        options.exclusiveLock = true;
        appendToFile(filename, row.toUtf8(), options);
    } catch (...) {
        // Any failure, including an EFCreateError from clear, stops this log permanently, and no
        // error reaches the caller.
        loggingStopped = true;
    }
}

// ---------------------------------------------------------------- TLogManager

TLogManager::~TLogManager()
{
    for (TNullLog* log : logList)
        delete log;
}

TNullLog* TLogManager::createLog(const QString& filename, bool appendLog)
{
    QString path;
    if (!filename.isEmpty()) {
        // A name starting with the path delimiter is taken as it stands; any other is passed
        // through extractFileName and placed in the default log's folder.
        if (filename.startsWith(PathDelim))
            path = expandFileName(filename);
        else
            path = extractFilePath(DefaultLogger()->LogFileName()) + extractFileName(filename);
    }
    std::lock_guard guard(lock);
    for (TNullLog* log : logList) {
        // Case is ignored, so names differing only in case share one object; an empty path matches
        // the null log's empty name, so all empty names share that one.
        if (log->fileName().compare(path, Qt::CaseInsensitive) == 0) {
            ++log->refCount;
            // Clearing here empties the file for every current user of the shared object.
            if (!appendLog)
                log->clear();
            return log;
        }
    }
    try {
        TNullLog* log = path.isEmpty() ? new TNullLog() : new TLog(path, appendLog);
        logList.push_back(log);
        return log;
    } catch (...) {
        return nullptr;
    }
}

void TLogManager::releaseLog(TNullLog* log)
{
    std::lock_guard guard(lock);
    auto it = std::find(logList.begin(), logList.end(), log);
    if (it == logList.end())
        return;
    if (--log->refCount <= 0) {
        logList.erase(it);
        delete log;
    }
}

TLogManager& LogManager()
{
    // Destroyed at process exit, which deletes every log still in the list.
    static TLogManager manager;
    return manager;
}

} // namespace scribane
