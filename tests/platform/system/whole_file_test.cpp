// A file written whole: in place only once every byte reached the disk; a
// write that fails keeps the old file and leaves nothing beside it.
#include "platform/system/whole_file.h"

#include "tests/support/failing_writes.h"
#include "tests/support/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace scribane::platform;
using scribane::testing::contentOf;
using scribane::testing::entriesOf;
using scribane::testing::FileSizeCap;
using scribane::testing::put;
using scribane::testing::FullFolder;

namespace {

using WholeFileTest = scribane::testing::FolderTest;
using scribane::testing::modeOf;

// Three writes of different sizes replace the content whole each time, the last one with nothing,
// which leaves an empty file rather than no file; after them the folder holds the target alone, so
// no write leaves a file beside it.
TEST_F(WholeFileTest, ReplacesTheFileAndLeavesNothingBeside)
{
    const QString target = path(QStringLiteral("Rapport é 報告.xml"));
    EXPECT_TRUE(writeWholeFile(target, "first").isEmpty());
    EXPECT_EQ(contentOf(target), "first");
    EXPECT_TRUE(writeWholeFile(target, QByteArray(100000, 'x')).isEmpty());
    EXPECT_EQ(contentOf(target), QByteArray(100000, 'x'));
    EXPECT_TRUE(writeWholeFile(target, QByteArray()).isEmpty());
    EXPECT_EQ(contentOf(target), QByteArray());
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target).fileName()});
}

// Each way a write can fail keeps the old file, leaves nothing beside it and
// says why.
TEST_F(WholeFileTest, AFailedWriteKeepsTheOldFile)
{
    const QString target = path(QStringLiteral("settings.sbj"));
    put(target, "the old settings");
    {
        // The cap of 1000 bytes is below the 5000 written, so the write fails with the message for
        // EFBIG; the cap is held only in this block, so the reads after it run without it.
        const FileSizeCap cap(1000);
        const QString reason = writeWholeFile(target, QByteArray(5000, 'n'));
        EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    EXPECT_EQ(contentOf(target), "the old settings");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("settings.sbj")});

    // A writer of the descriptor's own that fails, and one that stops.
    {
        WholeFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("part"));
        // After fail, every later write and commit returns false, and errorString gives the reason
        // passed here.
        file.fail(QStringLiteral("the archive could not be finished"));
        EXPECT_FALSE(file.write("more"));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.errorString(), QStringLiteral("the archive could not be finished"));
    }
    {
        // Opened and written but never committed: when it goes out of scope the old content stays
        // and nothing is left beside it.
        WholeFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("abandoned"));
    }
    EXPECT_EQ(contentOf(target), "the old settings");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("settings.sbj")});

    // No folder to write in.
    EXPECT_FALSE(writeWholeFile(path(QStringLiteral("gone/report.xml")), "x").isEmpty());
}

// The steps that reach the disk, as a test watches them.
struct RecordedSteps {
    // Installs a listener that records each disk step with its path, and keeps the listener it
    // replaced.
    RecordedSteps()
    {
        previous = setDiskStepListener([this](DiskStep step, const QString& path) { steps.emplace_back(step, path); });
    }
    // Puts the earlier listener back, so steps after this object ends are no longer recorded here.
    ~RecordedSteps() { setDiskStepListener(previous); }
    // Returns the steps recorded so far and empties the list, so each check sees only the steps
    // since the last take.
    std::vector<std::pair<DiskStep, QString>> take() { return std::exchange(steps, {}); }

    std::vector<std::pair<DiskStep, QString>> steps;
    DiskStepListener previous;
};

