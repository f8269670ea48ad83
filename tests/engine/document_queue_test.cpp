#include "engine/scan/document_queue.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>

namespace scribane {
namespace {

// The job takes the names in the order the scan queued them, not in name
// order: a resumed job skips by the scan's order.
TEST(DocumentQueue, TakesNamesInTheOrderTheyWereQueued)
{
    TDocumentQueue queue;
    queue.add(QStringLiteral("/d/b.docx"));
    queue.add(QStringLiteral("/d/C.docx"));
    EXPECT_EQ(queue.add(QStringLiteral("/d/a/a.docx")), 3);
    QString name;
    QStringList order;
    while (queue.takeFirst(name))
        order << name;
    EXPECT_EQ(order, QStringList({"/d/b.docx", "/d/C.docx", "/d/a/a.docx"}));
    EXPECT_EQ(queue.count(), 0);
}

TEST(ManualResetEvent, StaysSetUntilReset)
{
    TManualResetEvent event;
    EXPECT_FALSE(event.waitFor(10));
    std::thread setter([&] { event.set(); });
    EXPECT_TRUE(event.waitFor(5000));
    setter.join();
    EXPECT_TRUE(event.waitFor(0));
    event.reset();
    EXPECT_FALSE(event.isSet());
}

} // namespace
} // namespace scribane
