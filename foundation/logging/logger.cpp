/*
 * Keeps a process-wide registry of file loggers and turns each log request into one time-stamped,
 * level-tagged line appended to its file. GetLogger starts the registry on first use: it makes the
 * critical log, then the default log, and swaps them so that index 0 is the default. After that it
 * finds a logger by normalised path and program, or creates one. Every log overload ends in
 * log(text, level, e, depth), which filters by the thread's override or the global level, masks
 * secrets and builds the line, then archives an oversized file and appends the line under the
 * logger's file lock. A failed write goes to the critical log through writeCriticalRecord, and to
 * standard error when that fails too; per-thread overrides live in each logger and a thread_local
 * holder clears them from every logger when the thread ends.
 */
#include "foundation/logging/logger.h"

#include "foundation/files/environment.h"
#include "foundation/files/file_append.h"
#include "foundation/files/identity.h"
#include "foundation/files/paths.h"
#include "foundation/files/private_folder.h"
#include "foundation/logging/call_stack.h"
#include "foundation/text/secret_text.h"
#include "foundation/threads/thread_id.h"
#include "platform/ole/ole_errors.h"
#include "platform/system/last_error.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane {

namespace {

// Used for every line end and for the separators inside a record, so log files keep CR LF endings.
const QString CRLF = QStringLiteral("\r\n");

// Indexed by the TLogLevel value, so the order must match the enum; LogLevelToStr and
// StrToLogLevel both read it.
constexpr std::array<const char*, LogLevelCount> levelNames = {
    "None", "Error", "Warn", "Info", "Debug", "FullDebug", "Disabled", "All",
};

// The process-wide threshold, atomic so that log() can read it on every call without a lock;
// ResetForTesting puts it back to llInfo.
std::atomic<TLogLevel> globalLogLevel{llInfo};
// The default log once the registry has started; read without the lock.
std::atomic<TLogger*> defaultLog{nullptr};
// Serialises critical-error records. A lock of its own (taken while a
// logger's file lock is held, never while waiting for another lock) so that
// it cannot deadlock with the registry walks.
std::mutex criticalRecordLock;

// The default target of DefaultLogNameHook; start() names the default log file after it.
QString defaultLogName()
{
    return GetCompanyName();
}

// Log file names are lower-case; the folder keeps its case, since Linux
// folders differ by case.
QString normalizedLogPath(const QString& path)
{
    // Only the name part is lowered, so "App.LOG" becomes "app.log" while the folder keeps its
    // letters as given.
    return extractFilePath(path) + extractFileName(path).toLower();
}

QString runningProgramLongName()
{
    // Stored as each logger's FLogID; GetLogger reuses a logger only when this value matches.
    return ShortToLongName(environment()->programFilePath());
}

// The date in the short form day/month/year, then the time to the
// millisecond with ":" between all fields.
QString timeStamp()
{
    // "hh" is the 24-hour hour in Qt's format, and "zzz" is three-digit milliseconds.
    return environment()->now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz"));
}

// Trims blanks and control characters at both ends.
QString trimControl(const QString& text)
{
    // Any code unit at or below 0x20 counts, so space, CR, LF and tab are all stripped; for
    // example "\r\n abc \n" gives "abc".
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(start, end - start);
}

QString exceptionText(const Exception& e)
{
    // Starts with a space so it can follow the message directly. OLE errors add their source,
    // their code in decimal and as four hex digits, and the help file; inner exceptions follow
    // recursively, each after "Inner Exception:".
    QString text = QLatin1Char(' ') + e.className() + QLatin1Char(' ') + e.message();
    if (const auto* ole = dynamic_cast<const ole::EOleException*>(&e)) {
        text += Format(QStringLiteral("\r\n  %s - %d (%.4x) - %s"),
                       {ole->source(), ole->errorCode(), ole->errorCode(), ole->helpFile()});
    }
    if (const auto inner = e.inner())
        text += CRLF + QStringLiteral("Inner Exception: ") + exceptionText(*inner);
    return text;
}

// The stacks of an exception and its inner exceptions, outermost first. The
// stack taken where each exception was made is what the run-time gives as
// its own stack trace.
QString stackText(const Exception& e, TLogLevel threshold)
{
    QString text;
    // Follows the inner() chain. Each trim strips both ends, so the first pass begins at "System
    // stack trace:", and each later pass is joined to the text before it by a single CRLF.
    for (const Exception* current = &e; current; current = current->inner().get()) {
        text = trimControl(text + QStringLiteral("\r\n\n\n"));
        text = trimControl(text + CRLF + QStringLiteral("System stack trace:") + CRLF +
                           LoggedStackTrace(*current, threshold));
    }
    return text;
}

void writeToStandardError(const QString& text)
{
    // Converted to UTF-8 with a newline and flushed at once, so the text is out even if the
    // process ends right after.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Removes a thread's overrides from every logger when the thread ends.
struct ThreadOverrideHolder {
    // Set by setThreadOverride, so only threads that set an override walk the registry when they
    // end.
    bool active = false;
    ~ThreadOverrideHolder();
};
// thread_local, so its destructor runs once per thread, at that thread's exit.
thread_local ThreadOverrideHolder threadOverrideHolder;

} // namespace

// The process-wide registry. Never destroyed, so that threads ending during
// process exit can still clear their overrides.
struct LoggerRegistry {
    // Guards every field below. It is recursive, so code already running under it on the same
    // thread may take it again.
    std::recursive_mutex lock;
    // Once started, index 0 is the default log and index 1 the critical log (start swaps them);
    // GetLogger(int) exposes this order.
    std::vector<std::unique_ptr<TLogger>> loggers;
    // Loggers forgotten by ResetForTesting, kept alive for stale pointers.
    std::vector<std::unique_ptr<TLogger>> retired;
    bool started = false;
    TLogger* critical = nullptr;
    QString defaultDirectory;

