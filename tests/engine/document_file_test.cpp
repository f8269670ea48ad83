// The per-document file handling: the restart file, the read-only bit, the
// kept file times, the revision property and SharePoint addresses.

#include "engine/job/document_file.h"
#include "tests/support/failing_writes.h"

#include "docx_fixture.h"
#include "recording_job_host.h"

#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "platform/system/whole_file.h"
#include "platform/word/word_registration.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>
#include <future>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace scribane {
namespace {

using test::RecordingJobHost;
using word::test::DocxBuilder;
using word::test::para;

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

unsigned modeOf(const QString& fileName)
{
    struct stat status {};
    ::stat(QFile::encodeName(fileName).constData(), &status);
    return status.st_mode & 07777;
}

void setMode(const QString& fileName, unsigned mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(fileName).constData(), mode), 0);
}

// 2020-01-01 and 2021-06-15 (UTC) as file times.
const platform::FileTime kOldWrite = platform::fileTimeFromUnix(1577836800, 0);
const platform::FileTime kOldAccess = platform::fileTimeFromUnix(1623715200, 0);
const platform::FileTime kWordWrite = platform::fileTimeFromUnix(1700000000, 0);
const platform::FileTime kWordAccess = platform::fileTimeFromUnix(1700000100, 0);

class RestartFile : public ::testing::Test {
protected:
    // Hands the line over and waits for it: whether it was written.
    bool write(const QString& settingsFile, const QString& fileName)
    {
        file.setRestartFilename(settingsFile, fileName);
        return file.restartFileWritten();
    }

    RecordingJobHost host;
    TDocumentFile file{host};
};

TEST_F(RestartFile, NamesTheDocumentInUtf8WithBomAndCrLf)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Jobs.SBJ"));
    EXPECT_TRUE(write(settingsFile, QStringLiteral("/docs/Ärger.docx")));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Jobs.SBJ.restart"))), QByteArray("\xEF\xBB\xBF/docs/\xC3\x84rger.docx\r\n"));
    // The next document replaces the line.
    EXPECT_TRUE(write(settingsFile, QStringLiteral("/docs/b.docx")));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Jobs.SBJ.restart"))), QByteArray("\xEF\xBB\xBF/docs/b.docx\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("Jobs.SBJ.restart")}));
}

// The restart file names documents: a new one is the user's alone, one the
// user opened up keeps its mode, and an address's password shows as "***".
TEST_F(RestartFile, IsTheUsersAloneAndShowsNoAddressPassword)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Jobs.SBJ"));
    const QString restartFile = settingsFile + QStringLiteral(".restart");
    EXPECT_TRUE(write(settingsFile,
                                                  QStringLiteral("https://dan:Restart-Pw-5@sp.example/Docs/a.docx")));
    EXPECT_EQ(readAll(restartFile), QByteArray("\xEF\xBB\xBFhttps://dan:***@sp.example/Docs/a.docx\r\n"));
    EXPECT_EQ(modeOf(restartFile), 0600u);

    setMode(restartFile, 0644);
    EXPECT_TRUE(write(settingsFile, QStringLiteral("/docs/b.docx")));
    EXPECT_EQ(modeOf(restartFile), 0644u);
}

// Each line reaches the disk before it takes the file's name; the rename
// reaches it only when the job is about to write a document, once.
TEST_F(RestartFile, EachLineIsWholeOnTheDiskAndItsNameOnlyBeforeADocumentIsWritten)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Jobs.SBJ"));
    const QString restartFile = dir.filePath(QStringLiteral("Jobs.SBJ.restart"));
    QStringList steps;
    const platform::DiskStepListener previous =
        platform::setDiskStepListener([&](platform::DiskStep step, const QString& path) {
            const char* names[] = {"data synced", "renamed", "folder synced"};
            steps << QString::fromLatin1(names[int(step)]) + QLatin1Char(' ') + QFileInfo(path).fileName() + QLatin1Char(' ') +
                         QString::fromUtf8(readAll(restartFile).mid(3).trimmed());
        });
    file.makeRestartNameDurable();
    EXPECT_TRUE(write(settingsFile, QStringLiteral("/docs/a.docx")));
    EXPECT_TRUE(write(settingsFile, QStringLiteral("/docs/b.docx")));
    file.makeRestartNameDurable();
    file.makeRestartNameDurable();
    EXPECT_TRUE(write(settingsFile, QStringLiteral("/docs/c.docx")));
    platform::setDiskStepListener(previous);
    const QString folder = QFileInfo(dir.path()).fileName();
    EXPECT_EQ(steps, QStringList({QStringLiteral("data synced Jobs.SBJ.restart "),
                                  QStringLiteral("renamed Jobs.SBJ.restart /docs/a.docx"),
                                  QStringLiteral("data synced Jobs.SBJ.restart /docs/a.docx"),
                                  QStringLiteral("renamed Jobs.SBJ.restart /docs/b.docx"),
                                  QStringLiteral("folder synced ") + folder + QStringLiteral(" /docs/b.docx"),
                                  QStringLiteral("data synced Jobs.SBJ.restart /docs/b.docx"),
                                  QStringLiteral("renamed Jobs.SBJ.restart /docs/c.docx")}));
    EXPECT_EQ(readAll(restartFile), QByteArray("\xEF\xBB\xBF/docs/c.docx\r\n"));
}

