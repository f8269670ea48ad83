// The main window's start: creation, the deferred start-up step, the command
// line, the job-thread count and the end of the program.
#include "shell/main_window/default_form.h"

#include "foundation/context/form_info.h"
#include "foundation/files/environment.h"
#include "foundation/files/paths.h"
#include "foundation/files/instance_locks.h"
#include "foundation/logging/logging.h"
#include "foundation/text/ansi_text_file.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_base.h"
#include "persistence/object_creation.h"
#include "persistence/settings_class.h"
#include "shell/main_window/command_line_switches.h"
#include "shell/main_window/file_open_server.h"
#include "shell/periphery/help_key.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QSplitter>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace scribane {

namespace {

// The name of a switch without its "/", "-" or "--"; null for a parameter
// that cannot be one.
QString switchBody(const QString& parameter)
{
    if (parameter.startsWith(QStringLiteral("--")))
        return parameter.mid(2);
    if (parameter.startsWith(QLatin1Char('-')) || parameter.startsWith(QLatin1Char('/')))
        return parameter.mid(1);
    return {};
}

// A name that language files of older versions used for QuorvelontheWeb1.
const QString kFormerWebItemName = QStringLiteral("QuorvelSoftwareontheWeb1");

} // namespace

bool IsCommandLineSwitch(const QString& parameter)
{
    const QString body = switchBody(parameter);
    if (body.isEmpty())
        return false;
    const qsizetype equals = body.indexOf(QLatin1Char('='));
    if ((equals < 0 ? body : body.left(equals)).contains(QLatin1Char('/')))
        return false;
    return !QFileInfo::exists(parameter);
}

QString NormalizedSwitch(const QString& parameter)
{
    if (parameter.startsWith(QLatin1Char('/')) || !IsCommandLineSwitch(parameter))
        return parameter;
    return QLatin1Char('/') + switchBody(parameter);
}

// ---------------------------------------------------------------- creation

void TdefaultForm::FormCreate()
{
    FSettingsClass = GetSettingsClass();
    SetPreviousName(QStringLiteral("QuorvelontheWeb1"), kFormerWebItemName);
    suppressed = false;
    warnForMultipleCopies = true;
    // The application context is made once per process: a further main
    // window (tests make many) uses the one there is and still gets its
    // settings object.
    if (!GetRegistrationOrNil())
        createRegistration();
    SetApplicationMainForm(this);
    InstallHelpKey();

    if (!preScanCommandLine())
        return;

    loadRegistry();
    TRegistration* context = GetRegistrationOrNil();
    // The temporary attachments of the last run's e-mails.
    if (context)
        DeleteOldMailAttachments();
    if (context)
        copyInstallFiles(context->IsFirstDay() ? cifmFirstRun : cifmUpgradeKeepExisting);

    settings = ownedAs<TSettingsBase>(CreateInstanceOfClass(FSettingsClass));
    if (!settings)
        throw Exception(QStringLiteral("The settings class cannot be created"));
    // The default settings file lives in the context's user folder.
    if (context) {
        try {
            settings->LoadUntitled();
        } catch (const Exception& e) {
            DefaultLogger()->logError(QStringLiteral("loading the default settings"), &e);
            ShowError(e.message());
        }
        LoadFormInfo(FormInfo1);
        // The stored placement gives way to "/MINIMIZED".
        if (FStartMinimized)
            setWindowState(windowState() | Qt::WindowMinimized);
    }
    setTitle();
    FManageLanguage = true;
    // The file-open channel, when the program names one.
    if (!IsServiceMode() && !FileOpenServerName().isEmpty())
        startFileOpenServer(FileOpenServerName());

    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(afterCreateEventType())));
}

int TdefaultForm::afterCreateEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

bool TdefaultForm::preScanCommandLine()
{
    for (const QString& parameter : environment()->parameters()) {
        if (!IsCommandLineSwitch(parameter))
            continue;
        const QString upper = NormalizedSwitch(parameter).toUpper();
        if (upper == QStringLiteral("/MINIMIZED")) {
            FStartMinimized = true;
            setWindowState(windowState() | Qt::WindowMinimized);
        } else if (upper.startsWith(QStringLiteral("/Q"))) {
            exitOnCompletion = true;
        } else if (upper.startsWith(QStringLiteral("/G")) && IsServiceMode()) {
            // Unattended (no display, or /svc): nobody is there to close the
            // window, so the program ends with its job.
            exitOnCompletion = true;
        } else if (upper == QStringLiteral("/UNINSTALL")) {
            try {
                spawnApp(QString(), GetRegistration().uninstallPage(QStringLiteral("commandline")));
            } catch (const Exception& e) {
                DefaultLogger()->logInfo(QStringLiteral("uninstall page: ") + e.message());
            }
            terminateApplication();
            return false;
        }
    }
    return true;
}

