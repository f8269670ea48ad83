#pragma once
// The process-wide loggers: named log files in one registry, each entry one
// line with its level, a time stamp to the millisecond and the thread id.
// Which entries are written is decided by the global log level, which each
// thread may override. A file that reaches its size limit is archived and
// started afresh; an entry that cannot be written goes to the critical log in
// the user's private temporary folder, and to standard error when even that
// fails, so a failure of the logger is never silent and never thrown at the
// caller.
//
// A line reads "Info [28/07/2021 17:44:11:750] :  (ThreadID:4242) message"
// and ends with CR LF: the level, the local date as dd/mm/yyyy, the time as
// hh:mm:ss:zzz (24-hour, milliseconds), the Linux thread id and the message,
// in UTF-8.

#include "foundation/text/format.h"
#include "platform/rtl/exception.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

namespace scribane {

// An entry is written when its level is at most the threshold.
enum TLogLevel : int {
    llNone,      // written whatever the threshold (level changes)
    llError,
    llWarn,
    llInfo,
    llDebug,
    llFullDebug,
    llDisabled,
    llAll,       // as a threshold: everything
};
inline constexpr int LogLevelCount = llAll + 1;

// The number of innermost call-stack frames to skip when the calling place
// is shown. Every caller keeps the default; each overload passes one more to
// the one it forwards to.
enum class CallDepth : std::uint8_t {};
inline constexpr CallDepth DefaultCallDepth{2};

inline constexpr int DefaultLogMaxSize = 1048576;

struct TThreadSpecificLogLevel {
    std::uint32_t ThreadID;
    TLogLevel LogLevel;
};

class TLogger {
public:
    // Loggers are made only by GetLogger: this raises "Must use singleton: ...".
    TLogger();
    virtual ~TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // The logger for a file, made on first request (the registry starts on the
    // first call). An empty name gives the default log; a name without a
    // folder lives in the default directory; names compare case-insensitively.
    static TLogger* GetLogger(const QString& logFile = QString(), int ALogMaxSize = DefaultLogMaxSize);
    // The registry by position: 0 the default log, 1 the critical log.
    static TLogger* GetLogger(int ALoggerIndex);
    static int GetLoggerCount();

    // The folder of log files named without one ("" = the program's folder).
    static void setDefaultDirectory(const QString& dir);
    static QString GetLogDir();

    // Set or clear the calling thread's override in every registered logger.
    // An override ends with its thread.
    static void SetThreadLogLevel(TLogLevel ALogLevel, bool ALogChange);
    static void SetAllThreadsLogLevel(TLogLevel ALogLevel, bool ALogChange);
    static void ClearThreadLogLevel();

    // "unit:line" of the caller `depth` frames up ("unkown:? " when unknown).
    static QString getCallingPlace(std::uint8_t depth, bool includeMethod);

    // For tests only: forgets every logger (they stay allocated, so pointers
    // held elsewhere remain valid), puts the global level back to llInfo and
    // lets the next GetLogger start the registry afresh.
    static void ResetForTesting();

    // The entry operation; all others end here. The password of an address
    // in the message or the exception is written as "***" (secret_text.h).
    void log(const QString& s, TLogLevel level, const Exception* e = nullptr,
             CallDepth callDepth = DefaultCallDepth);
    void log(const QString& formatstr, const FormatArgs& formatargv, TLogLevel level,
             const Exception* e = nullptr, CallDepth callDepth = DefaultCallDepth);
    void log(const Exception& e, TLogLevel level, CallDepth callDepth = DefaultCallDepth);