// The document's start does not wait for the disk: the line is handed over
// and written while the job goes on; the job waits for it only before it
// writes a document. Lines handed over while the disk is slow leave the last
// one in the file, and the writer's end writes what was handed over last.
TEST_F(RestartFile, TheJobGoesOnWhileTheLineIsWrittenAndWaitsForItBeforeWritingADocument)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Jobs.SBJ"));
    const QString restartFile = dir.filePath(QStringLiteral("Jobs.SBJ.restart"));
    std::promise<void> diskGoesOn;
    const std::shared_future<void> diskWent = diskGoesOn.get_future().share();
    std::mutex stepsLock;
    QStringList steps;
    const platform::DiskStepListener previous =
        platform::setDiskStepListener([&](platform::DiskStep step, const QString& path) {
            if (step == platform::DiskStep::FileSynced)
                diskWent.wait(); // the disk holds every line until the test lets it go
            const std::lock_guard hold(stepsLock);
            const char* names[] = {"data synced", "renamed", "folder synced"};
            steps << QString::fromLatin1(names[int(step)]) + QLatin1Char(' ') + QFileInfo(path).fileName() + QLatin1Char(' ') +
                         QString::fromUtf8(readAll(restartFile).mid(3).trimmed());
        });
    for (int i = 1; i <= 20; ++i)
        file.setRestartFilename(settingsFile, QStringLiteral("/docs/%1.docx").arg(i));
    {
        const std::lock_guard hold(stepsLock);
        EXPECT_TRUE(steps.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(restartFile));
    }
    std::thread disk([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        diskGoesOn.set_value();
    });
    file.makeRestartNameDurable();
    disk.join();
    {
        const std::lock_guard hold(stepsLock);
        // The first line the writer took, then the last one: none between.
        ASSERT_GE(steps.size(), 3);
        EXPECT_EQ(steps.last(), QStringLiteral("folder synced ") + QFileInfo(dir.path()).fileName() +
                                    QStringLiteral(" /docs/20.docx"));
        EXPECT_EQ(steps[steps.size() - 2], QStringLiteral("renamed Jobs.SBJ.restart /docs/20.docx"));
        EXPECT_LE(steps.size(), 5);
    }
    EXPECT_EQ(readAll(restartFile), QByteArray("\xEF\xBB\xBF/docs/20.docx\r\n"));

    // A job that ends right after handing a line over leaves that line.
    {
        TDocumentFile ending(host);
        ending.setRestartFilename(settingsFile, QStringLiteral("/docs/last.docx"));
    }
    platform::setDiskStepListener(previous);
    EXPECT_EQ(readAll(restartFile), QByteArray("\xEF\xBB\xBF/docs/last.docx\r\n"));
    // Beside it at most the spare of the writer still working (the
    // fixture's); the one that ended took its own.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("Jobs.SBJ.restart"));
    EXPECT_LE(left.size(), 1) << left.join(' ').toStdString();
    for (const QString& spare : left)
        EXPECT_TRUE(spare.startsWith(QLatin1String(".Jobs.SBJ.restart.")) && spare.endsWith(QLatin1String(".new")))
            << spare.toStdString();
}

