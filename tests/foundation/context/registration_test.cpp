// The application context: the singleton, names, folders, web addresses,
// the run's temporary folder and the installed files.

#include "tests/foundation/context/context_fixture.h"
#include "tests/foundation/log_capture.h"
#include "tests/foundation/raised.h"
#include "tests/support/scripted_messages.h"

#include "foundation/files/shell_open.h"

#include "foundation/files/file_dates.h"
#include "foundation/logging/logging.h"

#include <QFileInfo>

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scribane::testing {
namespace {

using RegistrationTest = ContextTest;

TEST_F(RegistrationTest, UsedBeforeCreatedRaisesAndLogs)
{
    LogCapture log;
    // raisedMessage returns the text of what the call raised.
    EXPECT_EQ(raisedMessage([] { GetRegistration(); }), "TRegistration used before created");
    // The nil form answers null instead of raising.
    EXPECT_EQ(GetRegistrationOrNil(), nullptr);
    EXPECT_TRUE(log.entries().contains("Error TRegistration used before created")) << log.entries().join("\n").toStdString();
    EXPECT_EQ(raisedMessage([] { GetProgramNameNoBlanks(); }), "TRegistration used before created");
    // Before a context exists, the program name comes from the program file.
    EXPECT_EQ(GetProgramName(), "scribane") << "the program file's name before the context exists";
}

TEST_F(RegistrationTest, InstalledContextAnswersTheHooks)
{
    TRegistration& context = installContext();
    EXPECT_EQ(&GetRegistration(), &context);
    EXPECT_EQ(ProgramNameHook(), "Scribane");
    // With a context installed, the log file lies in its user data folder.
    EXPECT_EQ(CsvLogFileNameHook(), root + "local/Quorvel/Scribane/Quorvel.log");
    EXPECT_EQ(GetProgramNameNoBlanks(), "Scribane");
    // Removing the context sends the log file name back to the documents folder.
    SetRegistration(nullptr);
    EXPECT_EQ(CsvLogFileNameHook(), root + "docs/quorvel.log");
}

TEST(UrlEncodeTest, KeepsUnreservedAndEncodesUtf8Bytes)
{
    // The space becomes %20 and the slash is encoded. é is written as its two UTF-8 bytes.
    EXPECT_EQ(URLEncode(QString::fromUtf8("a b/\xC3\xA9")), "a%20b%2F%C3%A9");
    // Letters, digits and *-._ pass unchanged.
    EXPECT_EQ(URLEncode("AZaz09*-._"), "AZaz09*-._");
    // ~ + & ? = are all encoded.
    EXPECT_EQ(URLEncode("~+&?="), "%7E%2B%26%3F%3D");
    EXPECT_EQ(URLEncode(""), "");
}

TEST_F(RegistrationTest, PagesCarryTheTrackingQuery)
{
    TRegistration& context = installContext();
    context.version = "2.7 beta";
    // The query order is src, application, the encoded version, then source.
    const QString query = "src=UN&application=Scribane&ver=2.7%20beta&source=help";
    // An address that already has a query gets the tracking query added after '&'.
    EXPECT_EQ(context.trackURL("https://x.example/p?a=1", "help"), "https://x.example/p?a=1&" + query);
    EXPECT_EQ(context.languagePage("help"), "https://www.quorvel.com/languages.html?" + query);
    EXPECT_EQ(context.uninstallPage("help"), "https://www.quorvel.com/templates/uninstall.html?" + query);
    context.programName = "Scribane Pro";
    // A program name with a blank gives a lowercase folder without the blank in the
    // troubleshooting address.
    EXPECT_TRUE(context.troubleshootingPage("x").startsWith("https://www.quorvel.com/scribanepro/troubleshooting.html?"));
    // The subscribe address ends with an empty user value.
    EXPECT_EQ(context.eGroupsSubscribeURL(), "https://groups.quorvel.com/subscribe/scribane?user=");
}

TEST_F(RegistrationTest, ApplicationFolderDropsAnX64Level)
{
    const struct {
        const char* program;
        const char* folder;
    } cases[] = {{"/opt/Scribane/x64/scribane", "/opt/Scribane/"},
                 {"/tools/X64/scribane", "/tools/"},
                 {"/tools/scribane", "/tools/"},
                 {"/tools/ax64/scribane", "/tools/ax64/"}};
    // A last folder level named x64 is dropped whatever its case. "ax64" stays, because only the
    // whole name matches. The result always ends with '/'.
    for (const auto& c : cases) {
        env->setProgramFilePath(c.program);
        EXPECT_EQ(TRegistration::GetApplicationFolder(), c.folder) << c.program;
    }
}

TEST_F(RegistrationTest, InstalledProgramFindsItsSharedFolder)
{
    QDir().mkpath(root + "prefix/bin");
    env->setProgramFilePath(root + "prefix/bin/scribane");
    // Without a share folder, the program's own folder is used.
    EXPECT_EQ(TRegistration::GetApplicationFolder(), root + "prefix/bin/") << "no shared folder: the program's own";
    QDir().mkpath(root + "prefix/share/scribane");
    // A sibling share/<program> folder is preferred once it exists.
    EXPECT_EQ(TRegistration::GetApplicationFolder(), root + "prefix/share/scribane/");
}

TEST_F(RegistrationTest, UserFoldersAreMadeWhenMissing)
{
    TRegistration& context = installContext();
    // Asking for the user folder creates it, as the next line checks.
    EXPECT_EQ(context.userFolder(), root + "docs/Quorvel/Scribane/");
    EXPECT_TRUE(QFileInfo(root + "docs/Quorvel/Scribane").isDir());
    EXPECT_EQ(context.UserLanguageFolder(), root + "docs/Quorvel/Scribane/Languages/");
    EXPECT_EQ(context.userDataFolder(), root + "local/Quorvel/Scribane/");
}

TEST_F(RegistrationTest, ProcessTempFolderIsPrivateAndRemovedAtTheEnd)
{
    installContext();
    const QString folder = TRegistration::GetProcessTempFolder();
    // The folder name carries the process id.
    EXPECT_EQ(folder, root + "tmp/Scribane-" + QString::number(::getpid()) + "/");
    struct stat info {};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &info), 0);
    // Only the owner may enter the folder: mode 0700, owned by the effective user.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    // A file is left inside, so the removal at the end must delete contents too.
    writeFile(folder + "working copy.docx", "x");

    // Ends the context: the temporary folder goes, and the singleton is cleared.
    FinishApplicationContextUnit();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(GetRegistrationOrNil(), nullptr);
}