    static LoggerRegistry& instance()
    {
        static LoggerRegistry* registry = new LoggerRegistry;
        return *registry;
    }

    TLogger* create(const QString& logFile, int maxSize)
    {
        // TLogger's constructor is private, with this registry as a friend, so it is called with
        // new here. If it throws, nothing is pushed.
        loggers.push_back(std::unique_ptr<TLogger>(new TLogger(logFile, maxSize)));
        return loggers.back().get();
    }

    void retireAll()
    {
        // Cleared first, so GetLogger's lock-free path stops handing out the old default. Moving
        // loggers to retired keeps old pointers valid.
        defaultLog.store(nullptr);
        critical = nullptr;
        for (auto& logger : loggers)
            retired.push_back(std::move(logger));
        loggers.clear();
        started = false;
    }

    // Creates the registry with the critical and the default log.
    void start()
    {
        try {
            // started is set before any logger exists, so a GetLogger reached again on this thread
            // during creation does not start the registry twice.
            defaultDirectory = includeTrailingPathDelimiter(GetDataFileFolder() + QStringLiteral("logs"));
            started = true;
            // Made while critical is still null, so the critical log keeps its own creation
            // failures in its failure list; loggers made later report to it.
            critical = create(normalizedLogPath(GetCriticalLogFileName()), DefaultLogMaxSize);
            critical->log(QStringLiteral("ProjectAppDir = ") + GetDataFileFolder(), llInfo);
            // The result is not checked here; CreateInstance tries to create the folder again for
            // the default log.
            QDir().mkpath(defaultDirectory);
            TLogger* defaultLogger = create(normalizedLogPath(defaultDirectory + DefaultLogNameHook() + QStringLiteral(".log")),
                                            DefaultLogMaxSize);
            // Puts the default log at index 0 and the critical log at index 1, which GetLogger("")
            // and GetLogger(int) rely on.
            std::swap(loggers[0], loggers[1]);
            // Published only once the default log exists and sits at index 0, because GetLogger's
            // unlocked path returns it directly.
            defaultLog.store(defaultLogger);
#if defined(__x86_64__)
            const QString architecture = QStringLiteral("x64");
#else
            const QString architecture = QStringLiteral("arm64");
#endif
#ifdef NDEBUG
            const QString build = QStringLiteral("RELEASE");
#else
            const QString build = QStringLiteral("DEBUG");
#endif
            defaultLogger->logInfo(
                QStringLiteral("This is just an information message that the Logging system is up and running "
                               "(module: %s %s %s)."),
                {runningProgramLongName(), architecture, build});
            defaultLogger->logInfo(QStringLiteral("Current log level is: %s"), {LogLevelToStr(GetGlobalLogLevel())});
            defaultLogger->logInfo(QStringLiteral("MadExcept in CommonUtils package is: %s"), {QStringLiteral("enabled")});
        } catch (...) {
            // Retires any logger already made and clears started, so the next GetLogger starts
            // from scratch; the exception still reaches the caller.
            retireAll();
            throw;
        }
    }