TEST_F(RestartFile, AJobWithoutSettingsFileWritesNone)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(write(QString(), QStringLiteral("/docs/a.docx")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QDir::setCurrent(before);
}

// A restart file that cannot be written never stops the job, and is never
// silent: its first failure is one row of the job (of no document) naming
// the file and why. The file from before names an earlier document, which
// would mislead a resume: it is removed, or, where it cannot be, the row
// says it is stale. The file never holds part of a line.
TEST_F(RestartFile, AFileThatCannotBeWrittenIsARowAndLeavesNoStaleName)
{
    struct Case {
        const char* name;
        // Where the settings file is, and the failure set up after an
        // earlier line was written (when `earlier`); false: not available.
        std::function<bool(QString& settingsFile)> place;
        std::function<void()> breakWrites;
        std::function<void()> mendWrites;
        bool earlier;
        const char* reason; // what the row gives as the reason
        const char* ending; // what the row ends with
        bool staleKept;
    };
    QTemporaryDir dir;
    std::optional<testing::FileSizeCap> cap;
    testing::FullFolder full;
    testing::ReadOnlyFolder readOnly;
    const std::vector<Case> cases = {
        {"its folder is missing",
         [&](QString& settingsFile) {
             settingsFile = dir.filePath(QStringLiteral("missing/Jobs.SBJ"));
             return true;
         },
         [] {}, [] {}, false, "No such file or directory", "so it does not name the document the job is in", false},
        {"a write past the file size limit",
         [&](QString& settingsFile) {
             settingsFile = dir.filePath(QStringLiteral("capped/Jobs.SBJ"));
             return QDir().mkpath(dir.filePath(QStringLiteral("capped")));
         },
         [&] { cap.emplace(64); }, [&] { cap.reset(); }, true, "File too large",
         "; the restart file from before was removed", false},
        {"a full disk",
         [&](QString& settingsFile) {
             settingsFile = full.filePath(QStringLiteral("Jobs.SBJ"));
             return full.available();
         },
         [&] { full.fill(); }, [&] { QFile::remove(full.filePath(QStringLiteral(".filler"))); }, true,
         "No space left on device", "; the restart file from before was removed", false},
        {"a read-only folder",
         [&](QString& settingsFile) {
             settingsFile = readOnly.filePath(QStringLiteral("Jobs.SBJ"));
             return readOnly.available();
         },
         [&] { ASSERT_TRUE(readOnly.makeReadOnly()); }, [] {}, true, "Read-only file system",
         "; the restart file there is stale, naming an earlier document, and must not be used to resume", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString settingsFile;
        if (!c.place(settingsFile)) {
            std::printf("[  SKIPPED ] %s: needs root to mount a file system\n", c.name);
            continue;
        }
        const QString restartFile = settingsFile + QStringLiteral(".restart");
        RecordingJobHost caseHost;
        TDocumentFile caseFile(caseHost);
        const auto writeLine = [&](const QString& document) {
            caseFile.setRestartFilename(settingsFile, document);
            return caseFile.restartFileWritten();
        };
        if (c.earlier) {
            ASSERT_TRUE(writeLine(QStringLiteral("/docs/a.docx")));
        }
        c.breakWrites();
        // Long enough to pass a 64-byte cap.
        EXPECT_FALSE(writeLine(QStringLiteral("/docs/") + QString(200, QLatin1Char('b'))));
        c.mendWrites();

        ASSERT_EQ(caseHost.errorRows.size(), 1);
        const test::RecordedRow& row = caseHost.errorRows[0];
        EXPECT_EQ(row.fileNumber, 0);
        EXPECT_EQ(row.fileName, restartFile);
        EXPECT_EQ(row.text, restartFile + QStringLiteral("-The restart file could not be written (") +
                                QString::fromUtf8(c.reason) +
                                QStringLiteral("), so it does not name the document the job is in") +
                                (QString::fromUtf8(c.ending).startsWith(QLatin1Char(';')) ? QString::fromUtf8(c.ending)
                                                                                          : QString()));
        if (c.staleKept) {
            EXPECT_EQ(readAll(restartFile), QByteArray("\xEF\xBB\xBF/docs/a.docx\r\n"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(restartFile)) << "a stale restart file was left";
        }
        // Nothing half-written beside it.
        const QStringList left = QDir(QFileInfo(restartFile).path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty() || left == QStringList{QFileInfo(restartFile).fileName()}) << left.join(' ').toStdString();
    }
}

// A job's restart file failures are told once; once the disk takes lines
// again, the file names the document started last.
TEST_F(RestartFile, ALineWrittenAfterAFailureNamesTheDocumentAgain)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Jobs.SBJ"));
    ASSERT_TRUE(write(settingsFile, QStringLiteral("/docs/a.docx")));
    {
        const testing::FileSizeCap cap(64);
        EXPECT_FALSE(write(settingsFile, QStringLiteral("/docs/") + QString(200, QLatin1Char('b'))));
        EXPECT_FALSE(write(settingsFile, QStringLiteral("/docs/") + QString(200, QLatin1Char('c'))));
    }
    EXPECT_TRUE(write(settingsFile, QStringLiteral("/docs/c.docx")));
    EXPECT_EQ(readAll(settingsFile + QStringLiteral(".restart")), QByteArray("\xEF\xBB\xBF/docs/c.docx\r\n"));
    EXPECT_EQ(host.errorRows.size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("Jobs.SBJ.restart")}));
}

// Whatever the document's name, the file holds its line whole after each
// document, in a folder whose own name is neither Latin nor without spaces;
// when the writer ends, the restart file is all it leaves.
TEST_F(RestartFile, HoldsTheLineOfEachDocumentWholeAfterIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Aufträge – Отчёты 報告"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString settingsFile = folder + QStringLiteral("/Farben job.SBJ");
    const QString restartFile = settingsFile + QStringLiteral(".restart");
    const QStringList names = {
        QStringLiteral("/docs/a.docx"),
        QStringLiteral("/home/dan/Mes documents/Été 2026 – rapport final.docx"),
        QStringLiteral("/srv/Отчёты/Отчёт о цвете.docx"),
        QStringLiteral("/data/報告書/年次 報告.docx"),
        QStringLiteral("/docs/") + QString(240, QChar(0x00E9)) + QStringLiteral("/") + QString(200, QLatin1Char('n')) +
            QStringLiteral(".docx"),
        QStringLiteral("/docs/b.docx"),
        QStringLiteral("/docs/ leading and trailing spaces .docx"),
        QStringLiteral("/docs/emoji 😀 name.docx"),
    };
    {
        RecordingJobHost caseHost;
        TDocumentFile writer(caseHost);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            writer.setRestartFilename(settingsFile, name);
            ASSERT_TRUE(writer.restartFileWritten());
            EXPECT_EQ(readAll(restartFile), QByteArray("\xEF\xBB\xBF") + name.toUtf8() + "\r\n");
        }
        EXPECT_TRUE(caseHost.errorRows.isEmpty());
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("Farben job.SBJ.restart")}));
}

