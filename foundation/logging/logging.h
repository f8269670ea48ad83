#pragma once
// The simple logging calls most of the program uses, on top of the default
// logger: a text at one of the TLevels, errors written both to the default
// log and to the CSV error log, and the start-up step that reads the
// log-level switches of the command line.

#include "foundation/logging/logger.h"
#include "foundation/text/format.h"
#include "platform/rtl/exception.h"

#include <QString>
#include <QStringList>

namespace scribane {

enum TLevels : int {
    lvNone,       // always written
    lvDebug,
    lvInfo,
    lvWarning,
    lvError,
    lvLogNothing, // written at llDebug
};

// The level an entry of the default log gets for a TLevels value.
TLogLevel LevelToLogLevel(TLevels level);
// The text a CSV row shows for a TLevels value ("**", "Debug", "Info", ...).
QString LevelToCsvText(TLevels level);

// Starts the layer once: fetches the default log (starting the logger
// registry) and applies the "-debug" and "-loglevel=<name>" switches of
// environment()->parameters(). The program calls it first thing in main();
// DefaultLogger() calls it when nobody has. An unknown level name raises
// StrToLogLevel's error, which stops the start.
void StartLoggingLayer();
// Applies the log-level switches of `parameters`: "-debug"/"/debug" (whole
// parameter, any case) raises the level to llDebug, then every
// "-loglevel=<name>"/"/loglevel=<name>" in order sets it.
void ApplyLogLevelSwitches(const QStringList& parameters);
// The last entries of the layer and of the logger, when the program ends
// (written at llDebug).
void FinishLogging();
// For tests only: the next DefaultLogger() or StartLoggingLayer() starts the
// layer again (use with TLogger::ResetForTesting).
void ResetLoggingLayerForTesting();

// The default log.
TLogger* DefaultLogger();

void LogText(const QString& text, TLevels level, bool withStack = false);
void LogInfoText(const QString& text, bool withStack = false);
void LogTextFmt(const QString& format, const FormatArgs& args, TLevels level, bool withStack = false);

// Writes the error to the default log and as a row of the CSV error log
// (an OLE exception adds a second row with its source, code and help file).
void LogErrorToFiles(TLevels level, const QString& text, const Exception* e = nullptr);

// Replaceable functions: the program's name (its file name) and the CSV
// error log's path ("quorvel.log" in the user's private temporary folder).
extern QString (*ProgramNameHook)();
extern QString (*CsvLogFileNameHook)();

// Where a crash report is kept: the data folder's "bugreport.txt".
QString CrashReportFileName();

} // namespace scribane