// A run killed while it held a working copy in its temporary folder leaves
// the folder; the next run removes it, and only folders provably left by a
// run of this program: never a live run's, nor one without the run's marker.
TEST_F(RegistrationTest, ProcessTempFolderOfAKilledRunIsRemovedByTheNext)
{
    installContext();
    const QString tmp = root + "tmp/";
    int ready[2];
    // The pipe tells the parent when the child has finished writing.
    ASSERT_EQ(::pipe(ready), 0);
    // The forked child makes its own temporary folder, named by its pid, and writes a file with a
    // non-ASCII name into it.
    const pid_t child = ::fork();
    if (child == 0) {
        bool written = false;
        // Any exception stays inside the child, which then reports 'n' rather than unwinding into
        // the test framework.
        try {
            const QString folder = TRegistration::GetProcessTempFolder();
            QDir().mkpath(folder + "SharePoint");
            QFile copy(folder + "SharePoint/Отчёт 1.docx");
            written = copy.open(QIODevice::WriteOnly) && copy.write("working copy") > 0;
        } catch (...) {
        }
        const char said = written ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &said, 1);
        // The child waits until it is killed, so its folder is left just as a killed run would
        // leave it.
        for (;;)
            ::pause();
    }
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    char said = 0;
    // This read blocks until the child has written, so the kill comes only after the file exists.
    EXPECT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(said, 'y');
    // This is the killed run's folder, named by the child's pid.
    const QString killed = tmp + "Scribane-" + QString::number(child);
    EXPECT_TRUE(QFileInfo::exists(killed + "/SharePoint/Отчёт 1.docx"));

    // A live run: its marker held (by another open of it, as another process would).
    writeFile(tmp + "Scribane-999992/.scribane-run", "");
    writeFile(tmp + "Scribane-999992/SharePoint/live.docx", "x");
    // flock locks belong to the open file description. A lock held through this separate open
    // makes the clean-up's own attempt fail, as another live process would.
    const int held = ::open(QFile::encodeName(tmp + "Scribane-999992/.scribane-run").constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Not provably a run's: no marker, another program's name, no process number.
    const QStringList others = {"Scribane-999993/SharePoint/old.docx", "Other-999994/.scribane-run", "Scribane-notes/.scribane-run"};
    for (const QString& file : others)
        writeFile(tmp + file, "x");

    // The next call to GetProcessTempFolder runs the clean-up of leftover folders.
    const QString folder = TRegistration::GetProcessTempFolder();
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(tmp + "Scribane-999992/SharePoint/live.docx"));
    for (const QString& file : others)
        EXPECT_TRUE(QFileInfo::exists(tmp + file)) << file.toStdString();
    ::close(held);
    FinishApplicationContextUnit();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(RegistrationTest, ProcessTempFolderRefusesALinkPlantedInItsPlace)
{
    installContext();
    const QString folder = root + "tmp/Scribane-" + QString::number(::getpid());
    QDir().mkpath(root + "elsewhere");
    // A symlink sits at the exact path where the folder would be made.
    ASSERT_TRUE(QFile::link(root + "elsewhere", folder));
    // "<nothing raised>" is raisedMessage's answer when no exception is thrown, so any other text
    // means the call raised.
    EXPECT_NE(raisedMessage([] { TRegistration::GetProcessTempFolder(); }), "<nothing raised>");
}

