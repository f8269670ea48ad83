// A file rewritten whole over and over: the target always holds one whole
// content, no file is made or removed per write, the writer's spare is never
// the target and goes with the writer, a killed writer's goes with the next
// writer, and a write that fails keeps the target as it was and leaves
// nothing beside it.
#include "platform/system/rewritten_file.h"

#include "tests/support/failing_writes.h"
#include "tests/support/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace scribane::platform;
using scribane::testing::contentOf;
using scribane::testing::entriesOf;
using scribane::testing::FileSizeCap;
using scribane::testing::put;
using scribane::testing::FullFolder;
using scribane::testing::ReadOnlyFolder;
using scribane::testing::tradesNamesAndLeases;

namespace {

using RewrittenFileTest = scribane::testing::FolderTest;
using scribane::testing::statusOf;

// Contents of every length the file takes in turn, longer and shorter than
// the one before, with the spare written over in place each time.
TEST_F(RewrittenFileTest, EachWriteLeavesExactlyTheNewContent)
{
    const QString target = path(QStringLiteral("Aufträge – Отчёты.SBJ.restart"));
    const std::vector<QByteArray> contents = {
        "\xEF\xBB\xBF/docs/a.docx\r\n",
        "\xEF\xBB\xBF/docs/Bericht \xC3\xBC" "ber Farben 2026 \xE5\xA0\xB1\xE5\x91\x8A.docx\r\n",
        "\xEF\xBB\xBF/b\r\n",
        QByteArray("\xEF\xBB\xBF/") + QByteArray(5000, 'l') + "\r\n",
        QByteArray(),
        "\xEF\xBB\xBF/docs/c d.docx\r\n",
    };
    RewrittenFile file(NewFileMode::OwnerOnly);
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.left(40).toStdString());
        ASSERT_TRUE(file.write(target, content).isEmpty());
        EXPECT_EQ(contentOf(target), content);
        // Beside the target, the writer's spare alone, hidden.
        for (const QString& entry : entriesOf(dir.path())) {
            if (entry == QFileInfo(target).fileName())
                continue;
            EXPECT_TRUE(entry.startsWith(QLatin1Char('.') + QFileInfo(target).fileName() + QLatin1Char('.')) &&
                        entry.endsWith(QLatin1String(".new")))
                << entry.toStdString();
        }
    }
    EXPECT_TRUE(file.removeSpare().isEmpty());
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target).fileName()});
    EXPECT_EQ(contentOf(target), contents.back());
}

// The target and the spare trade names: two files serve every write, where
// a new file for each would use a new one each time.
TEST_F(RewrittenFileTest, NoFileIsMadePerWrite)
{
    if (!tradesNamesAndLeases(dir.path()))
        GTEST_SKIP() << "the file system of " << dir.path().toStdString() << " cannot trade names or lend leases";
    const QString target = path(QStringLiteral("Jobs.SBJ.restart"));
    RewrittenFile file;
    std::set<ino_t> files;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(file.write(target, QByteArray::number(i)).isEmpty());
        files.insert(statusOf(target).st_ino);
        EXPECT_EQ(statusOf(target).st_nlink, 1u);
    }
    EXPECT_LE(files.size(), 2u);
}

// The spare a killed writer left holds an earlier content under a name of
// its own: it is never taken for the target, and the next writer of the
// target removes it at its first write. A writer that goes takes its own
// spare with it.
TEST_F(RewrittenFileTest, AStaleSpareIsNeverTakenForTheTargetAndGoesAtTheFirstWrite)
{
    const QString target = path(QStringLiteral("Jobs.SBJ.restart"));
    const QString stale = path(QStringLiteral(".Jobs.SBJ.restart.123456789abcdef0.new"));
    put(target, "\xEF\xBB\xBF/docs/from a killed job.docx\r\n");
    put(stale, "\xEF\xBB\xBF/docs/before that.docx\r\n");
    {
        RewrittenFile file(NewFileMode::OwnerOnly);
        ASSERT_TRUE(file.write(target, "\xEF\xBB\xBF/docs/a.docx\r\n").isEmpty());
        EXPECT_FALSE(QFileInfo::exists(stale));
        EXPECT_TRUE(file.takeStaleSparesNotRemoved().isEmpty());
        for (const char* name : {"/docs/b.docx", "/docs/c.docx"})
            ASSERT_TRUE(file.write(target, QByteArray("\xEF\xBB\xBF") + name + "\r\n").isEmpty());
    }
    EXPECT_EQ(contentOf(target), QByteArray("\xEF\xBB\xBF/docs/c.docx\r\n"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target).fileName()});
}