// A job that has changed its document says so: the last line's rename
// reaches the disk then, in the writer's thread, and the wait before the
// document is written finds it done (or waits for it): one folder sync per
// rename, after the rename, either way.
TEST_F(RestartFile, AChangedDocumentsNameReachesTheDiskAheadOfItsSave)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Jobs.SBJ"));
    const QString restartFile = dir.filePath(QStringLiteral("Jobs.SBJ.restart"));
    std::mutex stepsLock;
    QStringList steps;
    std::promise<void> synced;
    bool syncTold = false;
    const platform::DiskStepListener previous =
        platform::setDiskStepListener([&](platform::DiskStep step, const QString& path) {
            const char* names[] = {"data synced", "renamed", "folder synced"};
            const std::lock_guard hold(stepsLock);
            steps << QString::fromLatin1(names[int(step)]) + QLatin1Char(' ') + QFileInfo(path).fileName() + QLatin1Char(' ') +
                         QString::fromUtf8(readAll(restartFile).mid(3).trimmed());
            if (step == platform::DiskStep::FolderSynced && !syncTold) {
                syncTold = true;
                synced.set_value();
            }
        });
    const QString folder = QFileInfo(dir.path()).fileName();
    // In the background, before the job waits.
    file.setRestartFilename(settingsFile, QStringLiteral("/docs/a.docx"));
    file.prepareRestartNameDurable();
    synced.get_future().wait();
    file.makeRestartNameDurable();
    // Asked for and waited for at once.
    file.setRestartFilename(settingsFile, QStringLiteral("/docs/b.docx"));
    file.prepareRestartNameDurable();
    file.makeRestartNameDurable();
    // A document the job leaves unchanged costs no sync.
    file.setRestartFilename(settingsFile, QStringLiteral("/docs/c.docx"));
    EXPECT_TRUE(file.restartFileWritten());
    platform::setDiskStepListener(previous);
    const std::lock_guard hold(stepsLock);
    EXPECT_EQ(steps, QStringList({QStringLiteral("data synced Jobs.SBJ.restart "),
                                  QStringLiteral("renamed Jobs.SBJ.restart /docs/a.docx"),
                                  QStringLiteral("folder synced ") + folder + QStringLiteral(" /docs/a.docx"),
                                  QStringLiteral("data synced Jobs.SBJ.restart /docs/a.docx"),
                                  QStringLiteral("renamed Jobs.SBJ.restart /docs/b.docx"),
                                  QStringLiteral("folder synced ") + folder + QStringLiteral(" /docs/b.docx"),
                                  QStringLiteral("data synced Jobs.SBJ.restart /docs/b.docx"),
                                  QStringLiteral("renamed Jobs.SBJ.restart /docs/c.docx")}));
}

// Two jobs run from one settings file at once: each line either writes is
// whole in the file when it is read, and each job's writer takes only its
// own spare when it goes.
TEST_F(RestartFile, TwoJobsFromOneSettingsFileLeaveAWholeLine)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Jobs – Farben.SBJ"));
    const QString restartFile = settingsFile + QStringLiteral(".restart");
    const auto name = [](int job, int document) { return QStringLiteral("/docs/job %1/Dokument %2 ü.docx").arg(job).arg(document); };
    std::vector<std::thread> jobs;
    std::vector<int> failures(2, 0);
    for (int job = 0; job < 2; ++job)
        jobs.emplace_back([&, job] {
            RecordingJobHost jobHost;
            TDocumentFile writer(jobHost);
            for (int document = 0; document < 100; ++document) {
                writer.setRestartFilename(settingsFile, name(job, document));
                if (document % 3 == 0)
                    writer.makeRestartNameDurable();
                if (!writer.restartFileWritten())
                    ++failures[std::size_t(job)];
            }
        });
    for (int look = 0; look < 200; ++look) {
        const QByteArray line = readAll(restartFile);
        if (line.isEmpty())
            continue;
        ASSERT_TRUE(line.startsWith("\xEF\xBB\xBF/docs/job ") && line.endsWith(".docx\r\n")) << line.toStdString();
        ASSERT_EQ(line.count("\r\n"), 1) << line.toStdString();
    }
    for (std::thread& job : jobs)
        job.join();
    EXPECT_EQ(failures, std::vector<int>({0, 0}));
    const QByteArray last = readAll(restartFile);
    EXPECT_TRUE(last == QByteArray("\xEF\xBB\xBF") + name(0, 99).toUtf8() + "\r\n" ||
                last == QByteArray("\xEF\xBB\xBF") + name(1, 99).toUtf8() + "\r\n")
        << last.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QFileInfo(restartFile).fileName()}));
}

