// Backup copies: their names, making, removing and restoring them, and the
// window's buttons and close question around them.

#include "tests/shell/status_window_fixture.h"

#include "sharepoint/easy_sharepoint.h"
#include "platform/system/own_temporary_files.h"
#include "platform/system/whole_file.h"
#include "shell/status/backup_copies.h"
#include "tests/foundation/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scribane::testing {
namespace {

// Opens with WriteOnly, so an existing file is cut to nothing before the new content goes in. An
// ASSERT_TRUE failure inside this void helper ends only the helper; the calling test goes on and
// fails later on the content.
void writeText(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as the marker text "<missing>", not as empty, so a lost file
// never matches an expected empty content.
QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Only the part after the last dot of the file name is replaced. A dot in a folder name is not an
// extension, and a name that starts with a dot loses all of it: ".hidden" gives ".bak".
TEST(BackupFileNameTest, ReplacesTheExtensionOrAddsOne)
{
    // Each row pairs a document path with the backup path BackupFileName must return for it.
    const struct {
        const char* document;
        const char* backup;
    } cases[] = {
        {"/docs/report.docx", "/docs/report.bak"},
        {"/docs/letter", "/docs/letter.bak"},
        {"/docs/a.b.docx", "/docs/a.b.bak"},
        {"/docs.v2/letter", "/docs.v2/letter.bak"},
        {"/docs/.hidden", "/docs/.bak"},
    };
    // Streaming the document path names the failing row in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(BackupFileName(c.document), c.backup) << c.document;
}

// Folders of SharePoint backup copies older than the days kept go at the
// start of a run, with everything in them; newer ones, files beside them
// and links stay; 0 days keeps them all.
TEST(OldBackupFoldersTest, FoldersOlderThanTheDaysKeptAreRemoved)
{
    // QTemporaryDir deletes itself and everything in it when the test ends.
    QTemporaryDir root;
    // The space and the non-ASCII letter check that paths pass through QFile::encodeName to the
    // filesystem without loss.
    const QString folder = root.path() + QStringLiteral("/SharePoint backups \u00e9/");
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        int ageDays;
    } folders[] = {{"20250101-101010-1", 45}, {"20250201-101010-1", 31}, {"recent", 29}, {"today", 0}};
    for (const auto& f : folders) {
        const QString sub = folder + QString::fromUtf8(f.name);
        ASSERT_TRUE(QDir().mkpath(sub));
        // The file goes in before the times are set, because writing into a folder changes its
        // modification time.
        writeText(sub + "/report.bak", "copy");
        // Adding a minute puts each age just under a whole number of days, off the exact boundary:
        // 31 days less a minute is still past 30, and 29 days less a minute is still inside it.
        const QDateTime when = now.addDays(-f.ageDays).addSecs(60);
        // Both the access and the modification time are set to the same second.
        const struct timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        // With flags 0, utimensat follows links; here it is given the folder itself.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(sub).constData(), times, 0), 0);
    }
    // A loose file beside the folders must stay, since only folders are removed.
    writeText(folder + "loose.bak", "a file of the folder");
    // The link points at the oldest folder. It is still listed afterwards, so it was not removed
    // as a folder, even once its target is gone.
    ASSERT_TRUE(QFile::link(folder + "20250101-101010-1", folder + "link"));

    // Zero days kept removes nothing and reports a count of 0.
    EXPECT_EQ(RemoveOldBackupFolders(folder, 0, now), 0);
    // The count returned is the number of folders removed, here the 45- and 31-day ones.
    EXPECT_EQ(RemoveOldBackupFolders(folder, 30, now), 2);
    // QDir::System makes the listing include a link whose target is gone.
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    left.sort();
    EXPECT_EQ(left, (QStringList{"link", "loose.bak", "recent", "today"}));
    // A folder that does not exist gives 0 and no failure.
    EXPECT_EQ(RemoveOldBackupFolders(folder + "missing/", 30, now), 0);
}

// Every run that makes backup copies names their folder and how long they
// are kept; application.data sets the days.
TEST_F(StatusWindowTest, ARunSaysWhereSharePointCopiesAreKept)
{
    const QString folder = SharePointBackupFolder();
    // A copy folder dated 400 days back is well past the 30 days kept, so starting the backups
    // removes it.
    ASSERT_TRUE(QDir().mkpath(folder + "20200101-000000-1"));
    const QDateTime old = QDateTime::currentDateTime().addDays(-400);
    const struct timespec times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder + "20200101-000000-1").constData(), times, 0), 0);
    QStringList entries;
    {
        // The capture is scoped, so it stops before the entries are checked.
        LogCapture log(llInfo);
        StartSharePointBackups(true);
        StartSharePointBackups(false);
        entries = log.entries();
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "20200101-000000-1"));
    // Between them, the two calls log exactly two lines about SharePoint documents: the removal
    // line and the where-kept line below.
    EXPECT_EQ(entries.filter("SharePoint documents").size(), 2) << qPrintable(entries.join('\n'));
    EXPECT_TRUE(entries.contains("Info Removed 1 backup copies of SharePoint documents older than 30 days from " +
                                 folder))
        << qPrintable(entries.join('\n'));
    EXPECT_TRUE(entries.contains("Info Backup copies of SharePoint documents are kept in " + folder +
                                 " and removed after 30 days (SharePointBackupDays in application.data)"))
        << qPrintable(entries.join('\n'));
}