// A writer that starts while another writes the same target (a second run
// of a job) leaves the other's spare alone while it is being written and
// exchanged; one it removes between two writes is made anew by the next.
TEST_F(RewrittenFileTest, AWriterThatStartsNeverBreaksTheWriteOfAnother)
{
    const QString target = path(QStringLiteral("Jobs.SBJ.restart"));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread writing([&] {
        RewrittenFile file(NewFileMode::OwnerOnly);
        for (int i = 0; i < 2000; ++i)
            if (const QString why = file.write(target, QByteArray("\xEF\xBB\xBF/docs/") + QByteArray::number(i) + ".docx\r\n"); !why.isEmpty()) {
                ++failures;
                ADD_FAILURE() << "writing: " << why.toStdString();
            }
        done = true;
    });
    int starts = 0;
    while (!done) {
        RewrittenFile starting(NewFileMode::OwnerOnly);
        if (const QString why = starting.write(target, "\xEF\xBB\xBF/docs/started.docx\r\n"); !why.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "starting: " << why.toStdString();
        }
        ++starts;
    }
    writing.join();
    EXPECT_EQ(failures, 0) << starts << " writers started";
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target).fileName()});
}

// A reader that opened the target reads what it opened, whole, however many
// writes come before it reads: the file it holds is never written over.
TEST_F(RewrittenFileTest, AReaderReadsTheContentItOpenedWhole)
{
    const QString target = path(QStringLiteral("Jobs.SBJ.restart"));
    RewrittenFile file;
    ASSERT_TRUE(file.write(target, "\xEF\xBB\xBF/docs/first.docx\r\n").isEmpty());
    ASSERT_TRUE(file.write(target, "\xEF\xBB\xBF/docs/second.docx\r\n").isEmpty());
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    for (const char* content : {"\xEF\xBB\xBF/x\r\n", "\xEF\xBB\xBF/docs/a much longer third name.docx\r\n", "\xEF\xBB\xBF/y\r\n"})
        ASSERT_TRUE(file.write(target, content).isEmpty());
    EXPECT_EQ(reader.readAll(), QByteArray("\xEF\xBB\xBF/docs/second.docx\r\n"));
    EXPECT_EQ(contentOf(target), QByteArray("\xEF\xBB\xBF/y\r\n"));
    reader.close();
    EXPECT_TRUE(file.removeSpare().isEmpty());
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target).fileName()});
}

// Two writers of one target (two runs of one job): each writes only its own
// spare, so every look at the target finds one whole content of either.
TEST_F(RewrittenFileTest, TwoWritersOfOneTargetLeaveItWholeAtEveryMoment)
{
    const QString target = path(QStringLiteral("Jobs.SBJ.restart"));
    const auto line = [](int writer, int i) {
        return QByteArray("\xEF\xBB\xBF/docs/") + QByteArray::number(writer) + "/" + QByteArray(i % 97, 'n') + ".docx\r\n";
    };
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 2; ++writer)
        writers.emplace_back([&, writer] {
            RewrittenFile file(NewFileMode::OwnerOnly);
            for (int i = 0; i < 300; ++i)
                if (!file.write(target, line(writer, i)).isEmpty())
                    ++failures;
        });
    std::thread reader([&] {
        while (!done) {
            const QByteArray seen = contentOf(target);
            if (seen == "<missing>")
                continue;
            const QList<QByteArray> parts = seen.split('/');
            const bool whole = seen.startsWith("\xEF\xBB\xBF/docs/") && seen.endsWith(".docx\r\n") && parts.size() == 4 &&
                               (parts[2] == "0" || parts[2] == "1") &&
                               seen == line(parts[2].toInt(), int(parts[3].size() - 7));
            if (!whole)
                ADD_FAILURE() << "a look found " << seen.toStdString();
        }
    });
    for (std::thread& writer : writers)
        writer.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    const QByteArray last = contentOf(target);
    EXPECT_TRUE(last == line(0, 299) || last == line(1, 299)) << last.toStdString();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target).fileName()});
}