class DocumentFileTest : public ::testing::Test {
protected:
    QString makeFile(const QString& name, unsigned mode = 0644)
    {
        const QString file = dir.filePath(name);
        writeAll(file, "content");
        setMode(file, mode);
        return file;
    }

    QTemporaryDir dir;
    RecordingJobHost host;
    TDocumentFile documentFile{host};
};

TEST_F(DocumentFileTest, ReadOnlyBitIsClearedForTheJobAndRestored)
{
    const QString file = makeFile(QStringLiteral("ro.docx"), 0444);
    ASSERT_TRUE(documentFile.prepareSharePointFile(file));
    documentFile.checkIfReadOnly(file);
    EXPECT_TRUE(documentFile.currentFileIsReadOnly());
    EXPECT_EQ(modeOf(file), 0644u);
    documentFile.restoreIfReadOnly(file);
    EXPECT_EQ(modeOf(file), 0444u);

    // A writable file is left as it is.
    const QString writable = makeFile(QStringLiteral("rw.docx"), 0640);
    documentFile.checkIfReadOnly(writable);
    EXPECT_FALSE(documentFile.currentFileIsReadOnly());
    documentFile.restoreIfReadOnly(writable);
    EXPECT_EQ(modeOf(writable), 0640u);
}

TEST_F(DocumentFileTest, AFileWhoseModeCannotBeReadRaisesWithItsName)
{
    const QString missing = dir.filePath(QStringLiteral("gone.docx"));
    try {
        documentFile.checkIfReadOnly(missing);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().endsWith(QLatin1Char(' ') + missing)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("No such file"))) << e.message().toStdString();
    }
}

// finishFile gives back the times taken before the document was opened, as
// the job's options say, then the read-only bit (a read-only file's times
// could not be set).
TEST_F(DocumentFileTest, KeptTimesFollowTheJobsOptions)
{
    struct Case {
        bool retainFileDates;
        bool retainLastAccess;
        bool justfind;
        bool writeKept;
        bool accessKept;
    };
    const Case cases[] = {
        {false, false, false, false, false},
        {true, false, false, true, true},
        {false, true, false, false, true},
        {true, true, false, true, true},
        {true, false, true, false, false}, // search only: RetainFileDates changes nothing
        {false, true, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = makeFile(QStringLiteral("t%1.docx").arg(n++), 0444);
        setMode(file, 0644);
        ASSERT_TRUE(platform::writeFileTimes(file, std::nullopt, kOldWrite, kOldAccess).ok);
        setMode(file, 0444);
        host.settings.SetRetainFileDates(c.retainFileDates);
        host.settings.SetRetainLastAccess(c.retainLastAccess);
        host.settings.justfind = c.justfind;

        ASSERT_TRUE(documentFile.prepareSharePointFile(file));
        const std::optional<platform::FileTimes> kept = TDocumentFile::GetFileDate(file);
        ASSERT_TRUE(kept);
        documentFile.checkIfReadOnly(file);
        // Word writes the document.
        ASSERT_TRUE(platform::writeFileTimes(file, std::nullopt, kWordWrite, kWordAccess).ok);
        documentFile.finishFile(kept, 1);

        const std::optional<platform::FileTimes> after = TDocumentFile::GetFileDate(file);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->lastWrite, c.writeKept ? kOldWrite : kWordWrite) << n;
        EXPECT_EQ(after->lastAccess, c.accessKept ? kOldAccess : kWordAccess) << n;
        EXPECT_EQ(modeOf(file), 0444u) << n;
        EXPECT_TRUE(QFile::exists(file));
    }
    EXPECT_TRUE(host.errorRows.isEmpty());
}

TEST_F(DocumentFileTest, ALocalDocumentIsItsOwnName)
{
    const QString file = makeFile(QStringLiteral("a.docx"));
    ASSERT_TRUE(documentFile.prepareSharePointFile(file));
    EXPECT_EQ(documentFile.currentFilename(), file);
    EXPECT_TRUE(documentFile.sharePointUrlNoCredentials().isEmpty());
    EXPECT_EQ(documentFile.shownName(), file);
    EXPECT_EQ(documentFile.currentFileDescription(), file);
    EXPECT_EQ(documentFile.currentFileDisplayName(), file);
}