// Each test gets a fresh temporary folder and an empty TBackupList; path() puts a name inside that
// folder.
class BackupListTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    QTemporaryDir folder;
    TBackupList backups;
};

TEST_F(BackupListTest, RestorePutsTheDocumentsBackAsTheyWere)
{
    writeText(path("report.docx"), "original report");
    writeText(path("letter"), "original letter");
    writeText(path("report.bak"), "an older copy");
    // The empty second argument means the document has no SharePoint address, so its copy goes
    // beside it.
    backups.backupFile(path("report.docx"), "");
    backups.backupFile(path("letter"), "");
    // backupFile overwrites the older report.bak with the document's content.
    EXPECT_EQ(readText(path("report.bak")), "original report") << "an older file of that name is replaced";
    EXPECT_EQ(readText(path("letter.bak")), "original letter");

    writeText(path("report.docx"), "changed report");
    writeText(path("letter"), "changed letter");
    // Restore moves each copy back over its document and then empties the list.
    backups.restoreAll({});

    EXPECT_EQ(readText(path("report.docx")), "original report");
    EXPECT_EQ(readText(path("letter")), "original letter");
    EXPECT_FALSE(QFile::exists(path("report.bak"))) << "moved into place";
    EXPECT_TRUE(backups.isEmpty());
}