// The install folder holds an .ini file, a .txt file and a folder named like an .ini file. The
// .ini file is backdated by one hour.
class CopyInstallFilesTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        writeFile(installFolder() + "Languages/German.ini", "installed");
        writeFile(installFolder() + "Languages/readme.txt", "installed");
        QDir().mkpath(installFolder() + "Languages/sub.ini");
        setAge(installFolder() + "Languages/German.ini", 3600);
        target = root + "docs/Languages/";
    }
    // setFileTime needs an open file, hence the ReadWrite open. The modification time is moved
    // back by the given number of seconds.
    static void setAge(const QString& file, int seconds)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
    }
    QString target;
};

TEST_F(CopyInstallFilesTest, FirstRunCopiesMatchingFilesWithTheirDates)
{
    // The "*.ini" pattern leaves readme.txt behind.
    TRegistration::copyInstallFiles("Languages", "*.ini", target, cifmFirstRun);
    EXPECT_EQ(readFile(target + "German.ini"), "installed");
    EXPECT_FALSE(QFileInfo::exists(target + "readme.txt"));
    EXPECT_FALSE(QFileInfo::exists(target + "sub.ini")) << "folders are skipped";
    // The copy keeps the installed file's modification time.
    EXPECT_EQ(QFileInfo(target + "German.ini").lastModified().toSecsSinceEpoch(),
              QFileInfo(installFolder() + "Languages/German.ini").lastModified().toSecsSinceEpoch());
}

TEST_F(CopyInstallFilesTest, OnlyOverwriteModeReplacesAnOlderUserCopy)
{
    const struct {
        TCopyInstallFileMode mode;
        int userAge; // seconds; the installed file is an hour old
        // Only the overwrite mode, and only against a user copy older than the installed one,
        // replaces the user's file.
        const char* expected;
    } cases[] = {{cifmFirstRun, 7200, "user"},
                 {cifmUpgradeKeepExisting, 7200, "user"},
                 {cifmUpgradeOverwrite, 7200, "installed"},
                 {cifmUpgradeOverwrite, 60, "user"}};
    for (const auto& c : cases) {
        writeFile(target + "German.ini", "user");
        setAge(target + "German.ini", c.userAge);
        // The "*.*" pattern also copies readme.txt, which the target lacks in every mode.
        TRegistration::copyInstallFiles("Languages", "*.*", target, c.mode);
        EXPECT_EQ(readFile(target + "German.ini"), c.expected) << c.mode << " " << c.userAge;
    }
    EXPECT_EQ(readFile(target + "readme.txt"), "installed");
}

