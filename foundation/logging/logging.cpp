/*
 * Starts the logging layer once, under a mutex and an atomic flag, and routes the simple LogText
 * calls and errors to the default logger. DefaultLogger checks the flag before every use and
 * starts the layer lazily. Errors also go to the CSV error log; its path and the program name come
 * through replaceable function pointers. The command line's level switches are read at start-up in
 * two passes, -debug first and then every -loglevel=, so an explicit level wins over -debug.
 */
#include "foundation/logging/logging.h"

#include "foundation/files/environment.h"
#include "foundation/files/identity.h"
#include "foundation/files/paths.h"
#include "foundation/files/private_folder.h"
#include "foundation/logging/call_stack.h"
#include "foundation/logging/csv_log.h"
#include "platform/ole/ole_errors.h"

#include <atomic>
#include <mutex>

namespace scribane {

namespace {

// The mutex serialises starting and resetting; the atomic flag lets DefaultLogger skip the lock
// once the layer runs.
std::mutex layerLock;
std::atomic<bool> layerStarted{false};

QString defaultProgramName()
{
    return extractFileName(ShortToLongName(environment()->programFilePath()));
}

QString defaultCsvLogFileName()
{
    return PrivateTempFolder() + QStringLiteral("quorvel.log");
}

// A parameter is a switch when it starts with "-" or "/" and the text before
// its first "=" holds no further "/" (so "/home/u/a.docx" is a path).
bool isSwitch(const QString& parameter)
{
    if (parameter.isEmpty() || (parameter.at(0) != QLatin1Char('-') && parameter.at(0) != QLatin1Char('/')))
        return false;
    // Only the text before the first "=" is checked, so a value may hold slashes: "/loglevel=a/b"
    // is a switch, but "/home/u/x=1" is not.
    const QString beforeValue = parameter.section(QLatin1Char('='), 0, 0);
    return beforeValue.indexOf(QLatin1Char('/'), 1) < 0;
}

const QString logLevelSwitch = QStringLiteral("loglevel=");

} // namespace

QString (*ProgramNameHook)() = &defaultProgramName;
QString (*CsvLogFileNameHook)() = &defaultCsvLogFileName;

TLogLevel LevelToLogLevel(TLevels level)
{
    // lvDebug, lvLogNothing and any value outside the enum all map to llDebug.
    switch (level) {
    case lvNone:
        return llNone;
    case lvInfo:
        return llInfo;
    case lvWarning:
        return llWarn;
    case lvError:
        return llError;
    case lvDebug:
    case lvLogNothing:
    default:
        return llDebug;
    }
}

QString LevelToCsvText(TLevels level)
{
    switch (level) {
    case lvDebug:
        return QStringLiteral("Debug");
    case lvInfo:
        return QStringLiteral("Info");
    case lvWarning:
        return QStringLiteral("Warning");
    case lvError:
        return QStringLiteral("Error");
    // lvNone, lvLogNothing and unknown values all show "**".
    default:
        return QStringLiteral("**");
    }
}

void ApplyLogLevelSwitches(const QStringList& parameters)
{
    for (const QString& parameter : parameters) {
        // mid(1) drops the leading "-" or "/". Only the first -debug is acted on, and a level
        // already at or above llDebug is left as it is.
        if (isSwitch(parameter) && parameter.mid(1).compare(QStringLiteral("debug"), Qt::CaseInsensitive) == 0) {
            if (GetGlobalLogLevel() < llDebug)
                SetGlobalLogLevel(llDebug);
            break;
        }
    }
    // Runs after the -debug pass, so any -loglevel= overrides -debug wherever it stands on the
    // command line; several are applied in turn and the last one wins.
    for (const QString& parameter : parameters) {
        if (isSwitch(parameter) && parameter.mid(1).startsWith(logLevelSwitch, Qt::CaseInsensitive))
            SetGlobalLogLevel(StrToLogLevel(parameter.mid(1 + logLevelSwitch.size())));
    }
}

void StartLoggingLayer()
{
    // When two threads start at once, the second waits here, then sees the flag and returns.
    std::lock_guard guard(layerLock);
    if (layerStarted.load())
        return;
    // Fetches or creates the default log under the empty name before any switch changes the level.
    TLogger::GetLogger(QString(), DefaultLogMaxSize);
    // Marked as started before the switches: an unknown level name is raised
    // once, to whoever started the layer.
    layerStarted.store(true);
    ApplyLogLevelSwitches(environment()->parameters());
}

void FinishLogging()
{
    // Writes nothing when the layer never started; the flag is left set afterwards.
    if (!layerStarted.load())
        return;
    TLogger* logger = TLogger::GetLogger();
    logger->logDebug(QStringLiteral("logging unit finalized"));
    logger->logDebug(QStringLiteral("Finalizing logging unit. No more entries after this line."));
}

void ResetLoggingLayerForTesting()
{
    std::lock_guard guard(layerLock);
    // Clears only the flag; the logger itself is untouched.
    layerStarted.store(false);
}

TLogger* DefaultLogger()
{
    // An unlocked quick check; StartLoggingLayer checks again under the lock.
    if (!layerStarted.load())
        StartLoggingLayer();
    return TLogger::GetLogger();
}

void LogText(const QString& text, TLevels level, bool withStack)
{
    QString message = text;
    // The stack goes into the same entry as the text, after a CR LF.
    if (withStack)
        message += QStringLiteral("\r\n") + currentCallStack(1);
    DefaultLogger()->log(message, LevelToLogLevel(level));
}

void LogInfoText(const QString& text, bool withStack)
{
    LogText(text, lvInfo, withStack);
}

void LogTextFmt(const QString& format, const FormatArgs& args, TLevels level, bool withStack)
{
    QString text;
    try {
        // A format error does not lose the entry: the raw format is logged with the exception's
        // message in brackets.
        text = Format(format, args);
    } catch (const Exception& e) {
        text = format + QStringLiteral(" [") + e.message() + QLatin1Char(']');
    }
    LogText(text, level, withStack);
}

void LogErrorToFiles(TLevels level, const QString& text, const Exception* e)
{
    // The path is fetched through the hook on every call, so a replaced hook takes effect at once.
    const QString path = CsvLogFileNameHook();
    DefaultLogger()->log(text, LevelToLogLevel(level), e);
    TLogManager& manager = LogManager();
    // When no CSV log can be created, only the default-log entry above is written.
    TNullLog* log = manager.createLog(path, true);
    if (!log)
        return;
    // The guard releases the CSV log even when one of the writes below throws.
    struct Release {
        TLogManager& manager;
        TNullLog* log;
        ~Release() { manager.releaseLog(log); }
    } release{manager, log};
    log->logErrorToFile(level, text, e);
    // The second row carries the OLE error code twice, once through %d and once through %.4x.
    if (const auto* ole = dynamic_cast<const ole::EOleException*>(e)) {
        log->logErrorToFile(level,
                            Format(QStringLiteral("  %s - %d (%.4x) - %s"),
                                   {ole->source(), ole->errorCode(), ole->errorCode(), ole->helpFile()}));
    }
}

QString CrashReportFileName()
{
    // The delimiter is added only when the folder lacks one, so the name never has a doubled
    // separator.
    return includeTrailingPathDelimiter(GetDataFileFolder()) + QStringLiteral("bugreport.txt");
}

} // namespace scribane