TEST_F(DocumentFileTest, SharePointDocumentsAreSkippedWithoutShowingThePassword)
{
    const QString address = QStringLiteral("https://ann:s3cret@sp.example.com/sites/a/Docs/a.docx");
    EXPECT_FALSE(documentFile.prepareSharePointFile(address));
    ASSERT_EQ(host.errorTexts(),
              QStringList({QStringLiteral("https://sp.example.com/sites/a/Docs/a.docx - SharePoint access is not available in this version")}));
    EXPECT_FALSE(documentFile.currentFilename().contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(documentFile.shownName().contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(documentFile.currentFileDescription().contains(QStringLiteral("s3cret")));

    // The next local document is handled as a local file.
    const QString file = makeFile(QStringLiteral("b.docx"));
    EXPECT_TRUE(documentFile.prepareSharePointFile(file));
    EXPECT_TRUE(documentFile.sharePointUrlNoCredentials().isEmpty());
    EXPECT_EQ(documentFile.currentFileDisplayName(), file);
}

// A recording SharePoint access object: downloads write a small file,
// uploads succeed or fail as told; an address without credentials is
// refused when the library asks for a log-on.
class FakeSharePoint : public ISharePointFiles {
public:
    struct Log {
        QStringList calls;
        bool downloadFails = false;
        bool uploadFails = false;
        bool datesFail = false;
        bool login = true;
        bool knownLogin = false;
        bool asksForLogOn = false;
        bool refused = false;
    };
    explicit FakeSharePoint(Log& log) : FLog(log) {}

    bool knownLogin(const QString& url, QString* userName, QString* password) override
    {
        FLog.calls << QStringLiteral("known ") + url;
        if (!FLog.knownLogin)
            return false;
        if (userName->isEmpty())
            *userName = QStringLiteral("carol");
        *password = QStringLiteral("kept");
        return true;
    }
    bool askLogin(const QString& url, QString* userName, QString* password) override
    {
        FLog.calls << QStringLiteral("login ") + url;
        if (!FLog.login)
            return false;
        *userName = QStringLiteral("bob");
        *password = QStringLiteral("hunter2");
        return true;
    }
    bool download(const QString& url, const QString& localFile) override
    {
        FLog.calls << QStringLiteral("download ") + url;
        FLog.refused = FLog.asksForLogOn && !url.contains(QLatin1Char('@'));
        if (FLog.downloadFails || FLog.refused)
            return false;
        QFile file(localFile);
        return file.open(QIODevice::WriteOnly) && file.write("remote") == 6;
    }
    bool logOnRefused() const override { return FLog.refused; }
    bool upload(const QString& localFile, const QString& url) override
    {
        FLog.calls << QStringLiteral("upload ") + url;
        return QFile::exists(localFile) && !FLog.uploadFails;
    }
    bool setFileDate(const QString& url, std::optional<platform::FileTime>, std::optional<platform::FileTime>) override
    {
        FLog.calls << QStringLiteral("date ") + url;
        return !FLog.datesFail;
    }
    QString errors() const override
    {
        return FLog.refused ? QStringLiteral("1326: The user name or password is incorrect.") : QStringLiteral("(403) Forbidden");
    }

private:
    Log& FLog;
};

class SharePointDocumentTest : public DocumentFileTest {
protected:
    void SetUp() override
    {
        environment->setTempFolder(dir.path() + QLatin1Char('/'));
        documentFile.createSharePoint(std::make_unique<FakeSharePoint>(log));
    }

    testing::ScopedEnvironment environment;
    FakeSharePoint::Log log;
};

TEST_F(SharePointDocumentTest, TheWorkingCopyIsUploadedWhenChangedAndThenDeleted)
{
    ASSERT_TRUE(documentFile.prepareSharePointFile(QStringLiteral("https://ann:pw@sp.example.com/Docs/My%20Report.docx")));
    const QString copy = documentFile.currentFilename();
    EXPECT_TRUE(copy.endsWith(QStringLiteral("/My Report.docx"))) << copy.toStdString();
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(documentFile.currentFileDisplayName(), QStringLiteral("https://sp.example.com/Docs/My%20Report.docx"));
    EXPECT_EQ(documentFile.currentFileDescription(), copy + QStringLiteral(" (https://sp.example.com/Docs/My%20Report.docx)"));
    documentFile.finishFile(std::nullopt, 2);
    EXPECT_EQ(log.calls, QStringList({QStringLiteral("download https://ann:pw@sp.example.com/Docs/My%20Report.docx"),
                                      QStringLiteral("upload https://ann:pw@sp.example.com/Docs/My%20Report.docx")}));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(host.errorRows.isEmpty());
}

// Two documents of one name in two folders of a library: each has a working
// copy of its own (and so a backup copy of its own), under its own name.
TEST_F(SharePointDocumentTest, SameNamedDocumentsOfTwoFoldersHaveWorkingCopiesOfTheirOwn)
{
    ASSERT_TRUE(documentFile.prepareSharePointFile(QStringLiteral("https://ann:pw@sp.example.com/A/report.docx")));
    const QString first = documentFile.currentFilename();
    ASSERT_TRUE(documentFile.prepareSharePointFile(QStringLiteral("https://ann:pw@sp.example.com/B/report.docx")));
    const QString second = documentFile.currentFilename();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(QStringLiteral("/report.docx"))) << first.toStdString();
    EXPECT_TRUE(second.endsWith(QStringLiteral("/report.docx"))) << second.toStdString();
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(documentFile.sharePointUrlWithUserName(), QStringLiteral("https://ann@sp.example.com/B/report.docx"));
}

TEST_F(SharePointDocumentTest, ASearchOnlyJobDeletesTheWorkingCopyWithoutUploading)
{
    host.settings.justfind = true;
    ASSERT_TRUE(documentFile.prepareSharePointFile(QStringLiteral("https://ann:pw@sp.example.com/Docs/a.docx")));
    const QString copy = documentFile.currentFilename();
    documentFile.finishFile(std::nullopt, 3);
    EXPECT_EQ(log.calls.size(), 1);
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(SharePointDocumentTest, AFailedUploadKeepsTheChangedCopyAndSaysWhere)
{
    log.uploadFails = true;
    ASSERT_TRUE(documentFile.prepareSharePointFile(QStringLiteral("https://ann:pw@sp.example.com/Docs/a.docx")));
    const QString copy = documentFile.currentFilename();
    documentFile.finishFile(std::nullopt, 1);
    ASSERT_EQ(host.errorRows.size(), 1);
    const QString text = host.errorRows[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("SHAREPOINT file - \"https://sp.example.com/Docs/a.docx\" processed but upload failed: (403) Forbidden")))
        << text.toStdString();
    const QString kept = documentFile.currentFilename();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" - the changed document is kept as ") + kept)) << text.toStdString();
    EXPECT_EQ(readAll(kept), QByteArray("remote"));
    EXPECT_NE(kept, copy); // out of the process's temporary folder
    EXPECT_FALSE(text.contains(QStringLiteral(":pw@")));
    QFile::remove(kept);
}