    void clearThreadEverywhere(std::uint32_t threadId)
    {
        // Reached from thread exit; the registry is never destroyed, so this also works during
        // process shutdown.
        std::lock_guard guard(lock);
        for (auto& logger : loggers)
            logger->clearThreadOverride(threadId);
    }
};

namespace {
ThreadOverrideHolder::~ThreadOverrideHolder()
{
    if (active)
        LoggerRegistry::instance().clearThreadEverywhere(currentThreadId());
}
} // namespace

// ---------------------------------------------------------------- TLogger

TLogger::TLogger()
{
    // Exists only to refuse: loggers come from GetLogger.
    throw Exception(QStringLiteral("Must use singleton: getLogger(logFile:string; ALogMaxSize:integer)."));
}

// FLogID records the running program; GetLogger and SetThreadLogLevel match loggers on it.
TLogger::TLogger(const QString& logFile, int ALogMaxSize)
    : FLogID(runningProgramLongName())
    , FLogMaxSize(ALogMaxSize)
{
    CreateInstance(logFile);
}

TLogger::~TLogger() = default;

void TLogger::CreateInstance(const QString& logFile)
{
    // The exception is cloned because the caught object ends with its catch block, while failures
    // are logged later.
    struct Failure {
        QString text;
        std::shared_ptr<const Exception> error;
    };
    std::vector<Failure> failures;
    // Read under the registry lock, since create is called only from GetLogger and start; it is
    // null while the critical log itself is being made.
    TLogger* critical = LoggerRegistry::instance().critical;
    // Compared on normalised paths ignoring case; the critical log never reports its own problems
    // to itself.
    FIsCriticalLog = normalizedLogPath(logFile).compare(normalizedLogPath(GetCriticalLogFileName()),
                                                        Qt::CaseInsensitive) == 0;
    try {
        QString folder = excludeTrailingPathDelimiter(extractFilePath(logFile));
        // A relative folder is expanded to a full path before it is compared with the private
        // temporary folder.
        if (!folder.isEmpty() && !folder.startsWith(PathDelim))
            folder = expandFileName(folder);
        // Files in the private folder get EnsurePrivateFolder here and no-follow appends in
        // writeToFile.
        FInPrivateFolder = includeTrailingPathDelimiter(folder) == PrivateTempFolder();
        try {
            if (FInPrivateFolder) {
                EnsurePrivateFolder(folder);
            } else if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
                failures.push_back(
                    {QStringLiteral("Cannot create log path: ") + folder + CRLF + currentCallStack(), nullptr});
            }
        } catch (const Exception& e) {
            // Only the critical log, or a logger made before it, keeps the failure. Any other
            // logger reports it to the critical log, leaves failures empty and so keeps the
            // requested file name.
            if (FIsCriticalLog || !critical)
                failures.push_back(
                    {QStringLiteral("Cannot create log path: ") + folder + QStringLiteral(" with message: ") + e.message(),
                     e.clone()});
            else
                critical->log(QStringLiteral("  Cannot create log path: ") + folder, llError, &e);
        }
        {
            // The file lock keeps the touch from running into a write from another thread.
            std::lock_guard guard(cs);
            try {
                touchFile(logFile, {FInPrivateFolder, true});
            } catch (const Exception& e) {
                if (FIsCriticalLog || !critical)
                    failures.push_back({QStringLiteral("Error initializing log file: ") + logFile + QStringLiteral(" (")
                                            + e.message() + QLatin1Char(')'),
                                        e.clone()});
                else
                    critical->log(QStringLiteral("  Error initializing log file: ") + logFile, llError, &e);
            }
        }
        if (failures.empty()) {
            FLogFile = logFile;
            return;
        }
        // Fallback target: for "app.log" this is "<private temp folder>Criticalapp.log", and every
        // later write of this logger goes there.
        FLogFile = PrivateTempFolder() + QStringLiteral("Critical") + extractFileName(logFile);
        FInPrivateFolder = true;
        // Written through the normal log() at llError, so the usual level filter applies.
        for (const Failure& failure : failures)
            log(failure.text, llError, failure.error.get());
    } catch (const Exception& e) {
        // A logger that throws here is never registered; GetLogger's caller receives the
        // exception.
        if (!FIsCriticalLog && critical)
            critical->log(QStringLiteral("  error creating log file"), llError, &e);
        throw;
    }
}

