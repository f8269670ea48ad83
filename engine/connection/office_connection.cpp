#include "engine/connection/office_connection.h"

#include "engine/connection/spare_application.h"
#include "engine/job/job_thread_host.h"
#include "foundation/context/registration.h"
#include "foundation/logging/logging.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_with_list.h"
#include "platform/ole/com_utils.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_connection.h"
#include "platform/rtl/exception.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <chrono>
#include <utility>

namespace scribane {

namespace {

// The text of the error Word gives while it is busy in a dialog or editing.
const QString callRejected = QStringLiteral("Call was rejected by callee");

// How long a host program named by ExeLocation has to come up, and how often
// the job looks for it meanwhile.
constexpr int programStartWaitMs = 10000;
constexpr int programStartPollMs = 100;

// Ending a host of the job's: when a host that did not end when asked is
// killed. A spare Word still starting when the job ends: how long the job
// waits for it at most (past that its own thread ends it).
constexpr int killForceAfterMs = 200;
constexpr int spareStartWaitMs = 1000;

// How many documents before a restart its Word is started in the background,
// and at least how long before it, going by the time the documents since the
// last connect took: a host takes a while to come up, however quickly the
// documents go.
constexpr int spareLeadDocuments = 10;
constexpr std::int64_t spareLeadMs = 500;

bool sameObject(const std::weak_ptr<ole::Dispatch>& remembered, const ole::OleObject& application)
{
    const std::shared_ptr<ole::Dispatch> object = remembered.lock();
    return object && object == application.dispatch();
}

bool serverGone(const ole::OleObject& application)
{
    return !application.isNull() && application.dispatch()->isServerGone();
}

// The ceilings of the hosts connected from now on, from the user's program
// settings: Documents.Open always has one (the stall watch does not watch
// an open); in an unattended run every other call has one too, as nobody
// answers the not-responding dialog there. In the window that dialog decides.
void applyCallCeilings(bool interactive)
{
    int openSeconds = TRegistration::DefaultWordOpenCeilingSeconds;
    int callSeconds = TRegistration::DefaultWordCallCeilingSeconds;
    if (const TRegistration* context = GetRegistrationOrNil()) {
        openSeconds = context->WordOpenCeilingSeconds();
        callSeconds = context->WordCallCeilingSeconds();
    }
    olehost::setDefaultOpenCeiling(std::chrono::seconds(openSeconds));
    olehost::setDefaultCallCeiling(interactive ? std::chrono::seconds(0) : std::chrono::seconds(callSeconds));
}

} // namespace

TOfficeConnection::TOfficeConnection(IJobThreadHost& host, TOfficeIdentity identity,
                                     std::shared_ptr<IOfficeProcesses> processes)
    : FHost(host), FIdentity(std::move(identity)), FProcesses(std::move(processes))
{
}

TOfficeConnection::~TOfficeConnection()
{
    try {
        discardSpareApplication();
    } catch (...) {
    }
}

QString TOfficeConnection::applicationClassString() const
{
    return FIdentity.applicationClassString(FHost.jobSettings().AppVersion());
}

ole::OleObject TOfficeConnection::currentApplication() const
{
    QMutexLocker guard(&FLock);
    // A Word whose host has gone reads as cleared.
    return serverGone(FApplication) ? ole::OleObject() : FApplication;
}

bool TOfficeConnection::applicationGone() const
{
    QMutexLocker guard(&FLock);
    return serverGone(FApplication);
}

void TOfficeConnection::setApplication(const ole::OleObject& application)
{
    QMutexLocker guard(&FLock);
    FApplication = application;
}

bool TOfficeConnection::getActiveApplication(int appVersion, const TOfficeIdentity& identity,
                                             ole::OleObject& application)
{
    try {
        const QString className = identity.applicationClassString(appVersion);
        DefaultLogger()->logDebug(QStringLiteral("getActiveApplication: %d - %s"), {appVersion, className});
        const ole::OleObject running = ole::GetRunningObject(className, ole::comCheckAnswer);
        if (running.isNull()) {
            DefaultLogger()->logDebug(QStringLiteral("  not found"));
            return false;
        }
        application = running;
        DefaultLogger()->logDebug(QStringLiteral("  found"));
        return true;
    } catch (const Exception& e) {
        LogErrorToFiles(lvError, QStringLiteral("error getting active application"), &e);
        return false;
    }
}

bool TOfficeConnection::createOfficeApplication()
{
    const QString className = applicationClassString();
    DefaultLogger()->logDebug(QStringLiteral("getInActiveApplication: %d - %s"),
                              {FHost.jobSettings().AppVersion(), className});
    FWeCreatedApplication = true;
    try {
        ole::OleObject created = takeSpareApplication(className);
        if (created.isNull())
            created = ole::createOleObject(className);
        FStartedHostWent = false;
        FCreatedApplication = created.dispatch();
        FCreatedProcessId = FProcesses->processIdOf(created);
        setApplication(created);
        DefaultLogger()->logDebug(QStringLiteral("  we created it"));
        return true;
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("cannot create active application "), &e);
        // A Word that was started but went (crashed, or ended at its
        // ceiling) before it answered.
        const auto* system = dynamic_cast<const ole::EOleSysError*>(&e);
        FStartedHostWent = system && system->errorCode() == ole::RPC_E_SERVERFAULT;
        FStartFailure = e.message();
        const QString message = e.message().toLower();
        if (message.contains(QLatin1String("operation failed"))) {
            FHost.askUser(QStringLiteral("Please switch to ") + FIdentity.msapp +
                              QStringLiteral(" using Alt+Tab and clear the dialog that is displayed"),
                          TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK});
        } else if (message.contains(QLatin1String("invalid class string"))) {
            FHost.askUser(QStringLiteral("Windows error starting ") + FIdentity.msapp +
                              QStringLiteral(".\r\nIf you are sure ") + FIdentity.msapp + QStringLiteral(" (") +
                              className +
                              QStringLiteral(") is installed, please log off/on again, or restart your computer"),
                          TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK});
        }
        return false;
    }
}

