/*
 * Drives TOfficeConnection against a fake Word registration, a fake process table and a fake
 * job-thread host, then checks what the connection did to each of them. A Connection bundles the
 * three fakes. The tests follow the connection's own order of calls: connectOfficeApplication
 * first, then officeApplication and checkRestartCount for each document, and at the end
 * closeOfficeApplication and killApplication. The fakes record options put, calls made, questions
 * asked, rows written, host events, and process starts, ends and pauses. The fake process table
 * also keeps a clock (nowMs) that the tests advance by hand. The groups cover attaching or
 * starting, preparing and restoring options, failures to start, add-ins, restarts with a spare
 * Word, ending processes and lost connections.
 */
#include "engine/connection/office_connection.h"

#include "fake_office.h"
#include "foundation/context/registration.h"
#include "foundation/files/shell_open.h"
#include "platform/rtl/exception.h"

#include <gtest/gtest.h>

#include <numeric>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace scribane {
namespace {

using testing::FakeJobThreadHost;
using testing::FakeProcesses;
using testing::FakeWord;
using testing::FakeWordRegistration;

// One job's connection to a fake Word.
struct Connection {
    FakeJobThreadHost host;
    // Shared with the connection, so the test reads and drives the same process table that the
    // connection starts, ends and waits on.
    std::shared_ptr<FakeProcesses> processes = std::make_shared<FakeProcesses>();
    // Declared last so that host and processes exist before the connection that is given them;
    // members are built in declaration order.
    TOfficeConnection connection{host, testing::fakeWordIdentity(), processes};
};

// Words each started in a process of its own that `c`'s job knows (ids from
// 5000 on).
std::function<std::shared_ptr<FakeWord>()> wordsInProcessesOf(Connection& c)
{
    // A shared_ptr lets every copy of the factory count on from one value. It is atomic because
    // spares are made on a thread of their own. The first Word gets 5000, the next 5001, and so
    // on.
    auto nextPid = std::make_shared<std::atomic<std::int64_t>>(5000);
    // Captures c by reference, so the Connection must outlive any registration that uses this
    // factory.
    return [&c, nextPid] {
        const std::int64_t pid = (*nextPid)++;
        // The process is marked running before the Word exists, so the connection finds its id
        // running when it later asks it to end.
        c.processes->start(pid);
        return std::make_shared<FakeWord>(QStringLiteral("16.0"), pid);
    };
}

// Installs a shell opener for one test and puts the previous one back.
struct ScopedShellOpener {
    // SetShellOpener hands back the opener it replaces. The destructor puts that one back even
    // when an assertion has already failed the test.
    explicit ScopedShellOpener(ShellOpener opener) : previous(SetShellOpener(std::move(opener))) {}
    ~ScopedShellOpener() { SetShellOpener(previous); }
    ShellOpener previous;
};

QString notInstalledText()
{
    return QStringLiteral("Microsoft Word is not installed\r\nPlease install (or reinstall) it. Also check Task "
                          "Manager (Ctrl+Alt+Del) and kill it if running\r\nSet the EXE location path so that ") +
           GetProgramName() + QStringLiteral(" can find and start it automatically");
}

QString bitnessText()
{
    return QStringLiteral("Microsoft Word is either not installed, it's installation needs to be repaired, or its "
                          "bitness (x32) is different to that of ") +
           GetProgramName() + QStringLiteral(" (x64) when it must be identical (solve by reinstalling ") +
           GetProgramName() + QStringLiteral(")");
}

// Runs action and returns "ClassName: message" for an Exception it throws, or an empty string when
// it returns normally. Exceptions of other types are not caught here.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return QString();
}

// --- attach or start ---------------------------------------------------------

TEST(OfficeConnection, AttachesToARunningWordAndNeverQuitsIt)
{
    auto running = std::make_shared<FakeWord>(QStringLiteral("16.0"), 777);
    // Preset to 1 so the test can tell the job's value, 3, from the user's value, which close must
    // bring back.
    running->presetOption(QStringLiteral("AutomationSecurity"), std::int32_t(1));
    // This factory would make a new Word, so created() staying empty shows that the connection
    // attached to the running one instead.
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(); });
    FakeWordRegistration::run(running);
    Connection c;
    c.connection.connectOfficeApplication();

    EXPECT_FALSE(c.connection.weCreatedApplication());
    EXPECT_TRUE(registration.created().empty());
    // Zero because the job started no process of its own for this Word.
    EXPECT_EQ(c.connection.createdProcessId(), 0);
    EXPECT_EQ(c.connection.officeApplicationVersion(), QStringLiteral("16.0"));
    // Attaching reports connected and turns the timer on, in that order.
    EXPECT_EQ(c.host.events(), QStringList({"connected", "timer on"}));
    EXPECT_EQ(running->option(QStringLiteral("AutomationSecurity")).toInt(), 3);

    c.connection.closeOfficeApplication(false);
    EXPECT_EQ(running->quitCount(), 0);
    EXPECT_EQ(running->option(QStringLiteral("AutomationSecurity")).toInt(), 1);
    // Even a forced close (a restart) leaves the user's Word running.
    c.connection.connectOfficeApplication();
    c.connection.closeOfficeApplication(true);
    EXPECT_EQ(running->quitCount(), 0);
}

TEST(OfficeConnection, StartsWordWhenNoneRunsAndQuitsItAtTheEnd)
{
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(QStringLiteral("16.0"), 4242); });
    Connection c;
    c.connection.connectOfficeApplication();

    ASSERT_EQ(registration.created().size(), 1u);
    const auto word = registration.created().front();
    EXPECT_TRUE(c.connection.weCreatedApplication());
    EXPECT_EQ(c.connection.createdProcessId(), 4242);
    // Starting Word through the registration on the first try writes no row to the host.
    EXPECT_TRUE(c.host.rows().isEmpty());

    c.connection.closeOfficeApplication(false);
    EXPECT_EQ(word->quitCount(), 1);
    // Quit is the last call this Word sees, after its options have been put back.
    EXPECT_EQ(word->log().back(), QStringLiteral("call Quit"));
    EXPECT_EQ(c.host.events().back(), QStringLiteral("timer off"));
}