// A copy cut short (its program killed half-way through) leaves nothing
// that outlives the next copy into that folder: where the filesystem makes
// unnamed files, nothing at all; elsewhere a leftover marked as ours, which
// the next copy removes, leaving a user's file of a like name alone.
TEST_F(BackupListTest, ACopyCutShortLeavesNothingBehind)
{
    // A FIFO as the source makes the copy block on its read until the parent writes, so the kill
    // lands while the copy is still in progress.
    const QString source = path("slow source");
    ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    // Only hidden files carrying the copy prefix count as leftovers.
    const auto leftovers = [&] {
        return QDir(folder.path()).entryList({".scribane-copy-*"}, QDir::Files | QDir::Hidden | QDir::System);
    };
    // The test runs once with unnamed files allowed and once without.
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "named files");
        // This is set in the parent before fork, so the child inherits the mode.
        platform::setUnnamedFilesAllowed(unnamed);
        // The child runs the copy and leaves through _exit, so none of the parent's test teardown
        // runs in it.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(CopyFileReplacing(source, path("Отчёт 1.bak")) ? 0 : 1);
        // The check comes after the child's branch, so only the parent reaches it.
        ASSERT_GT(child, 0);
        // Once a write of more than the pipe holds returns, the copy has
        // read and written the most of it.
        const int writer = ::open(QFile::encodeName(source).constData(), O_WRONLY);
        ASSERT_GE(writer, 0);
        // One mebibyte of data, which is the "more than the pipe holds" of the comment above.
        const QByteArray data(1 << 20, 'x');
        // write returns only once the copy has taken in all but what the pipe still holds, so the
        // copy is well under way.
        EXPECT_EQ(::write(writer, data.constData(), size_t(data.size())), data.size());
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(writer);
        // The child must have died from the signal, not finished the copy and exited.
        EXPECT_TRUE(WIFSIGNALED(status));
        // A copy that is cut short never leaves the backup's name in place.
        EXPECT_FALSE(QFileInfo::exists(path("Отчёт 1.bak")));
        // With unnamed files the kill leaves nothing; with named files it leaves exactly one
        // marked leftover.
        EXPECT_EQ(leftovers().size(), unnamed ? 0 : 1);

        // This file matches the leftover pattern but is not ours: the next copy must remove our
        // leftover and keep this one.
        writeText(path(".scribane-copy-mine01"), "a user's file");
        writeText(path("next.docx"), "next document");
        EXPECT_TRUE(CopyFileReplacing(path("next.docx"), path("next.bak")));
        EXPECT_EQ(readText(path("next.bak")), "next document");
        // After the next copy, the listing holds only the user's file, so our leftover is gone.
        EXPECT_EQ(leftovers(), QStringList{".scribane-copy-mine01"});
        EXPECT_EQ(readText(path(".scribane-copy-mine01")), "a user's file");
        // Removed so that the second round of the loop starts with no user file.
        QFile::remove(path(".scribane-copy-mine01"));
    }
    // Sets unnamed files back to allowed, so later tests do not run in the named-file mode.
    platform::setUnnamedFilesAllowed(true);
}

// A copy killed at each step: its data reaches the disk before the copy is
// named, and it is named before it takes the backup's name; whatever is left
// under a copy's name is known for ours, and the next look through the
// folder (as a job's scan makes) removes it, leaving a user's files of like
// names alone. The backup's name holds a whole copy or nothing.
struct KilledCopyCase {
    // The step at which the child kills itself.
    platform::DiskStep killedAt;
    bool unnamedFiles;
    bool leftover; // the kill left a file under a copy's name
    bool copied;   // the backup's name holds the copy
};

// The fixture inherits the temporary folder and path() from BackupListTest and takes one
// KilledCopyCase per run.
class KilledCopy : public BackupListTest, public ::testing::WithParamInterface<KilledCopyCase> {};

