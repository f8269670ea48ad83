// The scan's side of the queue: the restart document, the pause above 999
// queued names and the stop of a paused scan.

#include "file_scan_support.h"

#include <QThread>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace scribane::testing {
namespace {

using ScanQueue = FileScanTest;

// Waits (at most a minute) until `condition` holds.
template <class Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(ScanQueue, RestartSkipsUpToAndIncludingTheRestartDocumentInTheQueuesOrder)
{
    QStringList names;
    // Made in another order than the queue's, and met in the folder's.
    for (const char* name : {"e.docx", "c.docx", "a.docx", "D.docx", "b.docx"})
        names << makeFile(QString::fromLatin1(name));
    std::sort(names.begin(), names.end(), TDocumentQueue::comesBefore);
    ASSERT_TRUE(names[3].endsWith(QLatin1String("/D.docx")));
    settings->SetRestartFileName(names[2]);
    EXPECT_EQ(runScan(), names.mid(3));
    EXPECT_TRUE(reporter.errors().isEmpty()) << reporter.errors().join('\n').toStdString();
    EXPECT_EQ(reporter.infos(),
              QStringList{"Note: 2 files skipped, as was the document being processed when the job stopped: check it"});
    EXPECT_EQ(reporter.statuses().value(0), "Searching for restart file [" + names[2] + "]");
    EXPECT_EQ(totalFiles, 2);
}

TEST_F(ScanQueue, RestartDocumentNeverMetSkipsTheNamesBeforeIt)
{
    for (const char* name : {"a.docx", "b.docx", "c.docx"})
        makeFile(QString::fromLatin1(name));
    // Names are compared as the file system does: letter case counts, and
    // "b.docx" comes after "B.docx".
    const QString restart = root + "B.docx";
    settings->SetRestartFileName(restart);
    EXPECT_EQ(runScan(), (QStringList{root + "b.docx", root + "c.docx"}));
    EXPECT_EQ(reporter.errors(), QStringList{"Did not find restart filename [" + restart + "], 1 files skipped"});
}

TEST_F(ScanQueue, PausesAboveNineHundredNinetyNineNamesUntilDownToNinetyNine)
{
    for (int i = 0; i < 2500; ++i)
        makeFile(QStringLiteral("f%1.docx").arg(i, 4, 10, QLatin1Char('0')));
    TDocumentQueue queue;
    TGetFilesThread scan(reporter, *settings, queue);
    scan.start();

    // The scan stops after its 1000th name and stays stopped.
    ASSERT_TRUE(eventually([&] { return queue.totalFiles == 1000; }));
    QThread::msleep(300);
    EXPECT_EQ(queue.totalFiles, 1000);
    EXPECT_EQ(queue.count(), 1000);

    QStringList taken;
    QString name;
    auto take = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(takeNextDocument(queue, [] { return false; }, name));
            taken << name;
        }
    };
    // 100 names left: the scan, woken to look again, stays paused.
    take(900);
    queue.needMoreFiles.set();
    ASSERT_TRUE(eventually([&] { return !queue.needMoreFiles.isSet(); }));
    QThread::msleep(300);
    EXPECT_EQ(queue.totalFiles, 1000);

    // 99 left: the scan goes on until the queue holds 1000 names again.
    take(1);
    ASSERT_TRUE(eventually([&] { return queue.totalFiles == 1901; }));
    QThread::msleep(300);
    EXPECT_EQ(queue.totalFiles, 1901);
    EXPECT_FALSE(queue.noMoreFiles);

    // A consumer thread takes the rest.
    std::thread consumer([&] {
        QString next;
        while (takeNextDocument(queue, [] { return false; }, next))
            taken << next;
    });
    consumer.join();
    EXPECT_TRUE(scan.WaitFor(60000));
    EXPECT_EQ(taken.size(), 2500);
    EXPECT_EQ(queue.totalFiles, 2500);
    EXPECT_TRUE(reporter.errors().isEmpty());
}

TEST_F(ScanQueue, PausedScanStopsWhenFreedAndClearsTheQueue)
{
    for (int i = 0; i < 1100; ++i)
        makeFile(QStringLiteral("f%1.docx").arg(i, 4, 10, QLatin1Char('0')));
    TDocumentQueue queue;
    {
        TGetFilesThread scan(reporter, *settings, queue);
        scan.start();
        ASSERT_TRUE(eventually([&] { return queue.totalFiles == 1000; }));
    }
    EXPECT_EQ(queue.count(), 0);
    EXPECT_TRUE(queue.noMoreFiles);
    EXPECT_EQ(queue.totalFiles, 1000);
    // A stopped scan reports nothing about its masks.
    EXPECT_TRUE(reporter.errors().isEmpty());
    EXPECT_TRUE(reporter.infos().isEmpty());
}

TEST_F(ScanQueue, StartFolderThatVanishesMidScanGivesItsRowAndTheScanEnds)
{
    const QString start = makeFolder(QStringLiteral("start/"));
    for (int i = 0; i < 1100; ++i)
        makeFile(QStringLiteral("start/f%1.docx").arg(i, 4, 10, QLatin1Char('0')));
    makeFile(QStringLiteral("start/sub/s.docx"));
    settings->SetStartFolder(start);
    TDocumentQueue queue;
    TGetFilesThread scan(reporter, *settings, queue);
    scan.start();
    ASSERT_TRUE(eventually([&] { return queue.totalFiles == 1000; }));

    // The start folder goes while the scan waits among its own files.
    ASSERT_TRUE(QDir().rename(start, root + "moved"));
    int taken = 0;
    QString name;
    while (takeNextDocument(queue, [] { return false; }, name))
        ++taken;
    EXPECT_TRUE(scan.WaitFor(60000));
    EXPECT_EQ(taken, 1100);
    const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(reporter.errors(), QStringList{"Error " + missing + " during processing of path(s) " + start + "*.*"});
}

TEST(FileSpec, TakesMasksOneAtATime)
{
    QString masks = QStringLiteral("*.doc;;*.rtf");
    EXPECT_EQ(TGetFilesThread::getFileSpec(masks), "*.doc");
    EXPECT_EQ(masks, ";*.rtf");
    EXPECT_EQ(TGetFilesThread::getFileSpec(masks), "");
    EXPECT_EQ(TGetFilesThread::getFileSpec(masks), "*.rtf");
    EXPECT_EQ(masks, "");
}

} // namespace
} // namespace scribane::testing