TEST(OfficeConnection, AJobWordThatRegisteredItselfStaysTheJobsAfterAReconnect)
{
    FakeWordRegistration registration([] {
        auto word = std::make_shared<FakeWord>(QStringLiteral("16.0"), 4242);
        FakeWordRegistration::run(word); // Word registers itself as running
        return word;
    });
    Connection c;
    c.connection.connectOfficeApplication();
    // Dropping the pointer makes the next officeApplication look Word up again. It finds the
    // registered one, so no second Word is made.
    c.connection.clearOfficePointer();
    c.connection.officeApplication(); // attaches to the Word it started

    ASSERT_EQ(registration.created().size(), 1u);
    // The Word found by the look-up still counts as the job's own, so it is still quit, once, at
    // close.
    EXPECT_TRUE(c.connection.weCreatedApplication());
    EXPECT_EQ(c.connection.createdProcessId(), 4242);
    c.connection.closeOfficeApplication(false);
    EXPECT_EQ(registration.created().front()->quitCount(), 1);
}

// --- preparing Word and putting it back --------------------------------------

TEST(OfficeConnection, PreparesWordForTheJobAndPutsTheOptionsBack)
{
    auto running = std::make_shared<FakeWord>();
    running->presetOption(QStringLiteral("AutomationSecurity"), std::int32_t(2));
    running->presetOption(QStringLiteral("ApplicationSecurity"), std::int32_t(2));
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    // With both settings on, the preparation puts Visible=True and DisplayAlerts=-1, and it is the
    // only case that calls Activate.
    c.host.settings().SetKeepVisible(true);
    c.host.settings().SetAllowAlerts(true);
    c.connection.connectOfficeApplication();

    // Puts are listed first, in the order of the preparation, and calls after them. The only call
    // is Activate, made after every put.
    EXPECT_EQ(running->logStartingWith(QStringLiteral("put ")) + running->logStartingWith(QStringLiteral("call ")),
              QStringList({"put Visible=True", "put DisplayAlerts=-1", "put ScreenUpdating=True",
                           "put EnableAutoRecover=False", "put AutomationSecurity=3", "put ApplicationSecurity=3",
                           "put AskToUpdateLinks=False", "put EnableEvents=False", "call Activate"}));

    running->clearLog();
    c.connection.closeOfficeApplication(false);
    // Both securities come back as the 2 preset before connect. Visible and AskToUpdateLinks are
    // not put back at all.
    EXPECT_EQ(running->logStartingWith(QStringLiteral("put ")),
              QStringList({"put DisplayAlerts=-1", "put ScreenUpdating=True", "put EnableAutoRecover=True",
                           "put AutomationSecurity=2", "put ApplicationSecurity=2", "put EnableEvents=True"}));
}

TEST(OfficeConnection, HiddenWordWithoutAlerts)
{
    auto running = std::make_shared<FakeWord>();
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    c.connection.connectOfficeApplication();
    EXPECT_EQ(running->option(QStringLiteral("Visible")).toBool(), false);
    EXPECT_EQ(running->option(QStringLiteral("ScreenUpdating")).toBool(), false);
    // Without the two settings, Word stays hidden, screen updating is off and alerts are 0.
    EXPECT_EQ(running->option(QStringLiteral("DisplayAlerts")).toInt(), 0);
    // Activate is called only for a visible Word.
    EXPECT_TRUE(running->logStartingWith(QStringLiteral("call Activate")).isEmpty());
    // Alerts always end at "all"; visibility stays as the job left it.
    c.connection.closeOfficeApplication(false);
    // DisplayAlerts is put back to -1 whatever the job used, while Visible stays false.
    EXPECT_EQ(running->option(QStringLiteral("DisplayAlerts")).toInt(), -1);
    EXPECT_EQ(running->option(QStringLiteral("Visible")).toBool(), false);
}

TEST(OfficeConnection, OlderWordSkipsTheNewerOptions)
{
    // Members the table expects untouched, at both connect and close, for the versions marked to
    // skip them.
    const std::set<QString> newer = {"ScreenUpdating", "EnableAutoRecover", "ApplicationSecurity", "EnableEvents"};
    struct Case {
        QString version;
        bool skipsNewer;
    };
    // Only "12.0" and "10.0" skip them here. "11.0", "16.0" and "12" (without ".0") touch every
    // one, so the expectation follows the exact string rather than the number.
    for (const Case& test : {Case{"12.0", true}, Case{"10.0", true}, Case{"16.0", false}, Case{"11.0", false},
                             Case{"12", false}}) {
        auto running = std::make_shared<FakeWord>(test.version);
        FakeWordRegistration registration;
        FakeWordRegistration::run(running);
        Connection c;
        c.connection.connectOfficeApplication();
        c.connection.closeOfficeApplication(false);
        const std::set<QString> touched = running->touchedMembers();
        for (const QString& member : newer)
            EXPECT_EQ(touched.count(member) == 0, test.skipsNewer)
                << test.version.toStdString() << " " << member.toStdString();
        // On every version AutomationSecurity and DisplayAlerts are each put twice: once when
        // preparing and once when putting back.
        EXPECT_EQ(running->logStartingWith(QStringLiteral("put AutomationSecurity")).size(), 2)
            << test.version.toStdString();
        EXPECT_EQ(running->logStartingWith(QStringLiteral("put DisplayAlerts")).size(), 2)
            << test.version.toStdString();
    }
}

TEST(OfficeConnection, AStepWordRefusesIsSkippedAndTheOthersRun)
{
    auto running = std::make_shared<FakeWord>();
    // Removed options make the fake refuse them. Their steps are skipped and the remaining steps
    // still run.
    running->removeOption(QStringLiteral("ApplicationSecurity"));
    running->removeOption(QStringLiteral("EnableAutoRecover"));
    running->presetOption(QStringLiteral("EnableEvents"), true);
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    c.connection.connectOfficeApplication();
    EXPECT_EQ(running->option(QStringLiteral("AskToUpdateLinks")).toBool(), false);
    // EnableEvents is set to False for the job and goes back to the preset true at close.
    EXPECT_EQ(running->option(QStringLiteral("EnableEvents")).toBool(), false);
    c.connection.closeOfficeApplication(false);
    EXPECT_EQ(running->option(QStringLiteral("EnableEvents")).toBool(), true);
}

