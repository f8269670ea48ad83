// The program entry: the application object, the product's main window and
// its message loop. Without a display the program runs on Qt's offscreen
// platform in service mode, so a "/G" job runs unattended on a server, no
// box waits for a click nobody can give and no window is painted.

#include "foundation/context/registration.h"
#include "foundation/files/environment.h"
#include "foundation/files/identity.h"
#include "foundation/logging/crash_report.h"
#include "foundation/logging/logging.h"
#include "foundation/threads/messages.h"
#include "foundation/windows/unpainted_windows.h"
#include "foundation/windows/unseen_windows.h"
#include "platform/rtl/exception.h"
#include "platform/system/gsf_library.h"
#include "platform/secrets/secret_store.h"
#include "platform/system/local_time_zone.h"
#include "platform/word/dialogs/word_dialogs.h"
#include "platform/excel/excel_registration.h"
#include "platform/olehost/wire_fault_log.h"
#include "platform/olehost/word_host_program.h"
#include "platform/word/word_registration.h"
#include "shell/main_window/command_line_switches.h"
#include "shell/main_window/file_open_server.h"
#include "shell/main_window/main_form.h"
#include "shell/main_window/unseen_look.h"
#include "sharepoint/easy_sharepoint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>

namespace {

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = (text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// "--help" and "--version" answer before anything starts (no display, no
// files of the user's touched); -1 when neither is given.
int answerInformationSwitches(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString parameter = QString::fromLocal8Bit(argv[i]);
        if (scribane::IsHelpSwitch(parameter) && scribane::IsCommandLineSwitch(parameter)) {
            printLine(stdout, scribane::CommandLineHelpText());
            return 0;
        }
        if (scribane::IsVersionSwitch(parameter) && scribane::IsCommandLineSwitch(parameter)) {
            printLine(stdout, scribane::VersionText());
            return 0;
        }
    }
    return -1;
}

// The settings, the log and the program's data live below the user's data
// folder; without one (HOME not an absolute path, and no XDG_DATA_HOME that
// is) nothing can run. Empty when the folder is known, else what stderr
// says.
QString userFoldersProblem()
{
    try {
        scribane::GetDataFileFolder();
        return {};
    } catch (const scribane::Exception&) {
        return QStringLiteral("the user's folders cannot be found: HOME (\"%1\") and XDG_DATA_HOME (\"%2\") are not "
                              "absolute paths; set HOME to the user's home folder")
            .arg(qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
    }
}

bool noDisplay()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Without a display the offscreen platform says, on every run, that it
// cannot raise windows and that it made a runtime folder itself: notices
// about the missing display, not about the job. A cron run's stderr (mailed
// to its owner) keeps only what concerns the run.
QtMessageHandler qtHandler = nullptr;

void dropDisplayNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        (message.startsWith(QLatin1String("This plugin does not support ")) ||
         message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
        return;
    qtHandler(type, context, message);
}

// The log level of the command line: "/debug" and "/loglevel=<name>" in
// every spelling the command line accepts ("-debug", "--loglevel=...").
void startLogging()
{
    scribane::StartLoggingLayer();
    // libgsf's own warnings about damaged compound files go to the log, in
    // this process and in the Word hosts it starts.
    scribane::platform::SetLibraryMessageSink([](const QString& message) { scribane::DefaultLogger()->logWarning(message); });
    qputenv(scribane::platform::LibraryLogVariable, QFile::encodeName(scribane::DefaultLogger()->LogFileName()));
    // From here on a crash leaves bugreport.txt beside the log.
    scribane::InstallCrashReport();
    const QStringList parameters = scribane::environment()->parameters();
    const bool doubleDash = std::any_of(parameters.begin(), parameters.end(), [](const QString& parameter) {
        return parameter.startsWith(QStringLiteral("--"));
    });
    if (!doubleDash)
        return;
    QStringList normalized;
    for (const QString& parameter : parameters)
        normalized << scribane::NormalizedSwitch(parameter);
    scribane::ApplyLogLevelSwitches(normalized);
}

// A job's Word runs in host processes: "Word.Application" starts the host
// program installed beside this one, and the hosts the user started can be
// attached to. The Word dialogs' private Word stays in this process, where
// its dialogs show. A missing host program is not replaced by a Word inside
// this process (a stuck or crashing Word would then take the program with
// it): the log names the missing file, and a job ends with the "not installed" messages
// of a Word that cannot be started.
void registerWordHosts()
{
    scribane::word::registerWordStandIn();
    const QString hostProgram = scribane::olehost::installedWordHostProgram();
    if (!QFileInfo(hostProgram).isExecutable())
        scribane::DefaultLogger()->logError(
            QStringLiteral("The Word host program %s is missing; Word cannot be started"), {hostProgram});
    scribane::olehost::registerWordHostProgram(hostProgram);
    scribane::olehost::setWireFaultLog(
        [](const QString& text) { scribane::DefaultLogger()->logError(text); });
}

int run()
{
    startLogging();
    scribane::StartApplicationContextUnit();
    registerWordHosts();
    scribane::excel::registerExcelStandIn();
    scribane::word::dialogs::registerWordDialogs();
    scribane::SetApplicationTitle(QStringLiteral("Scribane"));

    // Files sent to the running program ([FileOpen("...")]) open in its window.
    scribane::SetFileOpenServerName(scribane::DefaultFileOpenServerName());
    auto form = scribane::createForm<scribane::TForm1>();
    // "/UNINSTALL" ends the program before the window is of any use.
    if (!form->terminationRequested())
        scribane::ShowWindow(form.get());
    const int exitCode = QApplication::exec();
    // A job thread still ending (closing Word) is let finish before the
    // window goes.
    scribane::LetJobThreadsFinish(*form);
    // Per-user data that cannot be written keeps its old file; an unattended
    // run fails for it.
    int code = exitCode;
    if (const QString unsaved = form->saveRegistryAtEnd(); !unsaved.isEmpty() && form->unattendedRun()) {
        form->noteExitCode(2, unsaved);
        code = std::max(code, 2);
    }
    // An unattended run says what it did, and why it failed when it did.
    if (const QString summary = form->unattendedSummary(); !summary.isEmpty())
        printLine(stdout, summary);
    if (code != 0)
        for (const QString& reason : form->exitReasons())
            printLine(stderr, QStringLiteral("scribane: ") + reason);
    form.reset();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    scribane::platform::readLocalTimeZoneOnce();
    if (const int answered = answerInformationSwitches(argc, argv); answered >= 0)
        return answered;
    if (noDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtHandler = qInstallMessageHandler(dropDisplayNotices);
    }
    QApplication app(argc, argv);
    // A switch with a typing error would otherwise let a job run as if it
    // were not there: nothing starts.
    if (const QString unknown = scribane::FirstUnknownSwitch(QCoreApplication::arguments().mid(1)); !unknown.isEmpty()) {
        printLine(stderr, QStringLiteral("scribane: unknown switch %1 (scribane --help lists the switches)").arg(unknown));
        return 1;
    }
    // A log level with a typing error, named as it was typed.
    if (const QString unknown = scribane::UnknownLogLevelText(QCoreApplication::arguments().mid(1)); !unknown.isEmpty()) {
        printLine(stderr, QStringLiteral("scribane: ") + unknown);
        return 1;
    }
    // A run of the job, named on the command line or in a "/Z=" file.
    const bool runsAJob = scribane::HasRunSwitch(QCoreApplication::arguments().mid(1));
    // Without a display nobody sees the window: only a run of the job
    // ("/G", "/GS") ends by itself, anything else would wait for ever.
    if (noDisplay() && !runsAJob && !scribane::EndsWithoutAWindow(QCoreApplication::arguments().mid(1))) {
        printLine(stderr, QStringLiteral("scribane: ") + scribane::NoDisplayNeedsRunSwitchText());
        return 1;
    }
    if (const QString problem = userFoldersProblem(); !problem.isEmpty()) {
        printLine(stderr, QStringLiteral("scribane: ") + problem);
        return 1;
    }
    // Numbers as text use "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // Unattended (no display, or a job run with "/G" or "/GS" from a
    // desktop's terminal, a script or a launcher): no box waits for an
    // answer; what it would say goes to the log, the reason for a run that
    // did not start to stderr, and the run ends with its exit code. Without
    // a display no window is painted either (nobody sees one; its rows and
    // counts are kept all the same).
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (offscreen || runsAJob)
        scribane::SetServiceModeForced(true);
    std::unique_ptr<scribane::TUnpaintedWindows> unpainted;
    if (offscreen) {
        // The main window and a job's status window are built (what they
        // hold is read for the summary, the report and the exit code) but
        // never shown, laid out or painted; any other window that shows is
        // left unpainted. What only a person would look at (the standard
        // pictures, the help panel) is not made at all.
        scribane::SetWindowsUnseen(true);
        scribane::UseUnseenLook(app);
        unpainted = std::make_unique<scribane::TUnpaintedWindows>(app);
    }
    // SharePoint libraries are reached for real (tests keep the default
    // objects, which reach no server, unless they install these).
    scribane::SetSharePointFactory(scribane::SharePointObjectsFactory());
    // Remembered SharePoint log-ons live in the desktop's Secret Service
    // (tests keep the in-memory store).
    scribane::platform::SetSecretStore(std::make_shared<scribane::platform::KeychainSecretStore>(QStringLiteral("Scribane")));

    int code = 0;
    try {
        code = run();
    } catch (const scribane::EAbort&) {
        code = 1;
    } catch (const scribane::Exception& e) {
        printLine(stderr, QStringLiteral("scribane: ") + e.message());
        // Logging and telling may fail for the same reason the start did:
        // the program still ends with its exit code, never an abort.
        try {
            scribane::LogErrorToFiles(scribane::lvError, QStringLiteral("The program could not start"), &e);
            scribane::ShowError(e.message());
        } catch (...) {
        }
        code = 1;
    }
    try {
        scribane::FinishApplicationContextUnit();
        scribane::FinishLogging();
    } catch (const scribane::Exception& e) {
        printLine(stderr, QStringLiteral("scribane: ") + e.message());
        code = std::max(code, 1);
    }
    return code;
}
