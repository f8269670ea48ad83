// The product's command-line switches: "/G" runs a replace job at once
// without interaction, "/GS" a search-only job, "/I=" imports a list into the
// grid; everything else goes to the Office window. A "/G" runs only when
// nothing before it failed and nothing that changes the job follows it; when
// it starts no job the exit code is 1, and with /Q the program ends.
#include "shell/main_form.h"

#include "foundation/files/environment.h"
#include "foundation/logging/logging.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_base.h"
#include "platform/rtl/exception.h"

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

bool sameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void TForm1::processCommandLine()
{
    FFailedParameter.clear();
    FUnattendedJobStarted = false;
    FRunSwitchSeen = false;
    try {
        TdefaultOfficeForm::processCommandLine();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        // A response file or settings file that cannot be read: told here,
        // so the unattended run still ends with its exit code.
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
    if (!FRunSwitchSeen || FUnattendedJobStarted)
        return;
    noteExitCode(1);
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
    const bool justFind = parameter.mid(2, 1).compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
    if (!FFailedParameter.isEmpty()) {
        refuseRun(parameter, QStringLiteral("%1 failed").arg(FFailedParameter));
        return;
    }
    if (FUnattendedJobStarted && jobsAlive()) {
        refuseRun(parameter, QStringLiteral("a job is still running"));
        return;
    }
    for (const QString& later : following) {
        if (changesTheJob(later)) {
            refuseRun(parameter, QStringLiteral("%1 follows it; put %2 last").arg(later, parameter));
            return;
        }
    }
    try {
        startUnattendedJob(justFind);
        FUnattendedJobStarted = true;
    } catch (const EAbort&) {
        noteExitCode(1);
    } catch (const Exception& e) {
        noteExitCode(1);
        ShowError(e.message());
    }
}

void TForm1::refuseRun(const QString& parameter, const QString& reason)
{
    noteExitCode(1);
    const QString text = QStringLiteral("%1 did not start a job: %2.").arg(parameter, reason);
    DefaultLogger()->logError(text);
    ShowWarning(text);
}

void TForm1::importSwitch(const QString& parameter)
{
    const QString fileName = parameter.mid(3).left(255);
    try {
        addStringsToTree(fileName);
        checkFromGrid->setChecked(true);
    } catch (const EAbort&) {
        if (FFailedParameter.isEmpty())
            FFailedParameter = parameter;
    } catch (const Exception& e) {
        if (FFailedParameter.isEmpty())
            FFailedParameter = parameter;
        ShowError(e.message());
    }
}

void TForm1::settingsFileSwitch(const QString& parameter)
{
    // The base opens the file and tells when it is not there; a "/G" after
    // a settings file that did not become the window's runs no job.
    const QString fileName = NormalizedSwitch(parameter).mid(3).left(255);
    try {
        TdefaultOfficeForm::eachCommandLineParam(parameter);
    } catch (...) {
        if (FFailedParameter.isEmpty())
            FFailedParameter = NormalizedSwitch(parameter);
        throw;
    }
    if (IsSettingsFileName(fileName) && !sameFile(settings->CurrentFileName(), fileName) &&
        FFailedParameter.isEmpty())
        FFailedParameter = NormalizedSwitch(parameter);
}

} // namespace scribane