TEST(OfficeConnection, AnOptionThatCouldNotBeReadIsNotPutBack)
{
    auto running = std::make_shared<FakeWord>();
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    // Reading fails: nothing is set, and at the end nothing is put back (a
    // guess, "False", would leave the user's Word without its events).
    running->failReading(QStringLiteral("EnableEvents"));
    running->failReading(QStringLiteral("AutomationSecurity"));
    c.connection.connectOfficeApplication();
    // Options the connection failed to read are left as the fake holds them: true and 1.
    EXPECT_EQ(running->option(QStringLiteral("EnableEvents")).toBool(), true);
    EXPECT_EQ(running->option(QStringLiteral("AutomationSecurity")).toInt(), 1);
    running->clearLog();
    c.connection.closeOfficeApplication(false);
    EXPECT_TRUE(running->logStartingWith(QStringLiteral("put EnableEvents")).isEmpty());
    EXPECT_TRUE(running->logStartingWith(QStringLiteral("put AutomationSecurity")).isEmpty());
    // An option that was read without trouble is still put back, next to the failed ones.
    EXPECT_EQ(running->logStartingWith(QStringLiteral("put EnableAutoRecover")),
              QStringList({"put EnableAutoRecover=True"}));
}

TEST(OfficeConnection, ReconnectingToTheSameWordKeepsTheUsersOptions)
{
    auto running = std::make_shared<FakeWord>();
    running->presetOption(QStringLiteral("AutomationSecurity"), std::int32_t(1));
    running->presetOption(QStringLiteral("EnableEvents"), true);
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    c.connection.connectOfficeApplication();
    c.connection.clearOfficePointer();
    c.connection.officeApplication(); // the same Word, now with the job's options
    c.connection.closeOfficeApplication(false);
    // The second connect read the job's own values (3 and False). Close still puts back the first
    // reading, 1 and true, so the user's options survive the reconnect.
    EXPECT_EQ(running->option(QStringLiteral("AutomationSecurity")).toInt(), 1);
    EXPECT_EQ(running->option(QStringLiteral("EnableEvents")).toBool(), true);
}

// --- Word's version --------------------------------------------------------