QString TLogger::LogFileName() const
{
    return FLogFile;
}

TLogger* TLogger::GetLogger(const QString& logFile, int ALogMaxSize)
{
    // Lock-free path once the registry has started; the first call falls through and starts it.
    if (logFile.isEmpty()) {
        if (TLogger* logger = defaultLog.load())
            return logger;
    }
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    if (!registry.started)
        registry.start();
    if (logFile.isEmpty())
        return registry.loggers[0].get();

    QString name = logFile;
    // A folder part under 3 characters counts as no folder, so for example "app.log" becomes
    // defaultDirectory + "app.log".
    if (extractFilePath(name).size() < 3)
        name = registry.defaultDirectory + name;
    name = normalizedLogPath(name);
    const QString program = runningProgramLongName();
    // Linear search needing both the same program and the same path, ignoring case. A match keeps
    // its own size limit, whatever ALogMaxSize this call passes.
    for (const auto& logger : registry.loggers) {
        if (logger->FLogID == program && logger->FLogFile.compare(name, Qt::CaseInsensitive) == 0)
            return logger.get();
    }
    return registry.create(name, ALogMaxSize);
}

TLogger* TLogger::GetLogger(int ALoggerIndex)
{
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    // Raised under the lock; the guard releases it as the exception leaves.
    if (ALoggerIndex < 0 || ALoggerIndex >= int(registry.loggers.size()))
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {ALoggerIndex}));
    return registry.loggers[size_t(ALoggerIndex)].get();
}

int TLogger::GetLoggerCount()
{
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    return int(registry.loggers.size());
}

void TLogger::setDefaultDirectory(const QString& dir)
{
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    // An empty dir means the program's folder. Only loggers created afterwards use the new folder;
    // existing ones keep their files.
    registry.defaultDirectory = includeTrailingPathDelimiter(
        dir.isEmpty() ? extractFilePath(ShortToLongName(environment()->programFilePath())) : dir);
}

QString TLogger::GetLogDir()
{
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    return registry.defaultDirectory;
}

void TLogger::ResetForTesting()
{
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    registry.retireAll();
    // Cleared here; the next start() sets it again from the data folder.
    registry.defaultDirectory.clear();
    globalLogLevel.store(llInfo);
}

// ------------------------------------------------------ per-thread levels

TLogLevel TLogger::GetThreadLogLevel(TLogLevel ADefault) const
{
    const std::uint32_t thread = currentThreadId();
    // tsll is not recursive, so no caller may hold it while calling this; setThreadOverride
    // releases it before it logs.
    std::lock_guard guard(tsll);
    for (const TThreadSpecificLogLevel& entry : FThreadSpecificLogLevels) {
        // setThreadOverride keeps at most one entry per thread, so the first match is the only
        // one.
        if (entry.ThreadID == thread)
            return entry.LogLevel;
    }
    return ADefault;
}