TEST_F(RewrittenFileTest, AReplacedFileKeepsItsModeAndANewOneGetsItsOwn)
{
    const QString target = path(QStringLiteral("Jobs.SBJ.restart"));
    RewrittenFile file(NewFileMode::OwnerOnly);
    ASSERT_TRUE(file.write(target, "one").isEmpty());
    EXPECT_EQ(statusOf(target).st_mode & 07777, 0600u);
    // The user opens the file up: the files written after keep that.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    for (const char* content : {"two", "three", "four"}) {
        ASSERT_TRUE(file.write(target, content).isEmpty());
        EXPECT_EQ(statusOf(target).st_mode & 07777, 0644u) << content;
    }
    // The file removed meanwhile: the next is new, and the user's alone.
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(file.write(target, "five").isEmpty());
    EXPECT_EQ(statusOf(target).st_mode & 07777, 0600u);
    EXPECT_EQ(contentOf(target), "five");
}

TEST_F(RewrittenFileTest, ALinkIsFollowedAndStaysALink)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real folder"))));
    const QString real = path(QStringLiteral("real folder/Jobs.SBJ.restart"));
    put(real, "old");
    const QString link = path(QStringLiteral("Jobs.SBJ.restart"));
    ASSERT_TRUE(QFile::link(real, link));
    RewrittenFile file;
    for (const char* content : {"new", "newer"}) {
        ASSERT_TRUE(file.write(link, content).isEmpty());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(contentOf(real), content);
    }
    EXPECT_TRUE(file.removeSpare().isEmpty());
    EXPECT_EQ(entriesOf(path(QStringLiteral("real folder"))), QStringList{QStringLiteral("Jobs.SBJ.restart")});
}

// Each way a write can fail keeps the target as it was, leaves nothing
// beside it and says why; the next write that can be made is.
TEST_F(RewrittenFileTest, AFailedWriteKeepsTheTargetAndLeavesNothingBeside)
{
    struct Case {
        const char* name;
        std::function<bool(QString& folder)> place; // false: not available here
        std::function<void()> breakWrites;
        std::function<void()> mendWrites;
        const char* reason;
    };
    std::optional<FileSizeCap> cap;
    FullFolder full;
    ReadOnlyFolder readOnly;
    const std::vector<Case> cases = {
        {"a write past the file size limit",
         [&](QString& folder) {
             folder = path(QStringLiteral("capped"));
             return QDir().mkpath(folder);
         },
         [&] { cap.emplace(64); }, [&] { cap.reset(); }, "File too large"},
        {"a full disk",
         [&](QString& folder) {
             folder = full.path();
             return full.available();
         },
         [&] { full.fill(); }, [&] { QFile::remove(full.filePath(QStringLiteral(".filler"))); },
         "No space left on device"},
        {"a read-only folder",
         [&](QString& folder) {
             folder = readOnly.path();
             return readOnly.available();
         },
         [&] { ASSERT_TRUE(readOnly.makeReadOnly()); }, [] {}, "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString folder;
        if (!c.place(folder)) {
            std::printf("[  SKIPPED ] %s: needs root to mount a file system\n", c.name);
            continue;
        }
        const QString target = folder + QStringLiteral("/Jobs.SBJ.restart");
        RewrittenFile file;
        // Twice: the second write has a spare left by the first. The next
        // one needs more room than the spare has.
        ASSERT_TRUE(file.write(target, "first").isEmpty());
        ASSERT_TRUE(file.write(target, "second").isEmpty());
        c.breakWrites();
        EXPECT_EQ(file.write(target, QByteArray(10000, 'x')), QString::fromUtf8(c.reason));
        QStringList left = entriesOf(folder).filter(QStringLiteral("Jobs.SBJ.restart"));
        c.mendWrites();
        EXPECT_EQ(contentOf(target), "second");
        // Beside the target at most the spare, when the failure came before
        // it was touched: never a part of the new content.
        left.removeAll(QStringLiteral("Jobs.SBJ.restart"));
        left.removeAll(QFileInfo(file.spareName()).fileName());
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        if (std::string(c.name) != "a read-only folder") {
            EXPECT_TRUE(file.write(target, "third").isEmpty());
            EXPECT_EQ(contentOf(target), "third");
            EXPECT_TRUE(file.removeSpare().isEmpty());
            EXPECT_EQ(entriesOf(folder).filter(QStringLiteral("Jobs.SBJ.restart")), QStringList{QStringLiteral("Jobs.SBJ.restart")});
        }
    }
}

} // namespace