TEST(OfficeConnection, BusyWordEndsTheJobWithAWarningAndASilentAbort)
{
    auto running = std::make_shared<FakeWord>();
    // Reading Version fails with RPC_E_CALL_REJECTED, the one version error that stops the job
    // here.
    running->failVersion(ole::EOleSysError(ole::RPC_E_CALL_REJECTED));
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    // The section before the first ':' keeps only the class name. EAbort is the silent abort.
    EXPECT_EQ(messageOf([&] { c.connection.connectOfficeApplication(); }).section(QLatin1Char(':'), 0, 0),
              QStringLiteral("EAbort"));
    // Exactly one question is asked before the abort: a warning with OK only.
    ASSERT_EQ(c.host.questions().size(), 1u);
    EXPECT_EQ(c.host.questions()[0].text,
              QStringLiteral("The active instance of Test.Word is in interactive mode. Close all dialogs and active "
                             "editing and try again."));
    EXPECT_EQ(c.host.questions()[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(c.host.questions()[0].buttons, TMsgDlgButtons({TMsgDlgBtn::mbOK}));
    // No option is put on a Word that refused the version call.
    EXPECT_TRUE(running->logStartingWith(QStringLiteral("put ")).isEmpty());
    // Even so, the connection still counts as having a Word.
    EXPECT_FALSE(c.connection.noOfficeApplication());
}

TEST(OfficeConnection, OtherVersionErrorsAreIgnoredAndEveryStepRuns)
{
    auto running = std::make_shared<FakeWord>(QStringLiteral("12.0"));
    // Any other error from reading Version is swallowed, and the version stays empty.
    running->failVersion(ole::EOleSysError(ole::RPC_E_SERVERFAULT));
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    c.connection.connectOfficeApplication();
    EXPECT_EQ(c.connection.officeApplicationVersion(), QString());
    // The fake says "12.0", which would skip the newer options. The connection never read that
    // version, so it touches them all the same.
    EXPECT_EQ(running->touchedMembers().count(QStringLiteral("EnableEvents")), 1u);
    EXPECT_TRUE(c.host.questions().empty());
}

// --- Word that cannot be started ---------------------------------------------

// A host program started as the user's registers itself a while later: the
// job keeps looking for it, started directly (never through the desktop).
TEST(OfficeConnection, ProgramFileIsStartedAndTheJobAttachesToIt)
{
    QTemporaryDir folder;
    // An empty file at the configured path. Its start is recorded by the fake process table.
    const QString exe = folder.filePath(QStringLiteral("scribane-word-host"));
    QFile file(exe);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    FakeWordRegistration registration;
    auto started = std::make_shared<FakeWord>(QStringLiteral("16.0"), 5150);
    // Any use of the shell opener fails the test, because the program must be started as a
    // process.
    ScopedShellOpener opener([](const QString&) -> bool {
        ADD_FAILURE() << "a host program is started directly";
        return false;
    });
    Connection c;
    c.host.settings().SetExeLocation(exe);
    // Up and registered during the fifth pause.
    c.processes->onSleep = [started](size_t pauses) {
        if (pauses == 5)
            FakeWordRegistration::run(started);
    };
    c.connection.connectOfficeApplication();

    // Started once, by its path with --user appended.
    EXPECT_EQ(c.processes->started(), QStringList({exe + QStringLiteral(" --user")}));
    // Five looks, 100 ms apart: the fifth pause brings the Word, and the next look finds it.
    EXPECT_EQ(c.processes->sleeps(), std::vector<int>(5, 100)) << "looked for every 100 ms";
    // The only row is the bitness one. Finding the started Word writes no further row.
    EXPECT_EQ(c.host.rows(), QStringList({bitnessText()}));
    EXPECT_TRUE(c.host.questions().empty());
    // The Word found after the start is prepared like any other.
    EXPECT_EQ(started->option(QStringLiteral("AutomationSecurity")).toInt(), 3);
    // The job started it: it is quit at the end, but its process is not
    // known, so it is never ended.
    EXPECT_TRUE(c.connection.weCreatedApplication());
    EXPECT_EQ(c.connection.createdProcessId(), 0);
    // Its id is running, yet kill ends nothing because the connection never recorded it.
    c.processes->start(5150);
    c.connection.killApplication();
    EXPECT_TRUE(c.processes->ended().empty());
    c.connection.closeOfficeApplication(false);
    EXPECT_EQ(started->quitCount(), 1);
}

// A program that starts no host, or cannot be started at all: the job gives
// up after ten seconds of looking, or at once.
TEST(OfficeConnection, ProgramFileThatStartsNoWordEndsTheJob)
{
    QTemporaryDir folder;
    const QString exe = folder.filePath(QStringLiteral("winword"));
    QFile file(exe);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Runs once with a program whose start succeeds and once with one whose start fails.
    for (const bool starts : {true, false}) {
        FakeWordRegistration registration;
        Connection c;
        // Whatever onStart returns is what the fake reports for the start.
        c.processes->onStart = [starts](const QString&) { return starts; };
        c.host.settings().SetExeLocation(exe);
        EXPECT_EQ(messageOf([&] { c.connection.connectOfficeApplication(); }),
                  QStringLiteral("Exception: Could not restart Test.Word based on the path ") + exe);
        // This failure leaves noOfficeApplication false, unlike the not-installed path.
        EXPECT_FALSE(c.connection.noOfficeApplication());
        EXPECT_EQ(c.host.rows(), QStringList({bitnessText()}));
        // One start either way, with no second attempt. 10 s of looks at 100 ms each gives 100
        // pauses.
        EXPECT_EQ(c.processes->started().size(), 1);
        // 10 s of looks every 100 ms, or none when nothing started.
        EXPECT_EQ(c.processes->sleeps(), std::vector<int>(starts ? 100 : 0, 100)) << starts;
    }
}

TEST(OfficeConnection, WithoutAProgramFileTheUserIsAskedAndCancelEndsTheJob)
{
    FakeWordRegistration registration;
    // With the class unregistered, creation fails, and the class hint is the first question.
    registration.unregisterClass();
    ScopedShellOpener opener([](const QString&) -> bool { ADD_FAILURE() << "nothing to open"; return false; });
    Connection c;
    // A path that does not exist, so nothing is started and the shell opener is never used.
    c.host.settings().SetExeLocation(QStringLiteral("/no/such/winword"));
    c.host.answer(mrOk);     // the hint about the class
    c.host.answer(mrCancel); // start Word manually?
    EXPECT_EQ(messageOf([&] { c.connection.connectOfficeApplication(); }),
              QStringLiteral("Exception: ") + notInstalledText());

    const auto questions = c.host.questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text,
              QStringLiteral("Windows error starting Microsoft Word.\r\nIf you are sure Microsoft Word (Test.Word) is "
                             "installed, please log off/on again, or restart your computer"));
    EXPECT_EQ(questions[0].buttons, TMsgDlgButtons({TMsgDlgBtn::mbOK}));
    EXPECT_EQ(questions[1].text,
              QStringLiteral("Unable to start Microsoft Word automatically. Please start Microsoft Word manually, then "
                             "click Ok to continue, or Cancel to abort"));
    EXPECT_EQ(questions[1].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(questions[1].buttons, TMsgDlgButtons({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
    // The not-installed row follows the bitness row and carries the same text as the exception.
    EXPECT_EQ(c.host.rows(), QStringList({bitnessText(), notInstalledText()}));
    // After the Cancel, the job is marked as having no Word.
    EXPECT_TRUE(c.connection.noOfficeApplication());

    // Closing then leaves Word alone.
    c.connection.closeOfficeApplication(false);
    // With no Word, closing writes no further row.
    EXPECT_EQ(c.host.rows().size(), 2);
}

TEST(OfficeConnection, OkWithoutARunningWordEndsTheJobToo)
{
    FakeWordRegistration registration;
    // A creation failing with E_FAIL brings a different first question, which asks the user to
    // clear a dialog in Word.
    registration.registerFailing(ole::EOleSysError(QStringLiteral("Operation failed"), ole::E_FAIL_));
    Connection c;
    // No answer is queued and no Word appears. After both questions the job ends with the
    // not-installed text.
    EXPECT_EQ(messageOf([&] { c.connection.connectOfficeApplication(); }),
              QStringLiteral("Exception: ") + notInstalledText());
    const auto questions = c.host.questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text,
              QStringLiteral("Please switch to Microsoft Word using Alt+Tab and clear the dialog that is displayed"));
    EXPECT_TRUE(c.connection.noOfficeApplication());
}

TEST(OfficeConnection, AWordTheUserStartsWhenAskedIsAttachedAndNeverQuit)
{
    FakeWordRegistration registration;
    auto manual = std::make_shared<FakeWord>(QStringLiteral("16.0"), 6000);
    Connection c;
    // Each question registers the Word, as if the user had started it when asked.
    c.host.onQuestion([&](const testing::Question&) { FakeWordRegistration::run(manual); });
    c.connection.connectOfficeApplication();
    // Found by the look-up after a question, so it is not the job's Word: it is never quit and its
    // process 6000 is never ended.
    EXPECT_FALSE(c.connection.weCreatedApplication());
    EXPECT_FALSE(c.connection.noOfficeApplication());
    EXPECT_EQ(c.host.rows(), QStringList({bitnessText()}));
    c.processes->start(6000);
    c.connection.killApplication();
    c.connection.closeOfficeApplication(true);
    EXPECT_EQ(manual->quitCount(), 0);
    EXPECT_TRUE(c.processes->ended().empty());
}

// --- add-ins -------------------------------------------------------------------

TEST(OfficeConnection, InstalledAddInsAreSwitchedOffAndOnAgainLastFirst)
{
    auto running = std::make_shared<FakeWord>();
    std::vector<FakeWord::AddIn> addIns;
    // Seven add-ins, of which only the 2nd and 5th (counting from 1) are installed.
    for (int i = 1; i <= 7; ++i)
        addIns.push_back({QStringLiteral("addin%1.dotm").arg(i), i == 2 || i == 5});
    running->setAddIns(addIns);
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    c.host.settings().SetDisableAddins(true);
    c.connection.connectOfficeApplication();

    // Only the installed add-ins are switched off, by their 1-based index, in collection order.
    EXPECT_EQ(running->logStartingWith(QStringLiteral("put AddIns")),
              QStringList({"put AddIns(2).Installed=False", "put AddIns(5).Installed=False"}));
    // The names are kept until close so that the same add-ins can be switched on again.
    EXPECT_EQ(c.connection.disabledAddInNames(), std::vector<QString>({"addin2.dotm", "addin5.dotm"}));
    for (const auto& addIn : running->addIns())
        EXPECT_FALSE(addIn.installed) << addIn.name.toStdString();

    running->clearLog();
    c.connection.closeOfficeApplication(false);
    // Switched back on in reverse order, 5 before 2, after which the list is emptied.
    EXPECT_EQ(running->logStartingWith(QStringLiteral("put AddIns")),
              QStringList({"put AddIns(5).Installed=True", "put AddIns(2).Installed=True"}));
    EXPECT_TRUE(c.connection.disabledAddInNames().empty());
    // Zero-based 1 and 4 are add-ins 2 and 5, so every installed state is back as it was.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(running->addIns()[i].installed, i == 1 || i == 4);
}

TEST(OfficeConnection, AddInsStayAloneWhenTheJobKeepsThem)
{
    auto running = std::make_shared<FakeWord>();
    running->setAddIns({{QStringLiteral("a.dotm"), true}});
    FakeWordRegistration registration;
    FakeWordRegistration::run(running);
    Connection c;
    // With add-ins kept, no AddIns member is put at connect or at close.
    c.host.settings().SetDisableAddins(false);
    c.connection.connectOfficeApplication();
    c.connection.closeOfficeApplication(false);
    EXPECT_TRUE(running->logStartingWith(QStringLiteral("put AddIns")).isEmpty());
}

// --- restarts ------------------------------------------------------------------

// Waits (a few seconds at most) until `registration` has created `count`
// Words: a spare is created on a thread of its own.
bool createdReaches(const FakeWordRegistration& registration, size_t count)
{
    // Up to 2500 looks 2 ms apart, about 5 s in all. Returns true only for exactly count Words, so
    // one Word too many fails the check instead of waiting on.
    for (int waited = 0; waited < 5000; waited += 2) {
        if (registration.created().size() >= count)
            return registration.created().size() == count;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Every RestartDocCount documents the Word before is quit, then its process
// ended, and a new Word takes its place: the one started ahead, ten
// documents before (at once for a short count) or half a second before by
// the time the documents since the connect took, whichever comes first, as a
// process of its own that served nothing before. A spare left over at the
// job's end is killed and waited for, untouched.
TEST(OfficeConnection, RestartsWordEverySoManyDocuments)
{
    struct Case {
        int restartDocCount;
        int documents;
        // The documents whose checkRestartCount swapped the Word.
        std::vector<int> restartedBefore;
        // The documents after whose check a spare Word is expected to be made.
        std::vector<int> spareStartedBefore;
        // The fake milliseconds each document adds to the clock.
        int msPerDocument = 1000;
        // The job's documents as the connection is told them (-1: the scan
        // has not ended).
        int documentsInJob = -1;
    };
    // Holds 1 to 20. allButTheLast holds 1 to 19.
    std::vector<int> everyDocument(20);
    std::iota(everyDocument.begin(), everyDocument.end(), 1);
    const std::vector<int> allButTheLast(everyDocument.begin(), everyDocument.end() - 1);
    // With a count of 10, the swaps come at documents 9 and 19. The first spare is made at once,
    // since ten documents before 9 is before the first. Later spares come ten documents before
    // each swap. With a count of 100 and 1000 ms documents, the spare for the swap at 99 comes at
    // 89. Counts of 0 and -1 never restart.
    for (const Case& test : {Case{1, 20, everyDocument, everyDocument}, Case{10, 20, {9, 19}, {1, 9, 19}},
                             Case{7, 20, {6, 13, 20}, {1, 6, 13, 20}}, Case{100, 120, {99}, {89}},
                             Case{0, 20, {}, {}}, Case{-1, 20, {}, {}},
                             // 25 documents of 20 ms are left at the 74th.
                             Case{100, 120, {99}, {74}, 20},
                             // Documents of a millisecond: at once after each connect.
                             Case{100, 120, {99}, {1, 100}, 1}, Case{0, 20, {}, {}, 1},
                             // A job known to end before a restart starts no Word for it...
                             Case{1, 20, everyDocument, allButTheLast, 1000, 20},
                             Case{10, 20, {9, 19}, {1, 9}, 1000, 20}, Case{7, 20, {6, 13, 20}, {1, 6, 13}, 1000, 20},
                             Case{100, 120, {99}, {1}, 1, 120}, Case{100, 50, {}, {}, 1, 50},
                             Case{100, 98, {}, {}, 1, 98},
                             // ...and one that reaches it still does.
                             Case{100, 120, {99}, {89}, 1000, 120}, Case{100, 99, {99}, {1}, 1, 99},
                             Case{10, 20, {9, 19}, {1, 9, 19}, 1000, 29}}) {
        // With 20 ms per document, half a second is 25 documents, so the spare for 99 comes at 74,
        // ahead of the ten-document mark 89. With 1 ms, 500 documents would be needed, so a spare
        // comes right after each connect, at 1 and at 100.
        SCOPED_TRACE(test.restartDocCount);
        SCOPED_TRACE(test.msPerDocument);
        // A job of 20 documents with a count of 10 never reaches the next swap at 29, so no spare
        // is made at 19. Told 29, it makes one. With 98 or 50 documents and a count of 100, there
        // is no swap and no spare.
        SCOPED_TRACE(test.documentsInJob);
        Connection c;
        // The factory's Words get pids from 5000 on, each process running once the Word is made.
        FakeWordRegistration registration(wordsInProcessesOf(c));
        c.host.settings().SetRestartDocCount(test.restartDocCount);
        c.connection.connectOfficeApplication();
        std::vector<int> restarted;
        // Counts the Word made at connect.
        size_t expectedCreated = 1;
        std::shared_ptr<ole::Dispatch> spare;
        for (int document = 1; document <= test.documents; ++document) {
            // Advances the fake clock by one document's time.
            c.processes->nowMs += test.msPerDocument;
            const ole::OleObject before = c.connection.officeApplication();
            // Forgets earlier ends so that ended() shows only this check's ends.
            c.processes->clear();
            c.connection.checkRestartCount(document, test.documentsInJob);
            const ole::OleObject after = c.connection.officeApplication();
            // A changed dispatch is how the test detects a swap.
            if (after.dispatch() != before.dispatch()) {
                restarted.push_back(document);
                const auto old = std::dynamic_pointer_cast<FakeWord>(before.dispatch());
                EXPECT_EQ(old->quitCount(), 1);
                // The old Word is quit, and its process is the first one ended in this check,
                // asked rather than forced.
                EXPECT_EQ(c.processes->ended().front(), std::make_pair(old->serverProcessId(), false));
                // The spare when there is one, else a Word started now.
                if (!spare)
                    ++expectedCreated;
                EXPECT_EQ(after.dispatch(), spare ? spare : std::shared_ptr<ole::Dispatch>(registration.created()[expectedCreated - 1]))
                    << document;
                spare.reset();
            }
            // For a document listed for a spare, waits for the spare on its own thread, then keeps
            // it to match the next swap.
            if (std::find(test.spareStartedBefore.begin(), test.spareStartedBefore.end(), document) != test.spareStartedBefore.end()) {
                EXPECT_TRUE(createdReaches(registration, ++expectedCreated)) << document;
                spare = registration.created()[expectedCreated - 1];
            }
            // At every document, no Word is made beyond the ones expected.
            EXPECT_EQ(registration.created().size(), expectedCreated) << document;
        }
        EXPECT_EQ(restarted, test.restartedBefore);
        EXPECT_FALSE(c.connection.officeApplication().isNull());

        c.processes->clear();
        c.connection.closeOfficeApplication(false);
        EXPECT_EQ(registration.created().size(), expectedCreated);
        using Ended = std::vector<std::pair<std::int64_t, bool>>;
        if (spare) {
            // Never touched, killed at the job's end and waited for.
            EXPECT_TRUE(std::dynamic_pointer_cast<FakeWord>(spare)->log().isEmpty());
            // The spare is forced, and it is the only end. The test waits until it no longer runs,
            // while the current Word is only quit.
            EXPECT_EQ(c.processes->ended(), Ended({{spare->serverProcessId(), true}}));
            EXPECT_FALSE(c.processes->isRunning(spare->serverProcessId()));
        } else {
            // Without a spare nothing is ended at close, and the last Word is only quit.
            EXPECT_TRUE(c.processes->ended().empty());
        }
        // When there is a spare, it is the last Word made and was never quit.
        EXPECT_EQ(registration.created().back()->quitCount(), spare ? 0 : 1);
    }
}

// A spare whose host went before the restart, or whose start failed, is not
// used: the restart starts Word itself. Neither a Word the user runs nor one
// living in this process gets a spare.
TEST(OfficeConnection, ASpareThatWentIsNotUsedAndOnlyAWordOfTheJobsOwnProcessGetsOne)
{
    {
        Connection c;
        FakeWordRegistration registration(wordsInProcessesOf(c));
        // With a count of 3, the spare is made after document 1 and is due at the check of
        // document 2.
        c.host.settings().SetRestartDocCount(3);
        c.connection.connectOfficeApplication();
        c.connection.checkRestartCount(1);
        ASSERT_TRUE(createdReaches(registration, 2));
        const auto spare = registration.created()[1];
        // The spare's host goes away before the spare is used.
        spare->serverGone = true;
        c.processes->clear();
        c.connection.checkRestartCount(2);
        ASSERT_GE(registration.created().size(), 3u);
        EXPECT_EQ(c.connection.officeApplication().dispatch(), registration.created()[2]);
        // The gone spare, 5001, is forced to end first. Then the old Word's 5000 is asked to end.
        // The new Word comes from a fresh creation.
        EXPECT_EQ(c.processes->ended(), (std::vector<std::pair<std::int64_t, bool>>{{5001, true}, {5000, false}}));
        c.connection.closeOfficeApplication(false);
    }
    {
        Connection c;
        std::atomic<int> made{0};
        FakeWordRegistration registration([&]() -> std::shared_ptr<FakeWord> {
            // The second creation, which is the spare, throws. made is already counted when it
            // throws.
            if (made++ == 1)
                throw ole::EOleSysError(QStringLiteral("Server execution failed"), ole::E_FAIL_);
            // Because made is incremented first, the Words get 5001 and then 5003, the latter from
            // the restart's own creation.
            c.processes->start(5000 + made);
            return std::make_shared<FakeWord>(QStringLiteral("16.0"), 5000 + made);
        });
        c.host.settings().SetRestartDocCount(3);
        c.connection.connectOfficeApplication();
        c.connection.checkRestartCount(1);
        c.connection.checkRestartCount(2);
        EXPECT_EQ(c.connection.createdProcessId(), 5003);
        // A spare that failed to start writes no row.
        EXPECT_TRUE(c.host.rows().isEmpty());
        c.connection.closeOfficeApplication(false);
    }
    // In the attached case, the running Word 777 is found each time. In the in-process case, a
    // Word with pid 0 is made anew each time.
    for (const bool attached : {true, false}) {
        SCOPED_TRACE(attached);
        auto word = std::make_shared<FakeWord>(QStringLiteral("16.0"), attached ? 777 : 0);
        FakeWordRegistration registration([word] { return word; });
        if (attached)
            FakeWordRegistration::run(word);
        Connection c;
        // 777 runs in both cases, so any end of it would show in ended().
        c.processes->start(777);
        c.host.settings().SetRestartDocCount(2);
        c.connection.connectOfficeApplication();
        for (int document = 1; document <= 6; ++document)
            c.connection.checkRestartCount(document);
        c.connection.closeOfficeApplication(false);
        // Attached again at each restart, or the one in-process Word made
        // anew: nothing started ahead.
        EXPECT_EQ(registration.created().size(), attached ? 0u : 4u);
        EXPECT_TRUE(c.processes->ended().empty());
    }
}

// A job that ends while its spare Word is still starting does not wait for
// it longer than for a Word to end: the spare is ended as soon as it has
// come, never used.
TEST(OfficeConnection, ASpareStillStartingWhenTheJobEndsIsEndedOnceItComes)
{
    Connection c;
    testing::Latch starting;
    std::atomic<int> made{0};
    FakeWordRegistration registration([&] {
        // The second creation, the spare, blocks on the latch until the test opens it.
        if (made++ == 1)
            starting.wait();
        c.processes->start(5000 + made);
        return std::make_shared<FakeWord>(QStringLiteral("16.0"), 5000 + made);
    });
    c.host.settings().SetRestartDocCount(3);
    c.connection.connectOfficeApplication();
    c.connection.checkRestartCount(1);
    // Closes only once the spare's creation is under way.
    starting.waitUntilEntered();
    c.connection.closeOfficeApplication(false);
    // Close returned while the spare was still blocked: one Word made and nothing ended.
    EXPECT_EQ(registration.created().size(), 1u);
    EXPECT_TRUE(c.processes->ended().empty());

    // Lets the spare come. Its pid is 5002.
    starting.open();
    ASSERT_TRUE(createdReaches(registration, 2));
    // Polls for up to about 5 s until the connection has ended 5002.
    for (int waited = 0; waited < 5000 && c.processes->isRunning(5002); waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The spare was forced to end, and no call was ever made on it.
    EXPECT_EQ(c.processes->ended(), (std::vector<std::pair<std::int64_t, bool>>{{5002, true}}));
    EXPECT_TRUE(registration.created().back()->log().isEmpty());
}

// --- ending Word -----------------------------------------------------------------

TEST(OfficeConnection, KillEndsOnlyTheProcessTheJobStarted)
{
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(QStringLiteral("16.0"), 4242); });
    Connection c;
    c.processes->start(4242);
    c.processes->start(4243); // another Word, the user's
    // The fake now ignores the polite end, so only the forced end stops 4242.
    c.processes->ignoreTerm();
    c.connection.connectOfficeApplication();
    c.connection.closeOfficeApplication(true);
    c.connection.killApplication();

    // Asked first, forced after 200 ms, and waited for no longer than it
    // takes to go; nothing else is touched.
    EXPECT_EQ(c.processes->ended(), (std::vector<std::pair<std::int64_t, bool>>{{4242, false}, {4242, true}}));
    const std::vector<int> pauses = c.processes->sleeps();
    // However the pauses are split, they add up to 200 ms.
    EXPECT_EQ(std::accumulate(pauses.begin(), pauses.end(), 0), 200);
    // The user's Word, 4243, is still running.
    EXPECT_TRUE(c.processes->isRunning(4243));
    // Gone now: its id is forgotten and never signalled again.
    EXPECT_EQ(c.connection.createdProcessId(), 0);
    c.processes->clear();
    c.processes->start(4242);
    c.connection.killApplication();
    // Starting 4242 again leaves kill with nothing to signal.
    EXPECT_TRUE(c.processes->ended().empty());
}

// A restart does not wait for a host that has already gone: one that ends
// when asked costs no pause, and one that Quit ended is not even asked.
TEST(OfficeConnection, KillWaitsOnlyUntilTheHostHasGone)
{
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(QStringLiteral("16.0"), 4242); });
    for (const bool quitEndsIt : {false, true}) {
        SCOPED_TRACE(quitEndsIt);
        Connection c;
        c.processes->start(4242);
        c.connection.connectOfficeApplication();
        c.connection.closeOfficeApplication(true);
        // Quit has already ended the host before the kill, so the process is gone.
        if (quitEndsIt)
            c.processes->end(4242, true);
        c.processes->clear();
        c.connection.killApplication();
        // No pause in either case: a host that ends when asked is not waited on.
        EXPECT_TRUE(c.processes->sleeps().empty());
        using Ended = std::vector<std::pair<std::int64_t, bool>>;
        const Ended expected = quitEndsIt ? Ended() : Ended({{4242, false}});
        EXPECT_EQ(c.processes->ended(), expected);
        EXPECT_FALSE(c.processes->isRunning(4242));
    }
}

TEST(OfficeConnection, KillEndsNothingForAnAttachedOrInProcessWord)
{
    struct Case {
        const char* name;
        bool attach;
        std::int64_t pid;
    };
    // 777 runs in both cases, even for the in-process Word, so any end of it would show.
    for (const Case& test : {Case{"attached", true, 777}, Case{"in-process", false, 0}}) {
        auto word = std::make_shared<FakeWord>(QStringLiteral("16.0"), test.pid);
        FakeWordRegistration registration([word] { return word; });
        if (test.attach)
            FakeWordRegistration::run(word);
        Connection c;
        c.processes->start(777);
        c.connection.connectOfficeApplication();
        c.connection.killApplication();
        EXPECT_TRUE(c.processes->ended().empty()) << test.name;
        // Nothing to wait for either.
        EXPECT_TRUE(c.processes->sleeps().empty()) << test.name;
    }
}

// --- lost connections ------------------------------------------------------------

TEST(OfficeConnection, AClearedConnectionReconnectsWithARow)
{
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(); });
    Connection c;
    c.connection.connectOfficeApplication();
    const ole::OleObject first = c.connection.officeApplication();
    EXPECT_TRUE(c.host.rows().isEmpty());

    c.connection.clearOfficePointer();
    const ole::OleObject second = c.connection.officeApplication();
    // Reconnecting after a cleared pointer writes this row. The first connect wrote none.
    EXPECT_EQ(c.host.rows(), QStringList({"Microsoft Word restarted, reinit commencing"}));
    EXPECT_FALSE(second.isNull());
    EXPECT_FALSE(first == second);
    EXPECT_EQ(registration.created().size(), 2u);
    // The old Word's timer goes off before the new Word is connected.
    EXPECT_EQ(c.host.events(), QStringList({"connected", "timer on", "timer off", "connected", "timer on"}));
    // The new Word was prepared like the first.
    EXPECT_EQ(registration.created()[1]->option(QStringLiteral("AutomationSecurity")).toInt(), 3);
}

// A Word whose host has gone (crashed, ended, past a ceiling) reads as
// cleared: the next Word call reconnects with the row. Closing a gone Word
// (a restart, the job's end) starts no Word only to put it back and quit it.
TEST(OfficeConnection, AWordWhoseHostHasGoneReadsAsCleared)
{
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(QStringLiteral("16.0"), 4242); });
    Connection c;
    c.processes->start(4242);
    c.connection.connectOfficeApplication();
    // serverGone makes the next officeApplication treat this Word as cleared.
    registration.created()[0]->serverGone = true;

    const ole::OleObject second = c.connection.officeApplication();
    ASSERT_EQ(registration.created().size(), 2u);
    EXPECT_EQ(second.dispatch(), registration.created()[1]);
    EXPECT_EQ(c.host.rows(), QStringList({"Microsoft Word restarted, reinit commencing"}));
    EXPECT_EQ(registration.created()[1]->option(QStringLiteral("AutomationSecurity")).toInt(), 3);

    const auto lost = registration.created()[1];
    lost->serverGone = true;
    const auto calls = lost->log().size();
    // A forced close of the gone Word makes no calls on it and creates no new Word.
    c.connection.closeOfficeApplication(true);
    EXPECT_EQ(registration.created().size(), 2u);
    EXPECT_EQ(lost->log().size(), calls) << "nothing is put back in a gone Word";
    EXPECT_EQ(c.host.rows().size(), 1);

    // The restart's new Word comes without a row.
    c.connection.connectOfficeApplication();
    EXPECT_EQ(registration.created().size(), 3u);
    EXPECT_EQ(c.host.rows().size(), 1);
}