// An address that names nobody is reached as it is (the user's Kerberos
// ticket, or a library open to all): no log-in is asked, and the document
// goes back to the same address.
TEST_F(SharePointDocumentTest, AnAddressWithoutUserIsDownloadedAndUploadedAsItIs)
{
    ASSERT_TRUE(documentFile.prepareSharePointFile(QStringLiteral("https://sp.example.com/Docs/a.docx")));
    documentFile.finishFile(std::nullopt, 1);
    EXPECT_EQ(log.calls, QStringList({QStringLiteral("known https://sp.example.com/Docs/a.docx"),
                                      QStringLiteral("download https://sp.example.com/Docs/a.docx"),
                                      QStringLiteral("upload https://sp.example.com/Docs/a.docx")}));
    EXPECT_TRUE(host.errorRows.isEmpty());
    EXPECT_EQ(documentFile.sharePointUrlWithUserName(), QStringLiteral("https://sp.example.com/Docs/a.docx"));
}

// Who logs on, by what is known: a password in the address; a log-on known
// for the library; else, where the library refuses the address as it is or
// the address names a user, the log-in dialog, whose cancel (or a job
// nobody watches) skips the document with the server's refusal.
TEST_F(SharePointDocumentTest, TheLogOnComesFromTheAddressTheRunOrTheDialog)
{
    const struct {
        const char* address;
        bool known;
        bool asksForLogOn;
        bool login;
        QStringList calls;
        const char* skipped;
    } cases[] = {
        {"https://ann:pw@sp.example.com/Docs/a.docx", false, true, true,
         {"download https://ann:pw@sp.example.com/Docs/a.docx"}, nullptr},
        {"https://sp.example.com/Docs/a.docx", true, true, true,
         {"known https://sp.example.com/Docs/a.docx", "download https://carol:kept@sp.example.com/Docs/a.docx"},
         nullptr},
        {"https://sp.example.com/Docs/a.docx", false, true, true,
         {"known https://sp.example.com/Docs/a.docx", "download https://sp.example.com/Docs/a.docx",
          "login https://sp.example.com/Docs/a.docx", "download https://bob:hunter2@sp.example.com/Docs/a.docx"},
         nullptr},
        {"https://sp.example.com/Docs/a.docx", false, true, false,
         {"known https://sp.example.com/Docs/a.docx", "download https://sp.example.com/Docs/a.docx",
          "login https://sp.example.com/Docs/a.docx"},
         "https://sp.example.com/Docs/a.docx - skipped because no user/pass provided for SharePoint: "
         "1326: The user name or password is incorrect."},
        {"https://ann@sp.example.com/Docs/b.docx", false, false, false,
         {"known https://sp.example.com/Docs/b.docx", "login https://sp.example.com/Docs/b.docx"},
         "https://sp.example.com/Docs/b.docx - skipped because no user/pass provided for SharePoint"},
    };
    for (const auto& c : cases) {
        log = FakeSharePoint::Log();
        log.knownLogin = c.known;
        log.asksForLogOn = c.asksForLogOn;
        log.login = c.login;
        host.errorRows.clear();
        const bool prepared = documentFile.prepareSharePointFile(QString::fromUtf8(c.address));
        EXPECT_EQ(prepared, c.skipped == nullptr) << c.address;
        EXPECT_EQ(log.calls, c.calls) << c.address << " " << c.known << c.login;
        EXPECT_EQ(host.errorTexts(), c.skipped ? QStringList{QString::fromUtf8(c.skipped)} : QStringList())
            << c.address;
        if (prepared)
            documentFile.finishFile(std::nullopt, 0);
    }
}

// A server that does not keep the dates: the document went back, and the
// row is a warning with the server's answer, not an error.
TEST_F(SharePointDocumentTest, DatesTheServerDoesNotKeepAreAWarning)
{
    host.settings.SetRetainFileDates(true);
    log.datesFail = true;
    ASSERT_TRUE(documentFile.prepareSharePointFile(QStringLiteral("https://ann:pw@sp.example.com/Docs/a.docx")));
    documentFile.finishFile(platform::FileTimes{kOldWrite, kOldWrite, kOldAccess, false}, 1);
    EXPECT_TRUE(host.errorRows.isEmpty()) << host.errorTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(host.warningRows,
              QStringList({QStringLiteral("Warning - the SharePoint file date times were not kept: (403) Forbidden")}));
}

