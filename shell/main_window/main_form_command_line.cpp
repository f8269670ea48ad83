// The product's command-line switches: "/G" runs a replace job at once
// without interaction, "/GS" a search-only job, "/I=" imports a list into the
// grid; everything else goes to the Office window. A "/G" runs only when
// nothing before it failed and nothing that changes the job follows it; when
// it starts no job the exit code is 1, and with /Q the program ends.
#include "shell/main_window/main_form.h"

#include "foundation/files/environment.h"
#include "foundation/logging/logging.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_base.h"
#include "platform/rtl/exception.h"
#include "shell/main_window/command_line_switches.h"
#include "foundation/text/string_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QRadioButton>

namespace scribane {

namespace {

bool isSwitchWithPrefix(const QString& parameter, const QString& prefix)
{
    return IsCommandLineSwitch(parameter) && NormalizedSwitch(parameter).toUpper().startsWith(prefix);
}

bool isRunSwitch(const QString& parameter)
{
    return isSwitchWithPrefix(parameter, QStringLiteral("/G"));
}

// A parameter after "/G" that would change the job it already started.
bool changesTheJob(const QString& parameter)
{
    if (!IsCommandLineSwitch(parameter))
        return true;
    for (const char* prefix : {"/F=", "/I=", "/REPORT="})
        if (isSwitchWithPrefix(parameter, QString::fromLatin1(prefix)))
            return true;
    return false;
}

// The text of an error without the silent abort's prefix.
QString withoutAbortPrefix(const QString& message)
{
    const QString prefix = AbortedText() + QLatin1Char(' ');
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

bool sameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void TForm1::processCommandLine()
{
    clearFailedParameter();
    FUnattendedJobStarted = false;
    FRunSwitchSeen = false;
    try {
        TdefaultOfficeForm::processCommandLine();
    } catch (const EAbort& e) {
        // An abort that carries its reason (an address over SharePoint's
        // limits) was shown already; the unattended run says it too.
        if (const QString reason = withoutAbortPrefix(e.message()); reason != e.message())
            noteFailedParameter(QString(), reason);
    } catch (const Exception& e) {
        // A response file or settings file that cannot be read: told here,
        // so the unattended run still ends with its exit code.
        noteFailedParameter(QString(), e.message());
        ShowError(e.message());
    }
    // A "/G" the walk never reached (after a response file that could not be
    // read) counts as one that did not run.
    for (const QString& parameter : environment()->parameters() + commandLineWalk())
        FRunSwitchSeen = FRunSwitchSeen || isRunSwitch(parameter);
    finishCommandLine();
}

void TForm1::finishCommandLine()
{
    if (FRunSwitchSeen) {
        setUnattendedRun();
        if (IsServiceMode())
            exitOnCompletion = true;
    }
    if (!FRunSwitchSeen || FUnattendedJobStarted)
        return;
    const QString reason = failedParameterReason();
    noteExitCode(1, exitReasons().isEmpty() ? QStringLiteral("No job ran: ") +
                                                  (reason.isEmpty() ? QStringLiteral("the command line was not read to its end") : reason)
                                            : QString());
    if (exitOnCompletion && threadCount == 0)
        terminateApplication();
}

void TForm1::eachCommandLineParam(const QString& parameter)
{
    if (isRunSwitch(parameter)) {
        runSwitch(NormalizedSwitch(parameter), parametersStillToCome());
        return;
    }
    if (isSwitchWithPrefix(parameter, QStringLiteral("/I="))) {
        importSwitch(NormalizedSwitch(parameter));
        return;
    }
    if (isSwitchWithPrefix(parameter, QStringLiteral("/F="))) {
        settingsFileSwitch(parameter);
        return;
    }
    TdefaultOfficeForm::eachCommandLineParam(parameter);
}

void TForm1::runSwitch(const QString& parameter, const QStringList& following)
{
    FRunSwitchSeen = true;
    setUnattendedRun();
    // Unattended (no display, or /svc), also for a "/G" read from a
    // response file: nobody closes the window, so the program ends with the
    // job.
    if (IsServiceMode())
        exitOnCompletion = true;
    const bool justFind = parameter.mid(2, 1).compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
    if (!failedParameterReason().isEmpty()) {
        refuseRun(parameter, failedParameterReason());
        return;
    }
    if (FUnattendedJobStarted && jobsAlive()) {
        refuseRun(parameter, QStringLiteral("a job is still running"));
        return;
    }
    for (const QString& later : following) {
        if (IsCommandLineSwitch(later) && !IsKnownSwitch(later)) {
            refuseRun(parameter, TranslateFormat(2020, QStringLiteral("Invalid command line parameter %s"), {later}));
            return;
        }
        if (changesTheJob(later)) {
            refuseRun(parameter, QStringLiteral("%1 follows it; put %2 last").arg(later, parameter));
            return;
        }
    }
    try {
        startUnattendedJob(justFind);
        FUnattendedJobStarted = true;
    } catch (const EAbort& e) {
        // The validation showed its error already.
        noteExitCode(1, QStringLiteral("%1 did not start a job: %2").arg(parameter, withoutAbortPrefix(e.message())));
    } catch (const Exception& e) {
        noteExitCode(1, QStringLiteral("%1 did not start a job: %2").arg(parameter, e.message()));
        ShowError(e.message());
    }
}

void TForm1::refuseRun(const QString& parameter, const QString& reason)
{
    QString text = QStringLiteral("%1 did not start a job: %2").arg(parameter, reason);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    noteExitCode(1, text);
    DefaultLogger()->logError(text);
    ShowWarning(text);
}

void TForm1::importSwitch(const QString& parameter)
{
    const QString fileName = parameter.mid(3);
    if (refusedForLength(parameter, fileName))
        return;
    try {
        addStringsToTree(fileName);
        checkFromGrid->setChecked(true);
    } catch (const EAbort& e) {
        noteFailedParameter(parameter, QStringLiteral("%1 failed: %2").arg(parameter, withoutAbortPrefix(e.message())));
    } catch (const Exception& e) {
        noteFailedParameter(parameter, e.message());
        ShowError(e.message());
    }
}

void TForm1::settingsFileSwitch(const QString& parameter)
{
    // The base opens the file and tells when it is not there; a "/G" after
    // a settings file that did not become the window's runs no job.
    const QString fileName = NormalizedSwitch(parameter).mid(3);
    try {
        TdefaultOfficeForm::eachCommandLineParam(parameter);
    } catch (const Exception& e) {
        noteFailedParameter(NormalizedSwitch(parameter), withoutAbortPrefix(e.message()));
        throw;
    } catch (...) {
        noteFailedParameter(NormalizedSwitch(parameter), QStringLiteral("%1 failed").arg(NormalizedSwitch(parameter)));
        throw;
    }
    if (IsSettingsFileName(fileName) && !sameFile(settings->CurrentFileName(), fileName))
        noteFailedParameter(NormalizedSwitch(parameter),
                            QStringLiteral("the settings file \"%1\" did not load").arg(fileName));
}

} // namespace scribane