TEST_F(CopyInstallFilesTest, ACopiedLanguageFileLosesItsCachedCodePage)
{
    // The cache holds a code page entry and a stamp entry for each of two files.
    const QByteArray cache = "[CodePages]\r\nGerman.ini=1251\r\nOther.ini=1252\r\n\r\n"
                             "[FileStamps]\r\nGerman.ini=9 1\r\nOther.ini=9 1\r\n\r\n";
    writeFile(target + "encodings.cfg", cache);
    writeFile(target + "German.ini", "user");
    setAge(target + "German.ini", 60);
    // The user copy is newer, so nothing is copied and the cache stays the same.
    TRegistration::copyInstallFiles("Languages", "*.ini", target, cifmUpgradeOverwrite);
    EXPECT_EQ(readFile(target + "encodings.cfg"), cache) << "nothing copied, nothing forgotten";

    // Backdating the user copy to two hours makes the installed file newer.
    setAge(target + "German.ini", 7200);
    TRegistration::copyInstallFiles("Languages", "*.ini", target, cifmUpgradeOverwrite);
    EXPECT_EQ(readFile(target + "German.ini"), "installed");
    // Both of German.ini's entries leave the cache. Other.ini keeps its entries.
    EXPECT_EQ(readFile(target + "encodings.cfg"),
              "[CodePages]\r\nOther.ini=1252\r\n\r\n[FileStamps]\r\nOther.ini=9 1\r\n\r\n");
}

TEST_F(CopyInstallFilesTest, AMissingInstallFolderCopiesNothing)
{
    // A missing source folder is not an error, and nothing is made in the target.
    TRegistration::copyInstallFiles("Samples", "*.*", target, cifmFirstRun);
    EXPECT_TRUE(QDir(target).isEmpty());
}

} // namespace
} // namespace scribane::testing

namespace scribane::testing {
namespace {

// Each test captures message boxes, and TearDown clears the shell opener.
class HelpTest : public ContextTest {
protected:
    void TearDown() override
    {
        SetShellOpener({});
        ContextTest::TearDown();
    }
    ScopedMessageScript messages;
};

TEST_F(HelpTest, AContextOpensItsPageOrTheIndex)
{
    QStringList opened;
    SetShellOpener([&](const QString& page) {
        opened << page;
        return true;
    });
    writeFile(installFolder() + "Help/index.html", "<html/>");
    writeFile(installFolder() + "Help/list-file-format.html", "<html/>");
    TRegistration& context = installContext();
    // Context 290 opens its own page.
    context.ShowHelpContext(290);
    // An unknown context opens the index.
    context.ShowHelpContext(999);
    // ShowHelpContents returns 1 and opens the index.
    EXPECT_EQ(context.ShowHelpContents(nullptr), 1);
    EXPECT_EQ(opened, QStringList({installFolder() + "Help/list-file-format.html", installFolder() + "Help/index.html",
                                   installFolder() + "Help/index.html"}));
    // No message is shown while all the pages exist.
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(HelpTest, AMissingPageIsReportedNotRaised)
{
    SetShellOpener([](const QString&) { return true; });
    TRegistration& context = installContext();
    // Without a help folder, ShowHelpIndex returns 0 and shows a message instead of raising.
    EXPECT_EQ(context.ShowHelpIndex(nullptr), 0);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown().front().text.startsWith("Error displaying HTML Help:The help page"));
}

TEST_F(ContextTest, ProgramVersionInShortForm)
{
    // The program file in the install folder is the one whose version is read.
    writeFile(installFolder() + "scribane", "program");
    EXPECT_EQ(GetProgramVersion(), "0.1") << "0.1.0.0 without its zero release and build";
    // Passing false keeps all four parts of the version.
    EXPECT_EQ(GetProgramVersion({}, false), "0.1.0.0");
    EXPECT_EQ(GetProgramVersion(root + "missing"), "-2.1") << "the error code passes through";
}

} // namespace
} // namespace scribane::testing