int TLogger::ThreadOverrideCount() const
{
    std::lock_guard guard(tsll);
    return int(FThreadSpecificLogLevels.size());
}

void TLogger::setThreadOverride(TLogLevel level, bool logChange)
{
    const std::uint32_t thread = currentThreadId();
    // When the thread had no override, the global level is reported as the "from" level.
    TLogLevel previous = GetGlobalLogLevel();
    {
        std::lock_guard guard(tsll);
        auto it = std::find_if(FThreadSpecificLogLevels.begin(), FThreadSpecificLogLevels.end(),
                               [&](const TThreadSpecificLogLevel& entry) { return entry.ThreadID == thread; });
        if (it == FThreadSpecificLogLevels.end()) {
            FThreadSpecificLogLevels.push_back({thread, level});
        } else {
            previous = it->LogLevel;
            it->LogLevel = level;
        }
    }
    // Arms the holder, so that this thread's exit clears its entries from every logger.
    threadOverrideHolder.active = true;
    // Logged after tsll is released, since log() takes tsll again in GetThreadLogLevel. llNone is
    // never above a threshold, so the message is always written.
    if (logChange) {
        log(QStringLiteral("Changed Thread specific log level for %d from %s to %s"),
            {thread, LogLevelToStr(previous), LogLevelToStr(level)}, llNone);
    }
}

void TLogger::clearThreadOverride(std::uint32_t threadId)
{
    std::lock_guard guard(tsll);
    // Removes every entry for the thread; a thread without one is left as it was.
    std::erase_if(FThreadSpecificLogLevels,
                  [&](const TThreadSpecificLogLevel& entry) { return entry.ThreadID == threadId; });
}

void TLogger::SetThreadLogLevel(TLogLevel ALogLevel, bool ALogChange)
{
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    const QString program = runningProgramLongName();
    for (auto& logger : registry.loggers) {
        // Only loggers made by this program change. SetAllThreadsLogLevel below skips that check,
        // but it too sets only the calling thread's entry.
        if (logger->FLogID == program)
            logger->setThreadOverride(ALogLevel, ALogChange);
    }
}

void TLogger::SetAllThreadsLogLevel(TLogLevel ALogLevel, bool ALogChange)
{
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    for (auto& logger : registry.loggers)
        logger->setThreadOverride(ALogLevel, ALogChange);
}

void TLogger::ClearThreadLogLevel()
{
    LoggerRegistry& registry = LoggerRegistry::instance();
    std::lock_guard guard(registry.lock);
    const std::uint32_t thread = currentThreadId();
    for (auto& logger : registry.loggers) {
        // Logged before the clear, at llNone, so each logger gets one line whatever its level.
        logger->log(QStringLiteral("Cleared local thread log levels."), llNone);
        logger->clearThreadOverride(thread);
    }
}

QString TLogger::getCallingPlace(std::uint8_t depth, bool includeMethod)
{
    return callingPlace(depth, includeMethod);
}

// ---------------------------------------------------------------- writing