bool TOfficeConnection::isCreatedApplication(const ole::OleObject& application) const
{
    if (sameObject(FCreatedApplication, application))
        return true;
    const std::int64_t created = FCreatedProcessId;
    return created != 0 && FProcesses->processIdOf(application) == created;
}

void TOfficeConnection::adoptRunningApplication(const ole::OleObject& application, bool startedByJob)
{
    // A running Word is the job's own only when it is the very Word the job
    // created (Word registers itself as running); its process is known only
    // then.
    if (isCreatedApplication(application)) {
        FWeCreatedApplication = true;
    } else {
        FWeCreatedApplication = startedByJob;
        FCreatedProcessId = 0;
        FCreatedApplication.reset();
    }
    setApplication(application);
}

void TOfficeConnection::connectOfficeApplication()
{
    TSettingsBaseWithList& settings = FHost.jobSettings();
    const QString className = applicationClassString();
    const QString programName = GetProgramName();

    FWeCreatedApplication = false;
    applyCallCeilings(FHost.jobIsInteractive());
    ole::OleObject running;
    bool connected = getActiveApplication(settings.AppVersion(), FIdentity, running);
    if (connected) {
        adoptRunningApplication(running, false);
    } else {
        connected = createOfficeApplication();
        if (!connected && FStartedHostWent) {
            // Started, then gone before it answered: once more with a new
            // Word, as a restart during the job would.
            DefaultLogger()->logInfo(FIdentity.msapp + QStringLiteral(" went while it was started; starting it once more"));
            connected = createOfficeApplication();
            if (!connected && FStartedHostWent) {
                const QString text = FIdentity.msapp + QStringLiteral(" was started twice and stopped both times before it answered (") +
                                     FStartFailure + QStringLiteral(")");
                FHost.addErrorRow(text);
                FNoOfficeApplication = true;
                throw Exception(text);
            }
        }
    }

    if (!connected) {
        FHost.addErrorRow(FIdentity.msapp +
                          QStringLiteral(" is either not installed, it's installation needs to be repaired, or its "
                                         "bitness ") +
                          QStringLiteral("(x32) is different to that of ") + programName + QStringLiteral(" (x64)") +
                          QStringLiteral(" when it must be identical (solve by reinstalling ") + programName +
                          QStringLiteral(")"));
        const QString exeLocation = settings.ExeLocation();
        if (!exeLocation.isEmpty() && QFileInfo(exeLocation).isFile()) {
            if (!startProgramFile(exeLocation, running))
                throw Exception(QStringLiteral("Could not restart ") + className +
                                QStringLiteral(" based on the path ") + exeLocation);
            // Started by the job through its program file: quit at the end;
            // it is a host of the user's, so it is never ended.
            adoptRunningApplication(running, true);
        } else {
            const int answer = FHost.askUser(
                QStringLiteral("Unable to start ") + FIdentity.msapp + QStringLiteral(" automatically. Please start ") +
                    FIdentity.msapp + QStringLiteral(" manually, then click Ok to continue, or Cancel to abort"),
                TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
            if (answer != mrOk || !getActiveApplication(settings.AppVersion(), FIdentity, running)) {
                const QString text =
                    FIdentity.msapp +
                    QStringLiteral(" is not installed\r\nPlease install (or reinstall) it. Also check Task Manager "
                                   "(Ctrl+Alt+Del) and kill it if running\r\n") +
                    QStringLiteral("Set the EXE location path so that ") + programName +
                    QStringLiteral(" can find and start it automatically");
                FHost.addErrorRow(text);
                FNoOfficeApplication = true;
                throw Exception(text);
            }
            // The user started this Word: it is never quit.
            adoptRunningApplication(running, false);
        }
    }

    FHost.officeConnected();
    FConnectedAtMs = FProcesses->elapsedMs();
    DefaultLogger()->logInfo(QStringLiteral("connected to application ") + className);
    FIsPowerPoint = className.left(22) == QLatin1String("PowerPoint.Application");
    readVersion();
    DefaultLogger()->logInfo(QStringLiteral("FOfficeApplicationVersion = ") + FOfficeApplicationVersion);
    FKeepSavedOptions = sameObject(FOptionsSavedFrom, currentApplication());
    initOfficeApplication();
    FHost.setTimeoutTimerEnabled(true);
}

bool TOfficeConnection::startProgramFile(const QString& program, ole::OleObject& application)
{
    // The host program is started directly (never through a shell or the
    // desktop) as a host of the user's, which registers itself once it
    // listens; the job attaches to it as soon as it is there.
    DefaultLogger()->logDebug(QStringLiteral("starting %s"), {program});
    if (!FProcesses->startProgram(program, {QStringLiteral("--user")})) {
        DefaultLogger()->logError(QStringLiteral("cannot start ") + program);
        return false;
    }
    const int appVersion = FHost.jobSettings().AppVersion();
    const QDeadlineTimer deadline(programStartWaitMs);
    for (int waited = 0; waited < programStartWaitMs && !deadline.hasExpired(); waited += programStartPollMs) {
        FProcesses->sleep(programStartPollMs);
        if (getActiveApplication(appVersion, FIdentity, application))
            return true;
    }
    return false;
}

void TOfficeConnection::readVersion()
{
    try {
        FOfficeApplicationVersion = currentApplication().get(QStringLiteral("Version")).toString();
    } catch (const ole::EOleSysError& e) {
        if (e.message() == callRejected) {
            FHost.askUser(QStringLiteral("The active instance of ") + applicationClassString() +
                              QStringLiteral(" is in interactive mode. Close all dialogs and active editing and try "
                                             "again."),
                          TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
            AbortOperation();
        }
        // Any other error leaves the version as it was.
    }
}

ole::OleObject TOfficeConnection::connectedApplication()
{
    if (FHost.notRespondingShown())
        FHost.hideNotRespondingDialog();
    return currentApplication();
}

ole::OleObject TOfficeConnection::officeApplication()
{
    if (ole::OleObject application = connectedApplication(); !application.isNull())
        return application;
    FHost.setTimeoutTimerEnabled(false);
    FHost.addJobErrorRow(TranslateFormat(10440, QStringLiteral("%s restarted, reinit commencing"), {FIdentity.msapp}));
    connectOfficeApplication();
    return currentApplication();
}

bool TOfficeConnection::oldVersion() const
{
    return FOfficeApplicationVersion == QLatin1String("10.0") || FOfficeApplicationVersion == QLatin1String("12.0");
}

bool TOfficeConnection::guardedStep(const std::function<void(const ole::OleObject&)>& step, bool reconnect)
{
    ole::OleObject application;
    try {
        application = reconnect ? officeApplication() : connectedApplication();
    } catch (...) {
        return false;
    }
    if (application.isNull())
        return false;
    try {
        step(application);
    } catch (...) {
        // A step Word refuses is skipped; the next one runs.
    }
    return true;
}

void TOfficeConnection::initOfficeApplication()
{
    TSettingsBaseWithList& settings = FHost.jobSettings();
    const bool keepVisible = settings.KeepVisible();
    const bool old = oldVersion();
    const bool keep = FKeepSavedOptions;
    // The steps use the Word just connected; when the connection is cleared
    // meanwhile they stop, and the job's next Word call reconnects (a
    // reconnection from inside the preparation would prepare Word within
    // Word's preparation).
    auto initStep = [this](const std::function<void(const ole::OleObject&)>& step) {
        return this->guardedStep(step, false);
    };

    if (!FIsPowerPoint)
        initStep([&](const ole::OleObject& word) { word.put(QStringLiteral("Visible"), keepVisible); });
    if (keepVisible)
        initStep([&](const ole::OleObject& word) { word.call(QStringLiteral("Activate")); });
    initStep([&](const ole::OleObject& word) {
        word.put(QStringLiteral("DisplayAlerts"), std::int32_t(settings.AllowAlerts() ? -1 : 0));
    });
    if (!old)
        initStep([&](const ole::OleObject& word) { word.put(QStringLiteral("ScreenUpdating"), keepVisible); });
    if (!old)
        initStep([&](const ole::OleObject& word) {
            if (!keep) {
                FOldEnableAutoRecover = ole::OleVariant();
                FOldEnableAutoRecover = word.get(QStringLiteral("EnableAutoRecover"));
            }
            word.put(QStringLiteral("EnableAutoRecover"), false);
        });
    initStep([&](const ole::OleObject& word) {
        if (!keep) {
            FOldAutomationSecurity = ole::OleVariant();
            FOldAutomationSecurity = word.get(QStringLiteral("AutomationSecurity"));
        }
        word.put(QStringLiteral("AutomationSecurity"), std::int32_t(3));
    });
    if (!old)
        initStep([&](const ole::OleObject& word) {
            if (!keep) {
                FOldApplicationSecurity = ole::OleVariant();
                FOldApplicationSecurity = word.get(QStringLiteral("ApplicationSecurity"));
            }
            word.put(QStringLiteral("ApplicationSecurity"), std::int32_t(3));
        });
    initStep([&](const ole::OleObject& word) { word.put(QStringLiteral("AskToUpdateLinks"), false); });
    if (settings.DisableAddins()) {
        try {
            disableAddIns();
        } catch (...) {
        }
    }
    if (!old)
        initStep([&](const ole::OleObject& word) {
            if (!keep) {
                FOldEnableEvents.reset();
                FOldEnableEvents = word.get(QStringLiteral("EnableEvents")).toBool();
            }
            word.put(QStringLiteral("EnableEvents"), false);
        });
    FOptionsSavedFrom = currentApplication().dispatch();
}

void TOfficeConnection::closeOfficeApplication([[maybe_unused]] bool forceQuit)
{
    TSettingsBaseWithList& settings = FHost.jobSettings();
    FHost.setTimeoutTimerEnabled(false);
    const bool haveWord = !FNoOfficeApplication;
    const bool old = oldVersion();
    // Steps that need Word stop once Word cannot be had, so a lost Word is
    // not started again and again only to be put back. A Word whose host has
    // gone took its options with it: no Word is started only to be put back
    // and quit.
    bool available = !applicationGone();
    auto step = [&](bool condition, const std::function<void(const ole::OleObject&)>& action) {
        if (condition && available)
            available = guardedStep(action, true);
    };

    step(haveWord, [](const ole::OleObject& word) { word.put(QStringLiteral("DisplayAlerts"), std::int32_t(-1)); });
    step(haveWord && !old, [](const ole::OleObject& word) { word.put(QStringLiteral("ScreenUpdating"), true); });
    step(haveWord && !old && !FOldEnableAutoRecover.isEmpty(), [this](const ole::OleObject& word) {
        word.put(QStringLiteral("EnableAutoRecover"), FOldEnableAutoRecover);
    });
    step(haveWord && !FOldAutomationSecurity.isEmpty(), [this](const ole::OleObject& word) {
        word.put(QStringLiteral("AutomationSecurity"), FOldAutomationSecurity);
    });
    step(haveWord && !old && !FOldApplicationSecurity.isEmpty(), [this](const ole::OleObject& word) {
        word.put(QStringLiteral("ApplicationSecurity"), FOldApplicationSecurity);
    });
    if (settings.DisableAddins() && available && !FDisabledAddIns.empty()) {
        try {
            restoreAddIns();
        } catch (...) {
        }
    }
    step(haveWord && !old && FOldEnableEvents.has_value(), [this](const ole::OleObject& word) {
        word.put(QStringLiteral("EnableEvents"), *FOldEnableEvents);
    });
    try {
        if (beforeQuitOfficeApplication)
            beforeQuitOfficeApplication();
    } catch (...) {
    }
    const ole::OleObject application = currentApplication();
    // Only a Word the job started is quit; a forced quit (a restart) does not
    // quit a Word the user runs either.
    if (FWeCreatedApplication && !application.isNull()) {
        try {
            application.call(QStringLiteral("Quit"));
        } catch (...) {
        }
    }
    setApplication(ole::OleObject());
    FOptionsSavedFrom.reset();
    FKeepSavedOptions = false;
    if (!forceQuit)
        discardSpareApplication();
}

void TOfficeConnection::disableAddIns()
{
    const ole::OleObject application = connectedApplication();
    const ole::OleObject addIns = application.getObject(QStringLiteral("AddIns"));
    const int count = addIns.get(QStringLiteral("Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        const ole::OleObject item = addIns.getObject(QStringLiteral("Item"), {ole::OleVariant(std::int32_t(i))});
        if (!item.get(QStringLiteral("Installed")).toBool())
            continue;
        const QString name = item.get(QStringLiteral("Name")).toString();
        auto addIn = std::make_unique<TAddIn>(application, i);
        FDisabledAddIns.emplace_back(name, std::move(addIn));
    }
}

void TOfficeConnection::restoreAddIns()
{
    // Last first; an add-in Word refuses does not keep the others off.
    while (!FDisabledAddIns.empty()) {
        std::unique_ptr<TAddIn> addIn = std::move(FDisabledAddIns.back().second);
        FDisabledAddIns.pop_back();
        try {
            addIn->restore(officeApplication());
        } catch (...) {
        }
    }
}

std::vector<QString> TOfficeConnection::disabledAddInNames() const
{
    std::vector<QString> names;
    for (const auto& entry : FDisabledAddIns)
        names.push_back(entry.first);
    return names;
}

void TOfficeConnection::checkRestartCount(int documentsProcessed, int documentsInJob)
{
    const int every = FHost.jobSettings().RestartDocCount();
    if (every <= 0)
        return;
    const int sinceRestart = (documentsProcessed + 1) % every;
    if (sinceRestart == 0) {
        closeOfficeApplication(true);
        // The Word before goes while the next one is connected: the wait
        // for its process to end overlaps the new connection's first calls.
        // Its id is no longer the job's Word's meanwhile, so a process that
        // takes it over once it has gone is never taken for the job's.
        const std::int64_t before = FWeCreatedApplication ? FCreatedProcessId.exchange(0) : 0;
        try {
            connectOfficeApplication();
        } catch (...) {
            endCreatedProcess(before);
            throw;
        }
        endCreatedProcess(before);
    }
    // Only a Word of the job's own in a host process is restarted by
    // starting another; one the user runs is attached to again.
    const int untilRestart = every - sinceRestart;
    const std::int64_t tookMs = FProcesses->elapsedMs() - FConnectedAtMs;
    const bool soon = untilRestart <= spareLeadDocuments
                      || (sinceRestart > 0 && tookMs > 0 && tookMs * untilRestart <= spareLeadMs * sinceRestart);
    // A job that ends before its next restart would only start a Word to
    // end it again, and wait for it at its end.
    const bool reached = documentsInJob < 0 || documentsProcessed + untilRestart <= documentsInJob;
    if (soon && reached && FWeCreatedApplication && FCreatedProcessId != 0 && !FSpare)
        startSpareApplication();
}

void TOfficeConnection::startSpareApplication()
{
    const QString className = applicationClassString();
    DefaultLogger()->logDebug(QStringLiteral("starting the next %s ahead"), {className});
    FSpare = TSpareApplication::start(className, FProcesses);
}

ole::OleObject TOfficeConnection::takeSpareApplication(const QString& className)
{
    const std::shared_ptr<TSpareApplication> spare = std::exchange(FSpare, nullptr);
    if (!spare)
        return {};
    ole::OleObject application = spare->take();
    // One that failed to start, or went meanwhile, is not used: the restart
    // starts Word itself, and reports what fails then.
    if (application.isNull())
        return {};
    if (className.compare(spare->className(), Qt::CaseInsensitive) != 0 || serverGone(application)) {
        TSpareApplication::endUnused(std::move(application), *FProcesses);
        return {};
    }
    return application;
}

void TOfficeConnection::discardSpareApplication()
{
    if (const std::shared_ptr<TSpareApplication> spare = std::exchange(FSpare, nullptr))
        spare->discard(spareStartWaitMs);
}

void TOfficeConnection::killApplication()
{
    // Only the process of a Word the job started; never by name, never a
    // Word the user runs, never this process.
    endCreatedProcess(FWeCreatedApplication ? FCreatedProcessId.load() : 0);
}

void TOfficeConnection::endCreatedProcess(std::int64_t pid)
{
    // Nothing of the job's to end (an attached Word, or one that runs inside
    // this process): waiting for it to go would only slow every restart.
    if (pid == 0)
        return;
    DefaultLogger()->logDebug(QStringLiteral("ending process %d"), {static_cast<long long>(pid)});
    // Asked to end, then killed; the wait lasts until the host has gone (at
    // once for a host that Quit already ended), about a second at most.
    // A process that is gone is forgotten, so its id, once reused, is never
    // signalled.
    if (endProcessAndWait(*FProcesses, pid, killForceAfterMs)) {
        std::int64_t expected = pid;
        FCreatedProcessId.compare_exchange_strong(expected, 0);
    }
}

void TOfficeConnection::clearOfficePointer()
{
    setApplication(ole::OleObject());
}

void TOfficeConnection::restartStuckApplication()
{
    // The job's own host is ended: the call the job thread is stuck in fails
    // as a gone host's, and its next Word call finds the host gone and
    // reconnects. The connection itself is left to the job thread.
    if (FWeCreatedApplication && FCreatedProcessId != 0) {
        try {
            killApplication();
        } catch (const Exception& e) {
            DefaultLogger()->logError(QStringLiteral("error ending ") + FIdentity.msapp, &e);
        } catch (...) {
        }
        return;
    }
    // Nothing of the job's to end (a Word in this process, or the user's):
    // the connection is cleared, so the job thread reconnects.
    clearOfficePointer();
}

} // namespace scribane
