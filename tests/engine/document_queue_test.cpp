#include "engine/scan/document_queue.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>

namespace scribane {
namespace {

TEST(DocumentQueue, TakesNamesAlphabeticallyWithoutRegardToCase)
{
    TDocumentQueue queue;
    queue.add(QStringLiteral("/d/b.docx"));
    queue.add(QStringLiteral("/d/C.docx"));
    queue.add(QStringLiteral("/d/a.docx"));
    EXPECT_EQ(queue.add(QStringLiteral("/d/a.docx")), 3); // already queued
    QString name;
    QStringList order;
    while (queue.takeFirst(name))
        order << name;
    EXPECT_EQ(order, QStringList({"/d/a.docx", "/d/b.docx", "/d/C.docx"}));
}

TEST(DocumentQueue, NamesDifferingOnlyInCaseAreTwoDocuments)
{
    TDocumentQueue queue;
    queue.add(QStringLiteral("/d/Report.docx"));
    EXPECT_EQ(queue.add(QStringLiteral("/d/report.docx")), 2);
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