TEST_P(KilledCopy, LeavesNothingOfOursAfterTheNextLookThroughTheFolder)
{
    const KilledCopyCase& c = GetParam();
    // A document of 300000 bytes is big enough that the copy's data has real work to reach the
    // disk.
    const QByteArray document(300000, 'd');
    writeText(path("Отчёт 1.docx"), document);
    // The look-alikes are a prefixed name, the bare prefix and a name of the ".~…tmp" form. Each
    // matches one of our patterns, yet none may be touched.
    const QStringList lookAlikes = {".scribane-copy-mine01", ".scribane-copy-", ".~0123456789abcdef.tmp"};
    for (const QString& name : lookAlikes)
        writeText(path(name), "a user's file");
    // Lists the files matching our copy patterns, minus the look-alikes, so what remains is only
    // what the killed copy left.
    const auto ourNames = [&] {
        QStringList names = QDir(folder.path()).entryList({".scribane-copy-*", ".~*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : lookAlikes)
            names.removeAll(name);
        return names;
    };

    // The child reports each disk step through this pipe, one byte per step.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // This is set only in the child, so the parent's mode is left unchanged.
        platform::setUnnamedFilesAllowed(c.unnamedFiles);
        // The listener writes the step before killing at the chosen one, so the pipe always holds
        // the step the kill came at.
        platform::setDiskStepListener([&](platform::DiskStep step, const QString&) {
            // Each step is sent as one digit, which holds only while step values stay below 10.
            const char told = char('0' + int(step));
            [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &told, 1);
            if (step == c.killedAt)
                ::kill(::getpid(), SIGKILL);
        });
        ::_exit(CopyFileReplacing(path("Отчёт 1.docx"), path("Отчёт 1.bak")) ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    ::close(pipeFds[1]);
    QByteArray steps;
    char buffer[16];
    // Reads until end-of-file (0) or an error (negative).
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        steps.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that ended without the signal never reached its step.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy did not reach the step";
    // The steps must come in this order: data on disk, then a name, then the backup's name.
    const QByteArray order = QByteArray::number(int(platform::DiskStep::FileSynced)) +
                             QByteArray::number(int(platform::DiskStep::Named)) +
                             QByteArray::number(int(platform::DiskStep::Renamed));
    // The steps reported must be a prefix of the expected order. A kill at Named, for example,
    // reports FileSynced's digit and then Named's.
    EXPECT_TRUE(order.startsWith(steps)) << steps.toStdString();
    // The fields hold the expectations: a kill at Renamed leaves nothing under a copy's name, and
    // a kill at an earlier step leaves one file, except FileSynced with unnamed files.
    EXPECT_EQ(ourNames().size(), c.leftover ? 1 : 0) << ourNames().join(' ').toStdString();
    EXPECT_EQ(QFile::exists(path("Отчёт 1.bak")), c.copied);
    if (c.copied) {
        EXPECT_EQ(readText(path("Отчёт 1.bak")), document);
    }

    // Plays the look through the folder that a job's scan makes, which must clear every leftover
    // of ours.
    platform::removeStaleOwnFiles(folder.path());
    EXPECT_TRUE(ourNames().isEmpty()) << ourNames().join(' ').toStdString();
    for (const QString& name : lookAlikes)
        EXPECT_EQ(readText(path(name)), "a user's file") << name.toStdString();
    // The document itself is never changed by a killed copy or by the cleanup.
    EXPECT_EQ(readText(path("Отчёт 1.docx")), document);
}

// With unnamed files, a kill at FileSynced leaves nothing, since the data has no name yet; with
// named files it leaves one leftover. A kill at Named leaves a leftover in both modes, and a kill
// at Renamed leaves the whole copy under the backup's name.
INSTANTIATE_TEST_SUITE_P(AtEachStep, KilledCopy,
                         ::testing::Values(KilledCopyCase{platform::DiskStep::FileSynced, true, false, false},
                                           KilledCopyCase{platform::DiskStep::FileSynced, false, true, false},
                                           KilledCopyCase{platform::DiskStep::Named, true, true, false},
                                           KilledCopyCase{platform::DiskStep::Named, false, true, false},
                                           KilledCopyCase{platform::DiskStep::Renamed, true, false, true},
                                           KilledCopyCase{platform::DiskStep::Renamed, false, false, true}));

// A copy of a missing document fails but is still listed, with copied false.
TEST_F(BackupListTest, RemoveDeletesOnlyTheCopies)
{
    writeText(path("a.docx"), "a");
    backups.backupFile(path("a.docx"), "");
    backups.backupFile(path("missing.docx"), "");
    ASSERT_EQ(backups.entries().size(), 2) << "a failed copy is listed all the same";
    EXPECT_TRUE(backups.entries()[0].copied);
    EXPECT_FALSE(backups.entries()[1].copied);
    // removeAll deletes only the copies that were made and then empties the list; documents stay
    // as they are.
    backups.removeAll();
    EXPECT_FALSE(QFile::exists(path("a.bak")));
    EXPECT_EQ(readText(path("a.docx")), "a");
    EXPECT_TRUE(backups.isEmpty());
}

// When a copy is gone, restoreAll reports the document through the callback, with a reason, and
// leaves the document as changed.
TEST_F(BackupListTest, AMissingCopyNeverCostsTheDocument)
{
    writeText(path("a.docx"), "original");
    backups.backupFile(path("a.docx"), "");
    writeText(path("a.docx"), "changed");
    QFile::remove(path("a.bak"));
    QStringList skipped;
    // The callback receives the entry and the reason text, here joined as "file: reason".
    backups.restoreAll({}, [&](const TBackupEntry& entry, const QString& reason) { skipped << entry.file + ": " + reason; });
    EXPECT_EQ(readText(path("a.docx")), "changed");
    EXPECT_EQ(skipped, QStringList{path("a.docx") + ": Not restored: the backup copy " + path("a.bak") + " no longer exists"});
}

// A failed copy keeps its intended path in the entry, yet restore and remove both leave any file
// at that path alone.
TEST_F(BackupListTest, ACopyThatFailedIsSkippedAndItsNameLeftAlone)
{
    // An older file of the backup name that the failed copy could not
    // replace: Restore must not put it over the document, Remove must not
    // delete it.
    writeText(path("a.bak"), "someone else's file");
    // backupFile also returns the entry it listed, so the test can read copied and backup.
    const TBackupEntry entry = backups.backupFile(path("a.docx"), "");
    ASSERT_FALSE(entry.copied) << "there was no document to copy";
    EXPECT_EQ(entry.backup, path("a.bak")) << "the entry keeps the copy's real path";
    writeText(path("a.docx"), "changed by the job");
    QStringList skipped;
    backups.restoreAll({}, [&](const TBackupEntry&, const QString& reason) { skipped << reason; });
    EXPECT_EQ(skipped, QStringList{"Not restored: its backup copy could not be made"});
    EXPECT_EQ(readText(path("a.docx")), "changed by the job");
    EXPECT_EQ(readText(path("a.bak")), "someone else's file");

    // removeAll runs over a failed entry once more, and a.bak must still hold the other file
    // afterwards.
    backups.backupFile(path("missing.docx"), "");
    backups.removeAll();
    EXPECT_EQ(readText(path("a.bak")), "someone else's file");
}

// report.doc and report.docx both map to report.bak. The second document gets its full name plus
// ".bak" and is marked namedApart, and restore still finds each one's own copy.
TEST_F(BackupListTest, DocumentsSharingABackupNameAreNamedApart)
{
    writeText(path("report.doc"), "doc original");
    writeText(path("report.docx"), "docx original");
    backups.backupFile(path("report.doc"), "");
    backups.backupFile(path("report.docx"), "");
    const QList<TBackupEntry> entries = backups.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].backup, path("report.bak"));
    EXPECT_FALSE(entries[0].namedApart);
    EXPECT_EQ(entries[1].backup, path("report.docx.bak"));
    EXPECT_TRUE(entries[1].namedApart);

    writeText(path("report.doc"), "doc changed");
    writeText(path("report.docx"), "docx changed");
    backups.restoreAll({});
    EXPECT_EQ(readText(path("report.doc")), "doc original");
    EXPECT_EQ(readText(path("report.docx")), "docx original");
}

// A second backupFile of one document adds another entry but does not overwrite the first copy, so
// restore brings back the state before the first one.
TEST_F(BackupListTest, ASecondCopyOfOneDocumentKeepsTheFirst)
{
    writeText(path("a.docx"), "original");
    backups.backupFile(path("a.docx"), "");
    writeText(path("a.docx"), "saved once");
    backups.backupFile(path("a.docx"), "");
    EXPECT_EQ(backups.entries().size(), 2) << "duplicates are kept";
    EXPECT_EQ(readText(path("a.bak")), "original");
    writeText(path("a.docx"), "saved twice");
    backups.restoreAll({});
    EXPECT_EQ(readText(path("a.docx")), "original");
}

// Once the copies are removed or restored, the list knows none of them: a
// document copied again gets a copy of its own, named as usual.
TEST_F(BackupListTest, AfterRemoveOrRestoreADocumentIsCopiedAfresh)
{
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restored" : "removed");
        writeText(path("report.doc"), "doc original");
        writeText(path("report.docx"), "docx original");
        backups.backupFile(path("report.doc"), "");
        backups.backupFile(path("report.docx"), "");
        if (restore)
            backups.restoreAll({});
        else
            backups.removeAll();
        EXPECT_TRUE(backups.isEmpty());

        writeText(path("report.docx"), "docx later");
        const TBackupEntry entry = backups.backupFile(path("report.docx"), "");
        // With the list empty, report.docx takes the plain name report.bak, not report.docx.bak.
        EXPECT_EQ(entry.backup, path("report.bak"));
        EXPECT_FALSE(entry.namedApart);
        EXPECT_EQ(readText(path("report.bak")), "docx later");
        // Empties the list again so the next round of the loop starts from nothing.
        backups.removeAll();
    }
}