TEST(OfficeConnection, AConnectionClearedWhileWordIsPreparedReconnectsOnceAtTheNextCall)
{
    Connection c;
    int made = 0;
    FakeWordRegistration registration([&c, &made] {
        auto word = std::make_shared<FakeWord>();
        if (++made == 1)
            word->onPut = [&c](const QString& name) {
                if (name == QLatin1String("DisplayAlerts"))
                    c.connection.clearOfficePointer(); // the restart, in the middle of the preparation
            };
        return word;
    });
    c.connection.connectOfficeApplication();
    ASSERT_EQ(registration.created().size(), 1u);
    // The preparation stopped; it did not start another Word from inside.
    EXPECT_TRUE(registration.created()[0]->logStartingWith(QStringLiteral("put AutomationSecurity")).isEmpty());
    // No row is written until a later call finds the cleared pointer.
    EXPECT_TRUE(c.host.rows().isEmpty());

    EXPECT_FALSE(c.connection.officeApplication().isNull());
    // That later call reconnects exactly once.
    EXPECT_EQ(registration.created().size(), 2u);
    EXPECT_EQ(c.host.rows(), QStringList({"Microsoft Word restarted, reinit commencing"}));
}

TEST(OfficeConnection, AnsweringWordHidesTheNotRespondingDialog)
{
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(); });
    Connection c;
    c.connection.connectOfficeApplication();
    // Marks the not-responding dialog as shown. Only the first answer after that hides it.
    c.host.showNotResponding();
    c.connection.officeApplication();
    c.connection.officeApplication();
    // Two answering calls produce one hide.
    EXPECT_EQ(c.host.events().filter(QStringLiteral("hide dialog")).size(), 1);
}