TEST_F(SharePointDocumentTest, AFailedDownloadSkipsTheDocument)
{
    log.downloadFails = true;
    EXPECT_FALSE(documentFile.prepareSharePointFile(QStringLiteral("https://ann:pw@sp.example.com/Docs/a.docx")));
    EXPECT_EQ(host.errorTexts(),
              QStringList({QStringLiteral("https://sp.example.com/Docs/a.docx - error downloading from SharePoint: (403) Forbidden")}));
    EXPECT_FALSE(documentFile.currentFilename().contains(QStringLiteral(":pw@")));
}

// After a SharePoint document, a local one is handled as a local file: not
// uploaded, not deleted, its times and read-only bit its own.
TEST_F(SharePointDocumentTest, ALocalDocumentAfterASharePointOneStaysALocalFile)
{
    host.settings.SetRetainLastAccess(true);
    ASSERT_TRUE(documentFile.prepareSharePointFile(QStringLiteral("https://ann:pw@sp.example.com/Docs/a.docx")));
    documentFile.finishFile(platform::FileTimes{kOldWrite, kOldWrite, kOldAccess, false}, 1);
    EXPECT_EQ(log.calls, QStringList({QStringLiteral("download https://ann:pw@sp.example.com/Docs/a.docx"),
                                      QStringLiteral("upload https://ann:pw@sp.example.com/Docs/a.docx"),
                                      QStringLiteral("date https://ann:pw@sp.example.com/Docs/a.docx")}));

    log.calls.clear();
    const QString file = makeFile(QStringLiteral("local.docx"), 0444);
    ASSERT_TRUE(documentFile.prepareSharePointFile(file));
    documentFile.checkIfReadOnly(file);
    ASSERT_TRUE(platform::writeFileTimes(file, std::nullopt, kWordWrite, kWordAccess).ok);
    documentFile.finishFile(platform::FileTimes{kOldWrite, kOldWrite, kOldAccess, false}, 1);
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(modeOf(file), 0444u);
    EXPECT_EQ(TDocumentFile::GetFileDate(file)->lastAccess, kOldAccess);
    EXPECT_EQ(TDocumentFile::GetFileDate(file)->lastWrite, kWordWrite);
    EXPECT_EQ(readAll(file), QByteArray("content")); // (reading it changes its access time)
    EXPECT_TRUE(host.errorRows.isEmpty());
}

// The revision number kept in a custom document property, through Word.
class RevisionPropertyTest : public DocumentFileTest {
protected:
    void SetUp() override
    {
        word::registerWordStandIn();
        application = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { application.call(QStringLiteral("Quit")); }

    ole::OleObject open(const DocxBuilder& builder)
    {
        file = dir.filePath(QStringLiteral("rev.docx"));
        builder.write(file);
        return application.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }

    ole::OleObject application;
    QString file;
};

const std::string kRevisionProperty =
    "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\"><vt:lpwstr>Acme</vt:lpwstr></property>"
    "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Revision\"><vt:i4>3</vt:i4></property>";

TEST_F(RevisionPropertyTest, TheNamedPropertyIsRaisedByTheIncrement)
{
    host.settings.SetISOName(QStringLiteral("revision"));
    host.settings.SetISOIncrement(QStringLiteral("1"));
    ole::OleObject document = open(DocxBuilder(para({"text"})).customProperties(kRevisionProperty));
    EXPECT_EQ(documentFile.updateRevisionProperty(document), QStringLiteral("Revision in property revision updated from 3 to 4"));
    document.call(QStringLiteral("Save"));
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_TRUE(word::test::entryBytes(file, "docProps/custom.xml").contains("name=\"Revision\"><vt:i4>4</vt:i4>"));
}

TEST_F(RevisionPropertyTest, AMissingPropertyIsReported)
{
    host.settings.SetISOName(QStringLiteral("DocRevision"));
    host.settings.SetISOIncrement(QStringLiteral("1"));
    for (const DocxBuilder& builder : {DocxBuilder(para({"text"})).customProperties(kRevisionProperty), DocxBuilder(para({"text"}))}) {
        ole::OleObject document = open(builder);
        EXPECT_EQ(documentFile.updateRevisionProperty(document), QStringLiteral("Unable to find revision property DocRevision"));
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
    // An increment that is no number changes nothing.
    host.settings.SetISOName(QStringLiteral("Revision"));
    host.settings.SetISOIncrement(QStringLiteral("one"));
    ole::OleObject document = open(DocxBuilder(para({"text"})).customProperties(kRevisionProperty));
    EXPECT_EQ(documentFile.updateRevisionProperty(document), QStringLiteral("Unable to find revision property Revision"));
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
}

} // namespace
} // namespace scribane