TLogger::CycleResult TLogger::CycleIfTooBig()
{
    // cs is recursive because log() already holds it when it calls this.
    std::lock_guard guard(cs);
    const QByteArray name = FLogFile.toLocal8Bit();
    long long size = 0;
    struct stat info {};
    // A missing file (ENOENT) counts as size 0 and is left alone; any other stat failure gives -1
    // and the result Failed.
    if (::stat(name.constData(), &info) == 0)
        size = info.st_size;
    else if (errno != ENOENT)
        size = -1;
    // With the default limit of 1048576, a size of 1048575 does nothing and a size of 1048576
    // archives the file.
    if (size >= 0 && size < FLogMaxSize)
        return CycleResult::Nothing;
    if (size < 0)
        return CycleResult::Failed;
    // Replaces the extension: "app.log" becomes "app Archived <yyyy-MM-dd hh-mm-ss>.log", with
    // hyphens because ":" is kept out of the name.
    const QString archive = changeFileExt(
        FLogFile, QStringLiteral(" Archived ") + environment()->now().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"))
                      + QStringLiteral(".log"));
    const QByteArray archiveName = archive.toLocal8Bit();
    // RENAME_NOREPLACE fails rather than overwrite an archive from the same second; the result is
    // then Failed, and writing goes on into the oversized file.
    if (::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, archiveName.constData(), RENAME_NOREPLACE) == 0)
        return CycleResult::Archived;
    // EINVAL or ENOSYS means the flag is unsupported there. link also refuses an existing target,
    // so an archive is still never overwritten; unlink's result is not checked.
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: link, then unlink.
        if (::link(name.constData(), archiveName.constData()) == 0) {
            ::unlink(name.constData());
            return CycleResult::Archived;
        }
    }
    return CycleResult::Failed;
}

void TLogger::writeToFile(const QByteArray& bytes)
{
    // Checks the private folder again before each write, in case it was removed since creation.
    if (FInPrivateFolder)
        EnsurePrivateFolder(extractFilePath(FLogFile));
    AppendOptions options;
    options.noFollow = FInPrivateFolder;
    // Log lines name documents and settings: a new log is the user's alone.
    options.privateFile = true;
    // Asks appendToFile for up to 5 attempts, 20 ms apart.
    options.attempts = 5;
    options.retryDelayMs = 20;
    appendToFile(FLogFile, bytes, options);
}

void TLogger::writeCriticalRecord(const QString& error, const QString& s, TLogLevel level,
                                  const QString& exceptionText, const QString& stackText) const
{
    // Holds the error, the masked message, this logger's file, the level and the exception text,
    // so one record explains the lost entry.
    QString record = QLatin1Char('[') + timeStamp() + QStringLiteral("] : critical error: <") + error
        + QStringLiteral("> while logging message: <") + s + QStringLiteral("> in file: [") + FLogFile
        + QStringLiteral("] with log level: ") + LogLevelToStr(level) + QStringLiteral(" (") + exceptionText
        + QStringLiteral(")") + CRLF;
    if (!stackText.isEmpty())
        record += QStringLiteral("Stack trace for logged error follows:") + CRLF + stackText + CRLF;
    // Taken only for the append, after the record is built, and never while waiting for another
    // lock.
    std::lock_guard guard(criticalRecordLock);
    try {
        // Appends to the critical path directly instead of going through the critical logger's
        // log(), so it takes no other logger's file lock.
        const QString path = normalizedLogPath(GetCriticalLogFileName());
        EnsurePrivateFolder(extractFilePath(path));
        AppendOptions options;
        options.noFollow = true;
        options.privateFile = true;
        appendToFile(path, record.toUtf8(), options);
    } catch (const std::exception& e) {
        // Catches any std::exception from the append and writes the whole record, with the reason,
        // to standard error.
        writeToStandardError(record + QStringLiteral("(the critical log could not be written either: ")
                             + QString::fromLocal8Bit(e.what()) + QLatin1Char(')'));
    }
}