TEST(OfficeConnection, RestartReturnsWhileTheJobThreadIsStuckInWord)
{
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(QStringLiteral("16.0"), 4242); });
    Connection c;
    c.processes->start(4242);
    c.connection.connectOfficeApplication();
    const auto stuck = registration.created().front();

    std::atomic<bool> reconnected{false};
    std::thread job([&] {
        try {
            // Stall blocks inside the fake until the test opens it. Any error it raises once its
            // host is ended is swallowed.
            c.connection.officeApplication().call(QStringLiteral("Stall"));
        } catch (...) {
        }
        c.connection.officeApplication();
        reconnected = true;
    });
    // Waits until the job thread is inside the call.
    stuck->stall.waitUntilEntered();

    // The ended Word's host reads as gone from then on.
    c.processes->onEnded = [stuck](std::int64_t) { stuck->serverGone = true; };

    // The main thread restarts Word while the job thread is inside a call.
    c.connection.restartStuckApplication();
    // 4242 is asked to end, not forced.
    EXPECT_EQ(c.processes->ended().front(), std::make_pair(std::int64_t(4242), false));
    EXPECT_FALSE(reconnected);
    EXPECT_EQ(registration.created().size(), 1u) << "the connection is left to the job thread";

    stuck->stall.open(); // the killed Word's call returns
    job.join();
    EXPECT_TRUE(reconnected);
    // The job thread's next call found the connection cleared and wrote the row.
    EXPECT_EQ(c.host.rows(), QStringList({"Microsoft Word restarted, reinit commencing"}));
    EXPECT_EQ(registration.created().size(), 2u);
}