void TdefaultForm::runAfterCreate()
{
    try {
        afterCreate();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("start-up"), &e);
        ShowError(e.message());
        // An unattended run ("/Q" in service mode) whose start failed has no
        // job to wait for and nobody to start one: it ends, as a run whose
        // job never ran.
        if (exitOnCompletion && IsServiceMode() && threadCount == 0) {
            noteExitCode(1, e.message());
            terminateApplication();
        }
    }
}

void TdefaultForm::afterCreate()
{
    // Files may be dropped on the window from here on, also when a step
    // below fails.
    struct AcceptDropsAtEnd {
        TdefaultForm* form;
        ~AcceptDropsAtEnd()
        {
            if (!IsServiceMode())
                form->setAcceptDrops(true);
        }
    } acceptDrops{this};

    suppressed = true;
    try {
        loadSettings();
    } catch (...) {
        suppressed = false;
        throw;
    }
    suppressed = false;

    setStatusText(TranslateFormat(2011, QStringLiteral("Welcome to %s!"), {GetProgramName()}));
    saveRegistry();

    createHelpPanel();
    // The help panel's place, shown once a panel has docked into it (an
    // empty strip would only take room from the pages).
    if (!helpPanelLocation->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) {
        helpPanelLocation->show();
        if (auto* splitter = qobject_cast<QSplitter*>(helpPanelSplitter)) {
            const int total = std::max(splitter->width(), 190 * 2);
            splitter->setSizes({total - 190, 190});
        }
    }

    if (terminationRequested())
        return;
    if (warnForMultipleCopies && anotherCopyWasRunning())
        warnAnotherCopyRunning(TranslateFormat(
            10210, QStringLiteral("%s is already running. To prevent conflicts, only run one copy at a time."),
            {GetProgramName()}));
    processCommandLine();
    if (showTips() && !IsServiceMode())
        ShowTipoftheDay1Click();
    FTag = 0;
}