    // Level llError; the calling thread's last error (platform::lastError,
    // set by the project's failing calls), when there is one, is appended
    // with its text.
    void logError(const QString& s, const Exception* e = nullptr, CallDepth callDepth = DefaultCallDepth);
    void logError(const QString& formatstr, const FormatArgs& formatargv, const Exception* e = nullptr,
                  CallDepth callDepth = DefaultCallDepth);
    void logWarning(const QString& s, CallDepth callDepth = DefaultCallDepth);
    void logWarning(const QString& formatstr, const FormatArgs& formatargv, CallDepth callDepth = DefaultCallDepth);
    void logInfo(const QString& s, CallDepth callDepth = DefaultCallDepth);
    void logInfo(const QString& formatstr, const FormatArgs& formatargv, CallDepth callDepth = DefaultCallDepth);
    void logDebug(const QString& s, CallDepth callDepth = DefaultCallDepth);
    void logDebug(const QString& formatstr, const FormatArgs& formatargv, CallDepth callDepth = DefaultCallDepth);
    void logFullDebug(const QString& s, CallDepth callDepth = DefaultCallDepth);
    void logFullDebug(const QString& formatstr, const FormatArgs& formatargv,
                      CallDepth callDepth = DefaultCallDepth);

    // One entry describing a file: existence, folder, read-only, file system,
    // dates and attributes.
    void logFileDetails(const QString& fn, TLogLevel level);
    // One entry: `s` followed by the stream's whole content as text, with
    // characters that are not printable shown as "[xHHHH]". The stream's
    // position is kept.
    void logStream(QIODevice& AStream, const QString& s, TLogLevel level, CallDepth callDepth = DefaultCallDepth);
    void logStream(QIODevice& AStream, const QString& formatstr, const FormatArgs& formatargv, TLogLevel level,
                   CallDepth callDepth = DefaultCallDepth);

    void printStackTrace(TLogLevel logLevel);
    void printThreadStackTrace(std::uint32_t threadID, TLogLevel logLevel);

    // The calling thread's override in this logger, or ADefault without one.
    TLogLevel GetThreadLogLevel(TLogLevel ADefault) const;
    // How many threads have an override in this logger.
    int ThreadOverrideCount() const;

    // Options of the line layout, off at creation: prefix the calling place,
    // put the process id into the line.
    bool LogCallingPlace() const { return FLogCallingPlace.load(); }
    void setLogCallingPlace(bool value) { FLogCallingPlace.store(value); }
    bool LogProcessID() const { return FLogProcessID.load(); }
    void setLogProcessID(bool value) { FLogProcessID.store(value); }
    QString LogFileName() const;

private:
    enum class CycleResult { Nothing, Archived, Failed };
    friend struct LoggerRegistry;

    // Made by the registry only (GetLogger).
    TLogger(const QString& logFile, int ALogMaxSize);

    void CreateInstance(const QString& logFile);
    CycleResult CycleIfTooBig();
    void setThreadOverride(TLogLevel level, bool logChange);
    void clearThreadOverride(std::uint32_t threadId);
    void writeCriticalRecord(const QString& error, const QString& s, TLogLevel level,
                             const QString& exceptionText, const QString& stackText) const;
    void writeToFile(const QByteArray& bytes);

    QString FLogFile;
    QString FLogID;
    int FLogMaxSize = DefaultLogMaxSize;
    std::vector<TThreadSpecificLogLevel> FThreadSpecificLogLevels;
    mutable std::recursive_mutex cs;
    mutable std::mutex tsll;
    std::atomic<bool> FLogCallingPlace{false};
    std::atomic<bool> FLogProcessID{false};
    bool FIsCriticalLog = false;
    bool FInPrivateFolder = false;
};

void SetGlobalLogLevel(TLogLevel level);
TLogLevel GetGlobalLogLevel();

// The level's name without "ll" ("FullDebug").
QString LogLevelToStr(TLogLevel level);
// The level named `text` (without "ll", any letter case); raises
// 'LogLevel name "ll<text>" is not valid.' otherwise.
TLogLevel StrToLogLevel(const QString& text);

// The critical log: "<private temp folder>/Quorvel_Logger_Critical_<program>.log".
QString GetCriticalLogFileName();

// Trace entry points of the serializer; they write nothing.
void logTrace(const QString& text);
void logTraceFmt(const QString& format, const FormatArgs& args);

// The default log's base name; GetCompanyName unless replaced at start-up.
extern QString (*DefaultLogNameHook)();

} // namespace scribane