// A document that already ends in ".bak" gets ".bak" appended, so its copy never overwrites it and
// removeAll never deletes it.
TEST_F(BackupListTest, ADocumentNamedBakIsNotItsOwnCopy)
{
    writeText(path("notes.bak"), "original");
    backups.backupFile(path("notes.bak"), "");
    EXPECT_EQ(backups.entries().front().backup, path("notes.bak.bak"));
    backups.removeAll();
    EXPECT_EQ(readText(path("notes.bak")), "original");
}

// The copy keeps the document's mode, and restore brings that mode back with the content.
TEST_F(BackupListTest, AReadOnlyDocumentIsRestoredWithItsMode)
{
    writeText(path("ro.docx"), "original");
    QFile::setPermissions(path("ro.docx"), QFileDevice::ReadOwner);
    backups.backupFile(path("ro.docx"), "");
    EXPECT_FALSE(QFile::permissions(path("ro.bak")) & QFileDevice::WriteOwner);
    // The owner gets write access back only so that writeText can change the document.
    QFile::setPermissions(path("ro.docx"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeText(path("ro.docx"), "changed");
    backups.restoreAll({});
    EXPECT_EQ(readText(path("ro.docx")), "original");
    EXPECT_FALSE(QFile::permissions(path("ro.docx")) & QFileDevice::WriteOwner);
}

// Adds a temporary folder to the status window fixture and shows the window with a job linked as
// running.
class BackupButtonsTest : public StatusWindowTest {
protected:
    void SetUp() override
    {
        StatusWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        linkRunningJob(false, true);
        window->show();
    }
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    QTemporaryDir folder;
};

// Remove and Restore stay disabled while the job runs, turn on after complete(), and both turn off
// once the copies are removed.
TEST_F(BackupButtonsTest, CopiesAreOfferedAfterTheJobAndRemoved)
{
    writeText(path("a.docx"), "a");
    window->backupFile(path("a.docx"), "");
    EXPECT_FALSE(window->removeBakButton->isEnabled());
    window->complete();
    EXPECT_TRUE(window->removeBakButton->isEnabled());
    EXPECT_TRUE(window->restoreBakButton->isEnabled());

    window->removeBakButton->click();
    EXPECT_FALSE(QFile::exists(path("a.bak")));
    EXPECT_FALSE(window->removeBakButton->isEnabled());
    EXPECT_FALSE(window->restoreBakButton->isEnabled());

    window->close();
    // With no copies left, closing asks no question.
    EXPECT_TRUE(messages->shown().empty()) << "nothing left to decide";
}

TEST_F(BackupButtonsTest, RestoreButtonRestoresAndHidesItsLabel)
{
    writeText(path("a.docx"), "original");
    window->backupFile(path("a.docx"), "");
    writeText(path("a.docx"), "changed");
    window->complete();
    window->restoreBakButton->click();
    EXPECT_EQ(readText(path("a.docx")), "original");
    EXPECT_TRUE(window->lblRestoreProgress->isHidden());
    EXPECT_FALSE(window->restoreBakButton->isEnabled());
}

// backupFile on the window returns the copy's path, or an empty string when no copy was made.
TEST_F(BackupButtonsTest, RestoreReportsWhatItLeftAndAsksNothingAfterwards)
{
    writeText(path("kept.docx"), "original");
    writeText(path("gone.docx"), "original");
    EXPECT_EQ(window->backupFile(path("kept.docx"), ""), path("kept.bak"));
    window->backupFile(path("gone.docx"), "");
    EXPECT_EQ(window->backupFile(path("never.docx"), ""), "") << "no copy, no path";
    writeText(path("kept.docx"), "changed");
    writeText(path("gone.docx"), "changed");
    QFile::remove(path("gone.bak"));
    window->complete();
    window->restoreBakButton->click();
    EXPECT_EQ(readText(path("kept.docx")), "original");
    EXPECT_EQ(readText(path("gone.docx")), "changed");
    // Each document restore left gets an info row, in the order the documents were backed up.
    EXPECT_EQ(shownTexts(window->infos),
              (QStringList{"Not restored: the backup copy " + path("gone.bak") + " no longer exists",
                           "Not restored: its backup copy could not be made"}));
    window->close();
    EXPECT_TRUE(messages->shown().empty()) << "message 10410 only before Remove or Restore";
}

// Only the document whose copy is named apart gets an info row, and it names both backup files.
TEST_F(BackupButtonsTest, ASharedBackupNameIsReportedAsAnInfoRow)
{
    writeText(path("report.doc"), "doc");
    writeText(path("report.docx"), "docx");
    window->backupFile(path("report.doc"), "");
    EXPECT_EQ(window->infos->topLevelItemCount(), 0);
    EXPECT_EQ(window->backupFile(path("report.docx"), ""), path("report.docx.bak"));
    EXPECT_EQ(shownTexts(window->infos),
              QStringList{"Backup copy named report.docx.bak: report.bak is the backup copy of another document"});
}

TEST_F(BackupButtonsTest, ClosingWithUndecidedCopiesAsks)
{
    writeText(path("a.docx"), "a");
    window->backupFile(path("a.docx"), "");
    window->complete();
    // The answer is queued before close(), so the close question is answered with Cancel.
    messages->answer(mrCancel);
    window->close();
    // Processes deletions queued by the close, so the check below sees whether the window was
    // really destroyed.
    handleDeferredDeletes();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown().front().text, "Backup files have not been dealt with - close anyway?");
    ASSERT_FALSE(window.isNull()) << "Cancel keeps the window open";
    EXPECT_TRUE(window->isVisible());
    // Cancel also leaves the window on its first page.
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);

    messages->answer(mrOk);
    window->close();
    handleDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    // Closing with OK neither removes nor restores the copies.
    EXPECT_TRUE(QFile::exists(path("a.bak"))) << "closing keeps the copies";
}