// A run nobody watches ("/G", "/GS", service mode, no display) is not held
// up by the warning: it goes to stderr and the log, and the run goes on.
void TdefaultForm::warnAnotherCopyRunning(const QString& text)
{
    if (!IsServiceMode() && !HasRunSwitch(environment()->parameters())) {
        ShowInformation(text);
        return;
    }
    DefaultLogger()->logWarning(text);
    const QByteArray line = (QStringLiteral("scribane: ") + text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

bool TdefaultForm::anotherCopyWasRunning() const
{
    return AnotherInstanceRunning();
}

// ---------------------------------------------------------------- command line

void TdefaultForm::processCommandLine()
{
    const QStringList parameters = environment()->parameters();
    bool debug = false;
    for (const QString& parameter : parameters)
        debug = debug || NormalizedSwitch(parameter).compare(QStringLiteral("/debug"), Qt::CaseInsensitive) == 0;
    Setapplicaitonloglevel1->setVisible(debug);

    const auto pass = [this](const QString& parameter) {
        FOriginalParameter = parameter;
        try {
            eachCommandLineParam(NormalizedSwitch(parameter));
        } catch (...) {
            FOriginalParameter.clear();
            throw;
        }
        FOriginalParameter.clear();
    };
    // The walk, response files expanded: a response file's non-empty lines in
    // its place (a "/Z=" line in it is not expanded). One that cannot be read
    // ends the walk there, and its error is raised when the walk reaches it.
    FWalk.clear();
    std::exception_ptr unreadable;
    for (const QString& parameter : parameters) {
        const QString normalized = NormalizedSwitch(parameter);
        if (!IsCommandLineSwitch(parameter) || normalized.left(3).toUpper() != QStringLiteral("/Z=")) {
            FWalk << parameter;
            continue;
        }
        try {
            for (const QString& line : ReadAnsiTextFileLines(normalized.mid(3)))
                if (!line.isEmpty())
                    FWalk << line;
        } catch (...) {
            unreadable = std::current_exception();
            break;
        }
    }
    for (FWalkIndex = 0; FWalkIndex < FWalk.size(); ++FWalkIndex)
        pass(FWalk.at(FWalkIndex));
    FWalkIndex = -1;
    if (unreadable)
        std::rethrow_exception(unreadable);
}

QStringList TdefaultForm::parametersStillToCome() const
{
    return FWalkIndex < 0 ? FWalk : FWalk.mid(FWalkIndex + 1);
}

void TdefaultForm::eachCommandLineParam(const QString& parameter)
{
    // Documents and paths are for the derived windows.
    if (!IsCommandLineSwitch(parameter))
        return;
    const QString upper = parameter.toUpper();
    if (upper.startsWith(QStringLiteral("/F="))) {
        // A settings file that is not there is told, and the command line
        // goes on (the settings stay as they are).
        if (refusedForLength(parameter, parameter.mid(3)))
            return;
        try {
            openFile(parameter.mid(3));
        } catch (const ESettingsFileMissing& e) {
            noteFailedParameter(parameter, e.message());
            ShowError(e.message());
        }
        return;
    }
    if (upper.startsWith(QStringLiteral("/UNINSTALL"))) {
        terminateApplication();
        return;
    }
    if (upper.startsWith(QStringLiteral("/Q")))
        return; // the pre-scan set exitOnCompletion
    if (upper.startsWith(QStringLiteral("/MAXIMIZED"))) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }
    // What the user wrote, when it is this parameter.
    const QString shown =
        !FOriginalParameter.isEmpty() && NormalizedSwitch(FOriginalParameter) == parameter ? FOriginalParameter : parameter;
    const QString invalid = TranslateFormat(2020, QStringLiteral("Invalid command line parameter %s"), {shown});
    // A switch the program does not know is a typing error that must not
    // let a job run as if it were not there.
    if (!IsKnownSwitch(parameter)) {
        noteFailedParameter(shown, invalid);
        ShowError(invalid);
        return;
    }
    // A response file inside a response file is not read.
    if (upper.startsWith(QStringLiteral("/Z="))) {
        ShowWarning(invalid);
        return;
    }
    // Applied elsewhere (the pre-scan, the logging start, service mode, the
    // program's entry) or without effect.
}

// ---------------------------------------------------------------- job threads and the end

void TdefaultForm::increaseThreadCount()
{
    ++threadCount;
}

void TdefaultForm::reduceThreadCount()
{
    if (threadCount <= 0)
        return;
    if (--threadCount == 0 && exitOnCompletion)
        terminateApplication();
}

void TdefaultForm::noteExitCode(int code, const QString& reason)
{
    FExitCode = std::max(FExitCode, code);
    if (!reason.isEmpty() && !FExitReasons.contains(reason))
        FExitReasons << reason;
}

void TdefaultForm::noteFailedParameter(const QString& parameter, const QString& reason)
{
    if (!FFailedReason.isEmpty() || reason.isEmpty())
        return;
    FFailedParameter = parameter;
    FFailedReason = reason;
}

bool TdefaultForm::refusedForLength(const QString& parameter, const QString& path)
{
    const QString problem = pathLengthProblem(path);
    if (problem.isEmpty())
        return false;
    const QString switchName = parameter.left(parameter.indexOf(QLatin1Char('=')) + 1);
    const QString reason = QStringLiteral("The path given to %1 cannot be used: %2").arg(switchName, problem);
    noteFailedParameter(parameter, reason);
    DefaultLogger()->logError(reason);
    ShowError(reason);
    return true;
}

void TdefaultForm::clearFailedParameter()
{
    FFailedParameter.clear();
    FFailedReason.clear();
}

void TdefaultForm::terminateApplication()
{
    if (FTerminated)
        return;
    // A job thread still closing Word is let finish: lastJobFreed ends the
    // program then.
    if (jobsAlive()) {
        FTerminatePending = true;
        return;
    }
    FTerminatePending = false;
    FTerminated = true;
    if (applicationTerminator)
        applicationTerminator(FExitCode);
}

void TdefaultForm::lastJobFreed()
{
    if (FTerminatePending)
        terminateApplication();
}

void LetJobThreadsFinish(TdefaultForm& form)
{
    QPointer<TdefaultForm> window(&form);
    // Without a running loop, objects freed with deleteLater (the job
    // threads) are freed only on explicit request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    while (window && window->jobsAlive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (window && window->jobsAlive())
            QThread::msleep(10);
    }
}

} // namespace scribane
