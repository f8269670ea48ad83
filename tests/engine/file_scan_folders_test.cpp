// The folder scan: masks and their rows, folder errors, read-only files,
// which entries are documents, the order sub-folders are met in, the date
// window and the folders status line.

#include "file_scan_support.h"

#include "foundation/threads/thread_sync.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace scribane::testing {
namespace {

using FolderScan = FileScanTest;

// Takes from this thread (and the threads it starts meanwhile) the powers
// that let the super-user read any folder, so a closed folder is closed to
// it too; gives them back at the end. For anyone else it changes nothing.
class FolderPermissionsHold {
public:
    FolderPermissionsHold()
    {
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        FHeader.pid = 0;
        if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {FSaved[0], FSaved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        FLowered = ::syscall(SYS_capset, &FHeader, lowered) == 0;
    }
    ~FolderPermissionsHold()
    {
        if (FLowered)
            ::syscall(SYS_capset, &FHeader, FSaved);
    }
    FolderPermissionsHold(const FolderPermissionsHold&) = delete;
    FolderPermissionsHold& operator=(const FolderPermissionsHold&) = delete;

    // Whether a closed folder is now closed to this thread.
    bool hold() const { return ::geteuid() != 0 || FLowered; }

private:
    __user_cap_header_struct FHeader{};
    __user_cap_data_struct FSaved[2]{};
    bool FLowered = false;
};

struct MaskCase {
    const char* fileType;
    QStringList files;
    QStringList queued;
    QString error;
    QString info;
};

TEST_F(FolderScan, ReportsMasksThatMatchedNothing)
{
    const MaskCase cases[] = {
        {"*.doc;*.rtf;*.txt", {"a.rtf", "sub/b.rtf"}, {"a.rtf", "sub/b.rtf"}, "",
         "The following file types did not match any files *.doc;*.txt"},
        {"*.doc;*.rtf;*.txt", {"a.pdf"}, {}, "Could not find any files of type *.doc;*.rtf;*.txt", ""},
        {"*.doc;*.rtf", {"a.doc", "sub/b.RTF"}, {"a.doc", "sub/b.RTF"}, "", ""},
        // A mask that is the start of another is taken out whole.
        {"*.docx;*.doc", {"a.doc"}, {"a.doc"}, "", "The following file types did not match any files *.docx"},
        {"*.doc;;*.rtf;", {"a.rtf"}, {"a.rtf"}, "", "The following file types did not match any files *.doc"},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.fileType);
        QTemporaryDir folder;
        root = folder.path() + QLatin1Char('/');
        settings->SetStartFolder(root);
        settings->SetFileType(QString::fromLatin1(c.fileType));
        for (const QString& file : c.files)
            makeFile(file);
        reporter.clear();
        QStringList expected;
        for (const QString& file : c.queued)
            expected << root + file;
        EXPECT_EQ(runScan(), expected);
        EXPECT_EQ(reporter.errors(), c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(reporter.infos(), c.info.isEmpty() ? QStringList() : QStringList{c.info});
    }
}

TEST_F(FolderScan, MissingStartFolderGivesItsErrorRowAndEnds)
{
    settings->SetStartFolder(root + QStringLiteral("gone/"));
    settings->SetFileType(QStringLiteral("*.doc;*.rtf"));
    EXPECT_TRUE(runScan().isEmpty());
    const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(reporter.errors(),
              QStringList({"Could not find any files of type *.doc;*.rtf",
                           "Error " + missing + " during processing of path(s) " + root + "gone/*.doc;" + root
                               + "gone/*.rtf"}));
}

TEST_F(FolderScan, FolderErrorsAreCollectedPerErrorText)
{
    makeFile(QStringLiteral("a.docx"));
    makeFile(QStringLiteral("closed1/b.docx"));
    makeFile(QStringLiteral("closed2/c.docx"));
    QFile::setPermissions(root + "closed1", QFileDevice::Permissions());
    QFile::setPermissions(root + "closed2", QFileDevice::Permissions());
    QStringList taken;
    {
        const FolderPermissionsHold closed;
        ASSERT_TRUE(closed.hold()) << "the folder permissions cannot be made to hold for this user";
        taken = runScan();
    }
    QFile::setPermissions(root + "closed1", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(root + "closed2", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(taken, QStringList{root + "a.docx"});
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    EXPECT_EQ(reporter.errors(), QStringList({"Error " + denied + " during processing of path(s) " + root
                                              + "closed1/*.docx;" + root + "closed2/*.docx"}));
}

TEST_F(FolderScan, ReadOnlyFilesAreSkippedOnlyInAReplaceJobWithoutTheOption)
{
    const QString locked = makeFile(QStringLiteral("locked.docx"));
    const QString open = makeFile(QStringLiteral("open.docx"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    EXPECT_EQ(runScan(), QStringList{open});
    EXPECT_EQ(reporter.errors(), QStringList{locked + "-Read Only file skipped"});

    struct Case {
        bool readOnly;
        bool justFind;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        reporter.clear();
        settings->SetReadOnly(c.readOnly);
        settings->justfind = c.justFind;
        EXPECT_EQ(runScan(), QStringList({locked, open}));
        EXPECT_TRUE(reporter.errors().isEmpty());
    }
}

TEST_F(FolderScan, OnlyRegularFilesAreDocuments)
{
    settings->SetFileType(QStringLiteral("*.*"));
    const QString document = makeFile(QStringLiteral("a.docx"));
    const QString owner = makeFile(QStringLiteral("~$a.docx"));
    makeFile(QStringLiteral("shortcut.LNK"));
    makeFile(QStringLiteral("other.lnk"));
    makeFolder(QStringLiteral("folder.docx"));
    makeFolder(QStringLiteral("elsewhere"));
    const QString target = makeFile(QStringLiteral("elsewhere/t.txt"));
    ASSERT_TRUE(QFile::link(target, root + "link.docx"));
    ASSERT_TRUE(QFile::link(root + "nothing.docx", root + "broken.docx"));
    ASSERT_TRUE(QFile::link(root + "elsewhere", root + "linked"));

    // A folder scan keeps owner files; links to folders are not walked into.
    QStringList taken = runScan();
    taken.sort();
    QStringList expected{document, owner, target, root + "link.docx"};
    expected.sort();
    EXPECT_EQ(taken, expected);
    EXPECT_TRUE(reporter.errors().isEmpty()) << qPrintable(reporter.errors().join('\n'));
}

TEST_F(FolderScan, MeetsAFoldersOwnFilesBeforeItsSubFolders)
{
    const QString top = makeFile(QStringLiteral("m.docx"));
    const QString a = makeFile(QStringLiteral("a/n.docx"));
    const QString ab = makeFile(QStringLiteral("a/b/o.docx"));
    const QString c = makeFile(QStringLiteral("c/p.docx"));
    EXPECT_EQ(positionInScan(top), 0);
    EXPECT_EQ(positionInScan(a), 1);
    EXPECT_EQ(positionInScan(ab), 2);
    EXPECT_EQ(positionInScan(c), 3);
    // The job takes them in that order, not in the order of their names.
    EXPECT_EQ(runScan(), (QStringList{top, a, ab, c}));

    settings->SetSearch_Subdir(false);
    EXPECT_EQ(runScan(), QStringList{top});
}

TEST_F(FolderScan, DateWindowKeepsFilesModifiedInsideIt)
{
    const QDate day(2024, 3, 10);
    const struct {
        const char* name;
        QDateTime modified;
    } files[] = {
        {"before.docx", QDateTime(day.addDays(-1), QTime(23, 59, 59))},
        {"first.docx", QDateTime(day, QTime(0, 0, 0))},
        {"last.docx", QDateTime(day.addDays(2), QTime(23, 59, 59))},
        {"after.docx", QDateTime(day.addDays(3), QTime(0, 0, 0))},
    };
    for (const auto& f : files) {
        QFile file(makeFile(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(f.modified, QFileDevice::FileModificationTime));
    }
    // A read-only file outside the window is no document of the job: no row.
    QFile::setPermissions(root + "before.docx", QFileDevice::ReadOwner);
    settings->SetHasStartDate(true);
    settings->SetStartDate(QDateTime(day, QTime(15, 0)));
    settings->SetHasEndDate(true);
    settings->SetEndDate(QDateTime(day.addDays(2), QTime(0, 0)));
    EXPECT_EQ(runScan(), QStringList({root + "first.docx", root + "last.docx"}));
    EXPECT_TRUE(reporter.errors().isEmpty());

    // List entries are not filtered by date.
    useList({root + "*.docx"});
    EXPECT_EQ(runScan().size(), 3);
    EXPECT_EQ(reporter.errors(), QStringList{root + "before.docx-Read Only file skipped"});
}

TEST_F(FolderScan, StatusLineEveryHundredFolders)
{
    for (int i = 0; i < 250; ++i)
        makeFolder(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')));
    makeFile(QStringLiteral("f120/a.docx"));
    runScan();
    EXPECT_EQ(totalFolders, 251);
    EXPECT_EQ(reporter.statuses(),
              QStringList({"Document 3 of 0 (more pending) [Folders processed so far: 100]",
                           "Document 3 of 1 (more pending) [Folders processed so far: 200]"}));
}

TEST_F(FolderScan, AnUnreachableSharePointStartFolderGivesOneRow)
{
    settings->SetStartFolder(QStringLiteral("http://ann:s3cret@127.0.0.1:1/sites/legal/Shared Documents/"));
    EXPECT_TRUE(runScan().isEmpty());
    const QStringList errors = reporter.errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Error ")) << qPrintable(errors[0]);
    EXPECT_TRUE(errors[0].contains("http://ann@127.0.0.1:1/sites/legal/")) << qPrintable(errors[0]);
    EXPECT_FALSE(errors[0].contains("s3cret"));
}

// A job saved with the library's user name alone (the password is never
// saved): the log-in is asked for; without one the folder is skipped with a
// row that names it.
TEST_F(FolderScan, AStartFolderWithoutPasswordAsksForTheLogInAndIsSkippedWithoutOne)
{
    settings->SetStartFolder(QStringLiteral("https://ann@127.0.0.1:1/sites/legal/Shared%20Documents/"));
    // The log-in dialog is asked for through the main thread, which the job
    // thread (here: the test) leaves free.
    TDocumentQueue queue;
    TGetFilesThread scan(reporter, *settings, queue);
    scan.start();
    QElapsedTimer clock;
    clock.start();
    while (!queue.noMoreFiles && clock.elapsed() < 30000) {
        ThreadGUISyncHelper()->ProcessPendingCalls();
        QThread::msleep(2);
    }
    EXPECT_TRUE(scan.WaitFor(60000));
    EXPECT_EQ(queue.totalFiles, 0);
    EXPECT_EQ(reporter.errors(),
              QStringList{"https://ann@127.0.0.1:1/sites/legal/Shared%20Documents/ - skipped because no user/pass "
                          "provided for SharePoint"});
}

} // namespace
} // namespace scribane::testing