// A SharePoint document's copy is kept outside the temporary folder (which
// goes with the program), in a folder of its own: two documents of one name
// never share it. Without a log-on Restore keeps it and says where.
TEST_F(BackupButtonsTest, SharePointCopiesAreKeptApartUntilDealtWith)
{
    QDir().mkpath(path("1"));
    QDir().mkpath(path("2"));
    writeText(path("1/report.docx"), "first");
    writeText(path("2/report.docx"), "second");
    const QString first = window->backupFile(path("1/report.docx"), "https://ann@sp.example.invalid/A/report.docx");
    const QString second = window->backupFile(path("2/report.docx"), "https://ann@sp.example.invalid/B/report.docx");
    EXPECT_TRUE(first.startsWith(SharePointBackupFolder())) << qPrintable(first);
    EXPECT_TRUE(first.endsWith("/report.bak")) << qPrintable(first);
    EXPECT_NE(first, second);
    EXPECT_EQ(readText(first), "first");
    EXPECT_EQ(readText(second), "second");
    EXPECT_EQ(window->infos->topLevelItemCount(), 0) << "nobody's copy is named apart";

    window->complete();
    // No SharePoint factory is set here, so restore cannot log on, reports each document in the
    // error list and keeps its copy.
    window->restoreBakButton->click();
    EXPECT_EQ(shownTexts(window->errors),
              (QStringList{"https://ann@sp.example.invalid/A/report.docx - not restored: no log-on for SharePoint; "
                           "the backup copy is kept as " + first,
                           "https://ann@sp.example.invalid/B/report.docx - not restored: no log-on for SharePoint; "
                           "the backup copy is kept as " + second}));
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(window->restoreBakButton->isEnabled()) << "another try";
    EXPECT_EQ(window->backupList().entries().size(), 2);

    window->removeBakButton->click();
    EXPECT_FALSE(QFile::exists(first)) << "Remove deletes the local copy";
    // Remove also deletes the folder that held the copy.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath())) << "and its folder";
    EXPECT_EQ(readText(path("1/report.docx")), "first");
}

