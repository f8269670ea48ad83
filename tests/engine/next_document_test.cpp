// Taking the next document from the queue: the waits of the job thread,
// whose run loop takes every document through takeNextDocument.

#include "engine/scan/document_queue.h"
#include "engine/job/next_document.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

namespace scribane {
namespace {

// The stop check handed to takeNextDocument in tests that never stop; it returns false on every
// call.
bool never()
{
    return false;
}

TEST(NextDocument, TakesQueuedNamesInOrderThenEndsWithTheScan)
{
    TDocumentQueue queue;
    queue.add(QStringLiteral("/d/b.docx"));
    queue.add(QStringLiteral("/d/a.docx"));
    // Set before the first take, so once both names are gone the loop's call returns false instead
    // of waiting. The names come back in the order they were added, b before a, not sorted.
    queue.noMoreFiles = true;
    QString name;
    QStringList taken;
    while (takeNextDocument(queue, never, name))
        taken << name;
    EXPECT_EQ(taken, QStringList({"/d/b.docx", "/d/a.docx"}));
}

TEST(NextDocument, WaitsForNamesTheScanQueuesLater)
{
    TDocumentQueue queue;
    std::thread scan([&] {
        // Once the job thread asks for names, queue one and end.
        while (!queue.needMoreFiles.waitFor(1000)) {
        }
        queue.add(QStringLiteral("/d/late.docx"));
        // Each change is followed by a set, so a take waiting on filesAvailable sees first the
        // queued name and then the end of the scan.
        queue.filesAvailable.set();
        queue.noMoreFiles = true;
        queue.filesAvailable.set();
    });
    QString name;
    EXPECT_TRUE(takeNextDocument(queue, never, name));
    EXPECT_EQ(name, "/d/late.docx");
    // With the scan ended and the queue empty, the take returns false and leaves name as it was.
    EXPECT_FALSE(takeNextDocument(queue, never, name));
    EXPECT_EQ(name, "/d/late.docx");
    scan.join();
}

TEST(NextDocument, AStopWhileWaitingEndsTheWait)
{
    TDocumentQueue queue;
    std::atomic<bool> stopped{false};
    std::atomic<int> checks{0};
    std::thread job([&] {
        QString name;
        EXPECT_FALSE(takeNextDocument(queue, [&] { ++checks; return stopped.load(); }, name));
        EXPECT_TRUE(name.isEmpty());
    });
    // needMoreFiles is set by the job thread's wait, so stopping after it shows that the stop ends
    // a wait already under way.
    while (!queue.needMoreFiles.isSet())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stopped = true;
    job.join();
    // Two or more calls show that the stop check is asked again during the wait, not only once.
    EXPECT_GE(checks, 2);
}

TEST(NextDocument, AStoppedJobTakesNothing)
{
    TDocumentQueue queue;
    queue.add(QStringLiteral("/d/a.docx"));
    QString name;
    // A stop that holds from the start ends the take before it takes the queued name, so the queue
    // keeps its one entry.
    EXPECT_FALSE(takeNextDocument(queue, [] { return true; }, name));
    EXPECT_EQ(queue.count(), 1);
}

} // namespace
} // namespace scribane
