#pragma once
// The switches the program knows, told apart from typing errors before
// anything runs, and the help and version texts that "--help" and
// "--version" print. A switch is judged in its normalized form ("/" and the
// name, NormalizedSwitch in default_form.h), without letter case.

#include <QString>
#include <QStringList>

namespace scribane {

// Whether `parameter` (a switch, in its normalized form) is one of the
// program's: the run, import, report, settings, response-file, quit, window,
// service, log and help switches.
bool IsKnownSwitch(const QString& parameter);
// "/?", "/H" and "/HELP" ("--help", "-h", "/?" on the command line).
bool IsHelpSwitch(const QString& parameter);
// "/VERSION" ("--version").
bool IsVersionSwitch(const QString& parameter);

// The first parameter that is a switch the program does not know (empty:
// none). Paths, documents and folders are no switches.
QString FirstUnknownSwitch(const QStringList& parameters);

// What stderr says of the first "/LOGLEVEL=" whose level is no level
// ("/LOGLEVEL=Loud"), naming the switch as it was typed; empty when every
// level is known.
QString UnknownLogLevelText(const QStringList& parameters);

// Whether the parameters run a job ("/G" or "/GS"), also in a response file
// ("/Z=", read in its place; one that cannot be read adds nothing).
bool HasRunSwitch(const QStringList& parameters);
// Whether the parameters end by themselves without a window: they run a job
// or they uninstall ("/UNINSTALL").
bool EndsWithoutAWindow(const QStringList& parameters);
// The line the program prints when started without a display with
// parameters that would wait for a window nobody sees.
QString NoDisplayNeedsRunSwitchText();

// What "--help" prints: the switches one a line, the exit codes and where
// the log is.
QString CommandLineHelpText();
// What "--version" prints.
QString VersionText();

} // namespace scribane