// A library that takes uploads (or refuses them) and asks for check-in.
class RecordingLibrary : public TEasySharePoint {
public:
    explicit RecordingLibrary(QStringList& calls, bool uploads) : FCalls(calls), FUploads(uploads) {}
    bool Auth(TErrorBehavior, bool) override { return true; }
    bool Upload(const QString& localFile, bool failIfExists, TErrorBehavior) override
    {
        // The line records the local file name, the target address, the failIfExists flag and the
        // uploaded content, so a test can see which copy went where.
        FCalls << "Upload " + QFileInfo(localFile).fileName() + " to " + UrlWithCredentials() +
                      (failIfExists ? " failIfExists" : "") + " content " + readText(localFile);
        return FUploads;
    }
    bool DeleteFile(TErrorBehavior) override
    {
        FCalls << "DeleteFile";
        return true;
    }
    bool RenameFile(const QString&, TErrorBehavior) override
    {
        FCalls << "RenameFile";
        return true;
    }
    bool CheckInFile(TSharePointCheckingType type, TErrorBehavior behavior) override
    {
        FCalls << QString("CheckInFile %1 %2").arg(int(type)).arg(int(behavior));
        return true;
    }
    // Returning true makes restore check the document in after a successful upload.
    bool RequiresCheckout() override { return true; }
    // This text is what the error row shows when the upload fails.
    QString GetErrors() const override { return "the library refused it"; }

private:
    QStringList& FCalls;
    bool FUploads;
};