void TLogger::log(const QString& text, TLogLevel level, const Exception* e, CallDepth callDepth)
{
    // Whatever a caller passes, an address's password never reaches a file.
    QString s;
    try {
        // The thread's override wins over the global level: with global llInfo and an override of
        // llDebug, llDebug entries pass on that thread only.
        const TLogLevel threshold = GetThreadLogLevel(GetGlobalLogLevel());
        // Filtered before any masking or formatting, so a dropped entry costs only this lookup.
        if (level > threshold)
            return;
        s = MaskedText(text);
        const QString stamp = timeStamp();
        const QString excText = e ? MaskedText(exceptionText(*e)) : QString();
        const QString stack = e ? stackText(*e, threshold) : QString();
        QString line;
        // callDepth is counted from this function, so forwarding overloads must each add one.
        if (FLogCallingPlace)
            line += getCallingPlace(std::uint8_t(callDepth), false) + QLatin1Char(' ');
        line += LogLevelToStr(level) + QStringLiteral(" [") + stamp + QStringLiteral("] : ") + QStringLiteral(" (");
        if (FLogProcessID)
            line += QStringLiteral("ProcessID:") + QString::number(::getpid()) + QLatin1Char(' ');
        line += QStringLiteral("ThreadID:") + QString::number(currentThreadId()) + QStringLiteral(") ") + s + excText
            + CRLF;
        if (e)
            line += QStringLiteral("Stack trace follows:") + CRLF + stack + CRLF;

        // The archive check and the write share one hold of the file lock,
        // so the cycled line is always the first of a new file.
        std::lock_guard guard(cs);
        // The size is checked before this line is added, so a file can pass its limit by one entry
        // before it is archived.
        const CycleResult cycled = CycleIfTooBig();
        if (cycled == CycleResult::Archived)
            line.prepend(QStringLiteral("log file was cycled due to reaching maximum limit.") + CRLF);
        else if (cycled == CycleResult::Failed)
            line.prepend(QStringLiteral("ERROR - error cycling file.") + CRLF);
        // Only an Exception from the write is sent to the critical log; any other std::exception
        // reaches the outer catch.
        try {
            writeToFile(line.toUtf8());
        } catch (const Exception& error) {
            writeCriticalRecord(error.message(), s, level, excText, stack);
        }
    } catch (const std::exception& error) {
        // Masks the original text again, because s may still be empty when the failure came before
        // masking.
        writeToStandardError(QStringLiteral("Logging failed: ") + QString::fromLocal8Bit(error.what())
                             + QStringLiteral(" while logging message: ") + MaskedText(text));
    }
}

namespace {
// A message from a format and its arguments; a format that does not fit its
// arguments is logged as it is, with the reason, instead of failing the call.
QString formatted(const QString& formatstr, const FormatArgs& formatargv)
{
    // For example, a "%d" given text fails in Format, and the entry reads "<format> [<reason>]"
    // instead of throwing.
    try {
        return Format(formatstr, formatargv);
    } catch (const Exception& e) {
        return formatstr + QStringLiteral(" [") + e.message() + QLatin1Char(']');
    }
}

CallDepth deeper(CallDepth depth)
{
    // One more frame skipped per forwarding call; std::uint8_t wraps 255 to 0.
    return CallDepth(std::uint8_t(std::uint8_t(depth) + 1));
}

// The project's own last error, which only failing calls set: errno is left
// set by calls that succeed and would blame them.
QString withLastSystemError(const QString& s)
{
    // ERROR_SUCCESS means nothing is recorded, and the message is returned unchanged.
    const std::uint32_t lastError = platform::lastError();
    if (lastError == platform::ERROR_SUCCESS)
        return s;
    return s + CRLF + QString::number(lastError) + QStringLiteral(" - ") + platform::lastErrorText();
}
} // namespace

void TLogger::log(const QString& formatstr, const FormatArgs& formatargv, TLogLevel level, const Exception* e,
                  CallDepth callDepth)
{
    // Formatting happens before log() checks the level, so filtered entries still pay for it.
    log(formatted(formatstr, formatargv), level, e, deeper(callDepth));
}

void TLogger::log(const Exception& e, TLogLevel level, CallDepth callDepth)
{
    // Empty text, so the line carries only the exception text and its stack.
    log(QString(), level, &e, deeper(callDepth));
}

void TLogger::logError(const QString& s, const Exception* e, CallDepth callDepth)
{
    // The last error is appended even when an exception is passed as well.
    log(withLastSystemError(s), llError, e, deeper(callDepth));
}

void TLogger::logError(const QString& formatstr, const FormatArgs& formatargv, const Exception* e,
                       CallDepth callDepth)
{
    log(withLastSystemError(formatted(formatstr, formatargv)), llError, e, deeper(callDepth));
}