TEST(OfficeConnection, HealthDecisionsHoldWhileAnotherThreadClearsTheConnection)
{
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(QStringLiteral("16.0"), 4242); });
    Connection c;
    c.processes->start(4242);
    // With a count of 3 over 30 documents, restarts run while the other thread keeps clearing the
    // pointer.
    c.host.settings().SetRestartDocCount(3);
    c.connection.connectOfficeApplication();

    std::atomic<bool> done{false};
    // This thread clears the connection over and over while the job thread works through its
    // documents.
    std::thread main([&] {
        while (!done) {
            c.connection.clearOfficePointer();
            std::this_thread::yield();
        }
    });
    for (int document = 1; document <= 30; ++document) {
        c.connection.checkRestartCount(document);
        try {
            c.connection.officeApplication().get(QStringLiteral("Version"));
        } catch (const Exception&) {
            // The connection was cleared between the two calls.
        }
    }
    done = true;
    main.join();
    c.connection.closeOfficeApplication(false);

    // Every Word the job started was its own, and every one was quit once.
    EXPECT_TRUE(c.connection.weCreatedApplication());
    // Each Word is quit at most once, even when a clear and a restart meet.
    for (const auto& word : registration.created())
        EXPECT_LE(word->quitCount(), 1);
    // Every factory Word has pid 4242, so that is the only process that can be ended.
    for (const auto& [pid, force] : c.processes->ended())
        EXPECT_EQ(pid, 4242);
    for (const QString& row : c.host.rows())
        EXPECT_EQ(row, QStringLiteral("Microsoft Word restarted, reinit commencing"));
}

// --- the running-object look-up ------------------------------------------------

TEST(OfficeConnection, GetActiveApplicationAnswersFalseForUnknownOrNotRunning)
{
    const TOfficeIdentity identity = testing::fakeWordIdentity();
    ole::OleObject found;
    {
        FakeWordRegistration registration;
        registration.unregisterClass(); // the look-up raises inside
        // The look-up returns false rather than letting the raised error out.
        EXPECT_FALSE(TOfficeConnection::getActiveApplication(0, identity, found));
    }
    FakeWordRegistration registration([] { return std::make_shared<FakeWord>(); });
    // The class is registered but nothing is running, so the look-up returns false and found stays
    // null.
    EXPECT_FALSE(TOfficeConnection::getActiveApplication(0, identity, found));
    EXPECT_TRUE(found.isNull());
    auto running = std::make_shared<FakeWord>();
    FakeWordRegistration::run(running);
    // Once a Word is running, found is that same Word.
    EXPECT_TRUE(TOfficeConnection::getActiveApplication(0, identity, found));
    EXPECT_EQ(found.dispatch(), running);
}

} // namespace
} // namespace scribane