// Every library it makes writes into the same list, so calls from any number of libraries end up
// together.
class LibraryFactory : public ISharePointFactory {
public:
    explicit LibraryFactory(QStringList& calls, bool uploads) : FCalls(calls), FUploads(uploads) {}
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions&) override
    {
        return std::make_unique<RecordingLibrary>(FCalls, FUploads);
    }
    // No UI is made, so restore works without dialogs.
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions&) override { return nullptr; }

private:
    QStringList& FCalls;
    bool FUploads;
};

// Each test swaps in a recording factory for one restore and reads back the calls made and the
// copy's path.
class SharePointRestoreTest : public BackupButtonsTest {
protected:
    // A SharePoint document's copy made, the job done, Restore pressed.
    void restoreWith(bool uploads)
    {
        // The previous factory is kept and put back after the click, so later tests see the
        // factory they had before.
        const auto previous = SetSharePointFactory(std::make_shared<LibraryFactory>(calls, uploads));
        writeText(path("work.docx"), "original");
        backup = window->backupFile(path("work.docx"), "https://ann@sp.example.invalid/lib/work.docx");
        writeText(path("work.docx"), "changed");
        window->complete();
        window->restoreBakButton->click();
        SetSharePointFactory(previous);
    }
    QStringList calls;
    QString backup;
};

// Restore uploads the .bak file straight over the remote document, with no delete or rename first,
// then checks it in and deletes the local copy.
TEST_F(SharePointRestoreTest, TheCopyReplacesTheRemoteDocumentInOneUpload)
{
    restoreWith(true);
    EXPECT_EQ(calls, (QStringList{"Upload work.bak to https://ann@sp.example.invalid/lib/work.docx content original",
                                  "CheckInFile 2 1"}));
    EXPECT_FALSE(QFile::exists(backup)) << "the copy went up";
    EXPECT_EQ(window->errors->topLevelItemCount(), 0);
    EXPECT_FALSE(window->restoreBakButton->isEnabled());
}

// A failed upload stops the restore before any check-in. The copy stays, its path is given in the
// error row, and both buttons stay on.
TEST_F(SharePointRestoreTest, AFailedUploadKeepsTheCopyAndTheButtonsForAnotherTry)
{
    restoreWith(false);
    EXPECT_EQ(calls.size(), 1) << "no delete first, no check-in after a failed upload";
    EXPECT_TRUE(QFile::exists(backup)) << "the local copy is not lost";
    EXPECT_EQ(shownTexts(window->errors),
              QStringList{"https://ann@sp.example.invalid/lib/work.docx - the library refused it - the backup copy "
                          "is kept as " + backup});
    EXPECT_TRUE(window->lblRestoreProgress->isHidden());
    EXPECT_TRUE(window->restoreBakButton->isEnabled());
    EXPECT_TRUE(window->removeBakButton->isEnabled());
}

} // namespace
} // namespace scribane::testing
