// The scan's side of the queue: the restart document, the pause above 999
// queued names and the stop of a paused scan.

#include "file_scan_support.h"

#include <QThread>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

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

TEST_F(ScanQueue, RestartSkipsUpToAndIncludingTheRestartDocumentInTheJobsOrder)
{
    // Made in another order than the folder lists them in.
    for (const char* name : {"e.docx", "c.docx", "a.docx", "D.docx", "b.docx"})
        makeFile(QString::fromLatin1(name));
    // Typed in another letter case than the file's.
    const QString restart = (root + "c.docx").toUpper();
    settings->SetRestartFileName(restart);
    EXPECT_EQ(runScan(), (QStringList{root + "D.docx", root + "e.docx"}));
    EXPECT_TRUE(reporter.errors().isEmpty()) << reporter.errors().join('\n').toStdString();
    EXPECT_EQ(reporter.infos(),
              QStringList{"Note: 2 files skipped, as was the document being processed when the job stopped: check it"});
    EXPECT_EQ(reporter.statuses().value(0), "Searching for restart file [" + restart + "]");
    EXPECT_EQ(totalFiles, 2);
}

// The stopped job saved the restart document, whose new date lies outside
// the job's date window: it is met all the same, and the job goes on after it.
TEST_F(ScanQueue, RestartDocumentSavedOutOfTheDateWindowIsStillMet)
{
    const QDate day(2024, 3, 10);
    for (const char* name : {"a.docx", "b.docx", "c.docx"}) {
        QFile file(makeFile(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    makeFile(QStringLiteral("b.docx"), "saved by the stopped job");
    settings->SetHasEndDate(true);
    settings->SetEndDate(QDateTime(day.addDays(1), QTime(0, 0)));
    settings->SetRestartFileName(root + "b.docx");
    EXPECT_EQ(runScan(), QStringList{root + "c.docx"});
    EXPECT_TRUE(reporter.errors().isEmpty()) << reporter.errors().join('\n').toStdString();
}

TEST_F(ScanQueue, RestartDocumentNeverMetSkipsEveryName)
{
    for (const char* name : {"a.docx", "b.docx", "c.docx"})
        makeFile(QString::fromLatin1(name));
    const QString restart = root + "bb.docx";
    settings->SetRestartFileName(restart);
    EXPECT_EQ(runScan(), QStringList());
    EXPECT_EQ(reporter.errors(), QStringList{"Did not find restart filename [" + restart + "], 3 files skipped"});
}

// The restart document is the file of exactly the restart name where one
// exists: a file or folder whose name differs only in letter case is
// another document, skipped or done like any other. Only where no file has
// the exact name does a name in another case (as typed) meet it.
struct RestartNameCase {
    const char* name;
    std::vector<const char*> files;
    const char* restart;
    std::vector<const char*> taken; // by the resumed job, in its order
    int skipped;                    // before the restart document
};

class RestartName : public FileScanTest, public ::testing::WithParamInterface<RestartNameCase> {};

TEST_P(RestartName, MeetsTheExactNameWhereAFileHasIt)
{
    const RestartNameCase& c = GetParam();
    for (const char* file : c.files)
        makeFile(QString::fromUtf8(file));
    settings->SetRestartFileName(root + QString::fromUtf8(c.restart));
    QStringList expected;
    for (const char* file : c.taken)
        expected << root + QString::fromUtf8(file);
    EXPECT_EQ(runScan(), expected);
    EXPECT_TRUE(reporter.errors().isEmpty()) << reporter.errors().join('\n').toStdString();
    EXPECT_EQ(reporter.infos(), QStringList{QStringLiteral("Note: %1 files skipped, as was the document being processed "
                                                           "when the job stopped: check it")
                                                .arg(c.skipped)});
}

INSTANTIATE_TEST_SUITE_P(
    LetterCase, RestartName,
    ::testing::Values(
        // A.docx is met before a.docx: each name is its own document.
        RestartNameCase{"LowerBesideUpper", {"A.docx", "a.docx", "b.docx"}, "a.docx", {"b.docx"}, 1},
        RestartNameCase{"UpperBesideLower", {"A.docx", "a.docx", "b.docx"}, "A.docx", {"a.docx", "b.docx"}, 0},
        // Folders that differ only in case: Docs/ is searched before docs/.
        RestartNameCase{"InLowerFolder",
                        {"Docs/x.docx", "Docs/y.docx", "docs/x.docx", "docs/y.docx"},
                        "docs/x.docx",
                        {"docs/y.docx"},
                        2},
        RestartNameCase{"InUpperFolder",
                        {"Docs/x.docx", "Docs/y.docx", "docs/x.docx", "docs/y.docx"},
                        "Docs/x.docx",
                        {"Docs/y.docx", "docs/x.docx", "docs/y.docx"},
                        0},
        // No file has the exact name: a name typed in another case meets it.
        RestartNameCase{"TypedInOtherCase", {"A.docx", "b.docx", "c.docx"}, "B.DOCX", {"c.docx"}, 1},
        RestartNameCase{"TypedFolderInOtherCase", {"Docs/x.docx", "Docs/y.docx", "z.docx"}, "DOCS/X.docx", {"Docs/y.docx"}, 1},
        RestartNameCase{"NonLatinTypedInOtherCase", {"Отчёт A.docx", "Отчёт b.docx"}, "Отчёт a.DOCX", {"Отчёт b.docx"}, 0}),
    [](const ::testing::TestParamInfo<RestartNameCase>& info) { return std::string(info.param.name); });

// A job stopped at any document and resumed from it takes every other
// document exactly once: the stopped run and the resumed one take names in
// the same order, whatever the timing of the scan against the job (the
// scan held back, or paused above 999 queued names while the job works).
struct ResumeCase {
    const char* stopAt;  // the document the stopped job was in
    bool stoppedRunHeldBack; // the scan of the stopped run is slow
    bool resumedRunHeldBack;
};

class ResumedScan : public FileScanTest, public ::testing::WithParamInterface<ResumeCase> {
protected:
    // The names a job takes until it has started `stopAt` (all when empty).
    QStringList takeUntil(const QString& stopAt, bool scanHeldBack)
    {
        TDocumentQueue queue;
        TGetFilesThread scan(reporter, *settings, queue);
        int met = 0;
        if (scanHeldBack)
            scan.setNameObserver([&met](const QString&) {
                if (++met % 16 == 0)
                    QThread::usleep(300);
            });
        scan.start();
        QStringList taken;
        QString name;
        while (takeNextDocument(queue, [] { return false; }, name)) {
            taken << name;
            if (name == stopAt)
                break;
            // A job slower than a scan that is not held back: the queue
            // fills up to the pause.
            if (!scanHeldBack && taken.size() % 64 == 0)
                QThread::usleep(500);
        }
        return taken; // a stop: the scan ends with the queue cleared
    }
};

TEST_P(ResumedScan, TakesEveryDocumentTheStoppedRunDidNotStartExactlyOnce)
{
    const ResumeCase& c = GetParam();
    QStringList all;
    for (int i = 0; i < 1100; ++i)
        all << makeFile(QStringLiteral("m%1.docx").arg(i, 4, 10, QLatin1Char('0')));
    all << makeFile(QStringLiteral("a/a1.docx")) << makeFile(QStringLiteral("a/a2.docx"));
    const QString stopAt = root + QString::fromLatin1(c.stopAt);

    const QStringList stopped = takeUntil(stopAt, c.stoppedRunHeldBack);
    ASSERT_EQ(stopped.value(stopped.size() - 1), stopAt);
    settings->SetRestartFileName(stopAt);
    reporter.clear();
    const QStringList resumed = takeUntil(QString(), c.resumedRunHeldBack);

    QStringList both = stopped + resumed;
    EXPECT_EQ(both.size(), all.size()) << "a document was taken twice or never";
    std::sort(both.begin(), both.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(both, all);
    EXPECT_TRUE(reporter.errors().isEmpty()) << reporter.errors().join('\n').toStdString();
    EXPECT_EQ(reporter.infos(), QStringList{QStringLiteral("Note: %1 files skipped, as was the document being processed when "
                                                           "the job stopped: check it")
                                                .arg(stopped.size() - 1)});
}

INSTANTIATE_TEST_SUITE_P(StoppedAnywhere, ResumedScan,
                         ::testing::Values(ResumeCase{"m0000.docx", false, false}, ResumeCase{"m0300.docx", false, false},
                                           ResumeCase{"m0300.docx", false, true}, ResumeCase{"m0300.docx", true, false},
                                           ResumeCase{"m0999.docx", false, true}, ResumeCase{"m1000.docx", true, false},
                                           ResumeCase{"m1099.docx", false, false}, ResumeCase{"a/a1.docx", true, true},
                                           ResumeCase{"a/a2.docx", false, false}),
                         [](const ::testing::TestParamInfo<ResumeCase>& info) {
                             QString name = QString::fromLatin1(info.param.stopAt).remove(QStringLiteral(".docx"));
                             name.replace(QLatin1Char('/'), QLatin1Char('_'));
                             if (info.param.stoppedRunHeldBack)
                                 name += QStringLiteral("_StoppedRunHeldBack");
                             if (info.param.resumedRunHeldBack)
                                 name += QStringLiteral("_ResumedRunHeldBack");
                             return name.toStdString();
                         });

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