void TLogger::logWarning(const QString& s, CallDepth callDepth)
{
    log(s, llWarn, nullptr, deeper(callDepth));
}

void TLogger::logWarning(const QString& formatstr, const FormatArgs& formatargv, CallDepth callDepth)
{
    // Goes through the format overload, which adds one more depth for its own frame, so both paths
    // skip their own frames.
    log(formatstr, formatargv, llWarn, nullptr, deeper(callDepth));
}

void TLogger::logInfo(const QString& s, CallDepth callDepth)
{
    log(s, llInfo, nullptr, deeper(callDepth));
}

void TLogger::logInfo(const QString& formatstr, const FormatArgs& formatargv, CallDepth callDepth)
{
    log(formatstr, formatargv, llInfo, nullptr, deeper(callDepth));
}

void TLogger::logDebug(const QString& s, CallDepth callDepth)
{
    log(s, llDebug, nullptr, deeper(callDepth));
}

void TLogger::logDebug(const QString& formatstr, const FormatArgs& formatargv, CallDepth callDepth)
{
    log(formatstr, formatargv, llDebug, nullptr, deeper(callDepth));
}

void TLogger::logFullDebug(const QString& s, CallDepth callDepth)
{
    log(s, llFullDebug, nullptr, deeper(callDepth));
}

void TLogger::logFullDebug(const QString& formatstr, const FormatArgs& formatargv, CallDepth callDepth)
{
    log(formatstr, formatargv, llFullDebug, nullptr, deeper(callDepth));
}

void TLogger::printStackTrace(TLogLevel logLevel)
{
    // Three separate entries, each filtered on its own and each with its own time stamp.
    log(QStringLiteral("printing stacktrace"), logLevel);
    log(CRLF + currentCallStack(), logLevel);
    log(QStringLiteral("done with stacktrace."), logLevel);
}

// ---------------------------------------------------------------- levels

void SetGlobalLogLevel(TLogLevel level)
{
    // Logged at llNone before the store, so the message shows the old level; GetLogger starts the
    // registry if needed.
    TLogger::GetLogger()->log(QStringLiteral("Changed log level from %s to %s"),
                              {LogLevelToStr(GetGlobalLogLevel()), LogLevelToStr(level)}, llNone);
    globalLogLevel.store(level);
    // Also overwrites the calling thread's override in every logger, so an older override on this
    // thread does not hide the new level; other threads keep theirs.
    TLogger::SetAllThreadsLogLevel(level, false);
}

TLogLevel GetGlobalLogLevel()
{
    return globalLogLevel.load();
}

QString LogLevelToStr(TLogLevel level)
{
    // Out-of-range values are shown as numbers; for example 9 gives "9".
    if (level < 0 || level >= LogLevelCount)
        return QString::number(int(level));
    return QString::fromLatin1(levelNames[size_t(level)]);
}

TLogLevel StrToLogLevel(const QString& text)
{
    // For example, "debug" becomes "lldebug", which matches "llDebug" ignoring case and returns
    // llDebug. The prefix changes no match and shows only in the error text.
    const QString name = QStringLiteral("ll") + text;
    for (int i = 0; i < LogLevelCount; ++i) {
        if (name.compare(QStringLiteral("ll") + QLatin1String(levelNames[size_t(i)]), Qt::CaseInsensitive) == 0)
            return TLogLevel(i);
    }
    throw EConvertError(QStringLiteral("LogLevel name \"") + name + QStringLiteral("\" is not valid."));
}

QString GetCriticalLogFileName()
{
    // One critical log per program, named from the private temporary folder, the company name and
    // the program's base name.
    return PrivateTempFolder() + GetCompanyName() + QStringLiteral("_Logger_Critical_")
        + extractFileBaseName(runningProgramLongName()) + QStringLiteral(".log");
}

void logTrace(const QString&) {}

void logTraceFmt(const QString&, const FormatArgs&) {}

// start() calls it once, so a replacement must be set before the first GetLogger.
QString (*DefaultLogNameHook)() = &defaultLogName;

} // namespace scribane
