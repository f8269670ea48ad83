#pragma once
// The crash report: when the program dies of an uncaught exception
// (std::terminate) or a fatal signal (SIGABRT, SIGSEGV, SIGBUS, SIGFPE,
// SIGILL), a text file is written with the cause, the program and its
// version, the call stack and the last lines of the default log. The program
// installs it once at start-up, after the logging layer has started.

#include <QString>

namespace scribane {

// Installs the handlers; the report goes to CrashReportFileName(). Everything
// the signal path needs (file names, version text) is prepared here, since a
// signal handler may only make async-signal-safe calls.
void InstallCrashReport();
// The same with the report written to `reportFile` (tests).
void InstallCrashReport(const QString& reportFile);

} // namespace scribane