// The data reaches the disk before the new file takes the name, and the
// folder (a link's target's) after it; syncFolderOf syncs the folder a
// writer of its own renamed into.
TEST_F(WholeFileTest, TheDataIsSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    using Steps = std::vector<std::pair<DiskStep, QString>>;
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
    // The folder steps are expected under the absolute path of "real", so the expected value is
    // built the same way.
    const QString folder = QFileInfo(path(QStringLiteral("real"))).absoluteFilePath();
    const QString target = path(QStringLiteral("real/job é.sbj.restart"));
    const QString link = path(QStringLiteral("job.sbj.restart"));
    // The write goes through this link, but every recorded step names the file it points to or
    // that file's folder.
    ASSERT_TRUE(QFile::link(target, link));
    RecordedSteps recorded;

    EXPECT_TRUE(writeWholeFile(link, "first").isEmpty());
    // The data is synced under the final name before the rename, and the folder is synced only
    // after it.
    EXPECT_EQ(recorded.take(), (Steps{{DiskStep::FileSynced, target}, {DiskStep::Renamed, target},
                                      {DiskStep::FolderSynced, folder}}));
    EXPECT_TRUE(writeWholeFile(link, "second").isEmpty());
    EXPECT_EQ(recorded.take(), (Steps{{DiskStep::FileSynced, target}, {DiskStep::Renamed, target},
                                      {DiskStep::FolderSynced, folder}}));
    EXPECT_EQ(contentOf(link), "second");
    // Syncing the folder of the link syncs the folder of the file it points to, and records that
    // step alone.
    EXPECT_TRUE(syncFolderOf(link).isEmpty());
    EXPECT_EQ(recorded.take(), (Steps{{DiskStep::FolderSynced, folder}}));
    EXPECT_EQ(entriesOf(folder), QStringList{QFileInfo(target).fileName()});

    // A write that fails syncs and renames nothing.
    {
        // A cap of 16 bytes is below the 64 written, so the write fails before any step is
        // recorded.
        const FileSizeCap cap(16);
        EXPECT_FALSE(writeWholeFile(link, QByteArray(64, 't')).isEmpty());
    }
    EXPECT_TRUE(recorded.take().empty());
    EXPECT_EQ(contentOf(link), "second");
    // A path whose folder does not exist gives the message for ENOENT.
    EXPECT_EQ(syncFolderOf(path(QStringLiteral("gone/job.sbj.restart"))), QString::fromLocal8Bit(std::strerror(ENOENT)));
}

TEST_F(WholeFileTest, AFullFileSystemKeepsTheOldFile)
{
    const FullFolder full;
    if (!full.available())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString target = full.filePath(QStringLiteral("report.xml"));
    put(target, "the old report");
    // With the file system full, the 20000 bytes cannot fit; the old report stays and no name with
    // ".new" is left.
    full.fill();
    EXPECT_EQ(writeWholeFile(target, QByteArray(20000, 'r')), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(contentOf(target), "the old report");
    EXPECT_FALSE(entriesOf(full.path()).join(u'|').contains(QLatin1String(".new")));
}

TEST_F(WholeFileTest, AReplacedFileKeepsItsModeAndANewOneGetsItsOwn)
{
    const QString shared = path(QStringLiteral("shared.txt"));
    put(shared, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    // A file that already exists keeps its 0640 mode even when OwnerOnly is asked for.
    EXPECT_TRUE(writeWholeFile(shared, "new", NewFileMode::OwnerOnly).isEmpty());
    EXPECT_EQ(modeOf(shared), 0640u);

    const QString own = path(QStringLiteral("own.txt"));
    // A new file under OwnerOnly gets 0600.
    EXPECT_TRUE(writeWholeFile(own, "new", NewFileMode::OwnerOnly).isEmpty());
    EXPECT_EQ(modeOf(own), 0600u);

    // With umask 022, a new file in the default mode comes out as 0644; the old mask is put back
    // right after the write.
    const mode_t mask = ::umask(022);
    const QString plain = path(QStringLiteral("plain.txt"));
    EXPECT_TRUE(writeWholeFile(plain, "new").isEmpty());
    ::umask(mask);
    EXPECT_EQ(modeOf(plain), 0644u);
}

// Writing through the link replaces the content of the file it points to, and the link itself
// stays a link.
TEST_F(WholeFileTest, ALinkIsFollowedAndStaysALink)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
    const QString real = path(QStringLiteral("real/report.xml"));
    put(real, "old");
    const QString link = path(QStringLiteral("report.xml"));
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_TRUE(writeWholeFile(link, "new").isEmpty());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(real), "new");
}

} // namespace
