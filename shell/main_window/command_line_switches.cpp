#include "shell/main_window/command_line_switches.h"

#include "foundation/logging/logger.h"
#include "foundation/text/ansi_text_file.h"
#include "platform/rtl/exception.h"
#include "shell/main_window/default_form.h"

namespace scribane {

namespace {

// The switches by the start of their normalized, upper-case form; a switch
// ending in "=" takes a value, "exact" ones must match whole.
struct TKnownSwitch {
    const char* start;
    bool exact;
};

constexpr TKnownSwitch kKnownSwitches[] = {
    {"/G", false},          {"/I=", false},      {"/F=", false},       {"/Z=", false},
    {"/REPORT=", false},    {"/UNINSTALL", false}, {"/Q", false},      {"/MAXIMIZED", false},
    {"/MINIMIZED", false},  {"/HIDDEN", false},  {"/DEBUG", false},    {"/LOGLEVEL=", false},
    {"/SVC", true},         {"/?", true},        {"/H", true},         {"/HELP", true},
    {"/VERSION", true},
};

QString upperSwitch(const QString& parameter)
{
    return NormalizedSwitch(parameter).toUpper();
}

} // namespace

bool IsKnownSwitch(const QString& parameter)
{
    const QString upper = upperSwitch(parameter);
    for (const TKnownSwitch& known : kKnownSwitches) {
        const QLatin1String start(known.start);
        if (known.exact ? upper == start : upper.startsWith(start))
            return true;
    }
    return false;
}

bool IsHelpSwitch(const QString& parameter)
{
    const QString upper = upperSwitch(parameter);
    return upper == QLatin1String("/?") || upper == QLatin1String("/H") || upper == QLatin1String("/HELP");
}

bool IsVersionSwitch(const QString& parameter)
{
    return upperSwitch(parameter) == QLatin1String("/VERSION");
}

QString FirstUnknownSwitch(const QStringList& parameters)
{
    for (const QString& parameter : parameters)
        if (IsCommandLineSwitch(parameter) && !IsKnownSwitch(parameter))
            return parameter;
    return {};
}

QString UnknownLogLevelText(const QStringList& parameters)
{
    const QLatin1String logLevel("/LOGLEVEL=");
    for (const QString& parameter : parameters) {
        if (!IsCommandLineSwitch(parameter) || !upperSwitch(parameter).startsWith(logLevel))
            continue;
        const QString level = NormalizedSwitch(parameter).mid(logLevel.size());
        try {
            StrToLogLevel(level);
        } catch (const EConvertError&) {
            return QStringLiteral("%1: \"%2\" is no log level (None, Error, Warn, Info, Debug, FullDebug, All)")
                .arg(parameter, level);
        }
    }
    return {};
}

bool HasRunSwitch(const QStringList& parameters)
{
    for (const QString& parameter : parameters) {
        if (!IsCommandLineSwitch(parameter))
            continue;
        const QString upper = upperSwitch(parameter);
        if (upper.startsWith(QLatin1String("/G")))
            return true;
        if (!upper.startsWith(QLatin1String("/Z=")))
            continue;
        QStringList lines;
        try {
            lines = ReadAnsiTextFileLines(NormalizedSwitch(parameter).mid(3));
        } catch (const std::exception&) {
            continue;
        }
        // A response file's own "/Z=" lines are not read.
        for (const QString& line : lines)
            if (IsCommandLineSwitch(line) && upperSwitch(line).startsWith(QLatin1String("/G")))
                return true;
    }
    return false;
}

bool EndsWithoutAWindow(const QStringList& parameters)
{
    for (const QString& parameter : parameters)
        if (IsCommandLineSwitch(parameter) && upperSwitch(parameter).startsWith(QLatin1String("/UNINSTALL")))
            return true;
    return HasRunSwitch(parameters);
}

QString NoDisplayNeedsRunSwitchText()
{
    return QStringLiteral("without a display a job needs /G or /GS to run unattended: nothing ran "
                          "(scribane --help lists the switches)");
}

QString CommandLineHelpText()
{
    return QStringLiteral(
        "Usage: scribane [switches] [documents, wildcards and folders]\n"
        "Finds and replaces in many Word documents at once; a job run with /G needs nobody.\n"
        "Switches (\"/X\", \"-X\" and \"--X\" are the same; letter case does not matter):\n"
        "  /F=<file>         open the settings file (.sbj) that holds the job\n"
        "  /G                run the job's replacements at once, without questions\n"
        "  /GS               search only: count the finds, change nothing\n"
        "  /Q                end the program when the job has ended (a /G or /GS run always does)\n"
        "  /REPORT=<file>    write the job's results to this XML report\n"
        "  /I=<file>         take the search lines from this list file\n"
        "  /Z=<file>         read more parameters from this file, one a line\n"
        "  /svc              service mode: no message boxes; messages go to the log\n"
        "  /DEBUG            show the log-level command in the Options menu\n"
        "  /LOGLEVEL=<level> log at this level (None, Error, Warn, Info, Debug, FullDebug, All)\n"
        "  /MINIMIZED, /MAXIMIZED   the window's state at start\n"
        "  /HIDDEN           accepted and without effect: the window is shown\n"
        "  /UNINSTALL        open the uninstall page and end\n"
        "  --help, -h, /?    print this text and end\n"
        "  --version         print the version and end\n"
        "  <document>        a document, wildcard (reports/*.docx) or folder to process instead of the\n"
        "                    job's own list; a folder is searched for the job's file types\n"
        "Put /G (or /GS) after /F= and the documents: a /G runs the job as set up before it.\n"
        "Without a display (no DISPLAY or WAYLAND_DISPLAY) a job needs /G or /GS: the program runs\n"
        "it unattended and ends with it; it prints one summary line, and the reason for a failure\n"
        "on stderr. Without /G or /GS it ends at once with exit code 1.\n"
        "A /G or /GS run shows no box and waits for no click, with a display too: it ends with\n"
        "its job, or at once when the job cannot start.\n"
        "Exit codes:\n"
        "  0  the job ran and every document was processed without an error\n"
        "  1  no job ran: a bad switch or log level, no /G or /GS without a display, a settings file\n"
        "     that cannot be read or is empty, or a job that does not validate (such as a line with\n"
        "     \"Prompt on replace\" in an unattended run); a document or folder named on the command\n"
        "     line that does not exist, a report file whose folder is missing or cannot be written, a\n"
        "     path longer than the system allows, or no user folders (HOME not an absolute path); the\n"
        "     reason goes to stderr\n"
        "  2  the job ran, but a document failed or has error rows (also one it changed), the job has\n"
        "     error rows of its own (files the scan skipped, a restart file that could not be\n"
        "     written), the report or the per-user data could not be written (the old file is then\n"
        "     kept), or the job was stopped; the reason goes to stderr\n"
        "The log is quorvel.log in $XDG_DATA_HOME/Quorvel/Scribane/logs/ (by default\n"
        "~/.local/share/Quorvel/Scribane/logs/).\n");
}

QString VersionText()
{
    return QStringLiteral("Scribane " SCRIBANE_VERSION "\n");
}

} // namespace scribane
