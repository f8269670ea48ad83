/*
 * Tests the queue of deferred messages. PushMessage queues a text with a delay, and a timer shows
 * at most one due message per tick through the scripted presenter, then stops once the queue is
 * empty. ScopedMessageScript records every presented box and lets a test hook each presentation
 * with onPresent. The timer fires only while events are handled, so each test drives the Qt event
 * loop through pumpUntil.
 */
#include "foundation/threads/pushed_messages.h"
#include "platform/rtl/exception.h"

#include "tests/support/scripted_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace scribane;
using namespace scribane::testing;

namespace {

// Handles events until `done` holds or `limitMs` passed.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    // The clock is started here, so the limit counts from the call; each processEvents slice waits
    // at most 20 ms.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // done() is checked once more after the loop, so a condition that became true during the last
    // slice still counts as success.
    return done();
}

} // namespace

TEST(PushedMessages, ShownOneAtATimeOnConsecutiveTicksThenTheTimerStops)
{
    ScopedMessageScript boxes;
    QElapsedTimer clock;
    std::vector<qint64> shownAt;
    // Each entry is the time since the clock started at the push, so shownAt[0] is the wait from
    // queueing to the first box.
    boxes->onPresent([&](const MessageRequest&) { shownAt.push_back(clock.elapsed()); });

    clock.start();
    PushMessage("first", 0);
    PushMessage("second", 0);
    EXPECT_TRUE(PushedMessageTimerActive());
    EXPECT_EQ(PushedMessageCount(), 2);

    ASSERT_TRUE(pumpUntil([&] { return boxes->shown().size() == 2; }));
    const auto shown = boxes->shown();
    // The heading shows the message's place in the queue and the queue's length at that moment:
    // with two queued, "first" is 1 of 2; once it is removed, "second" is 1 of 1.
    EXPECT_EQ(shown[0].text, "Showing delayed message 1 of 2:\r\nfirst");
    EXPECT_EQ(shown[1].text, "Showing delayed message 1 of 1:\r\nsecond");
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtCustom) << "shown with ShowInfo";
    // Even with a delay of 0, the first box waits for a timer tick, which here must come no sooner
    // than 900 ms.
    EXPECT_GE(shownAt[0], 900);
    EXPECT_GE(shownAt[1] - shownAt[0], 900) << "one per tick";
    EXPECT_FALSE(PushedMessageTimerActive());
    EXPECT_EQ(PushedMessageCount(), 0);

    // A later push starts the timer again.
    PushMessage("third", 0);
    EXPECT_TRUE(PushedMessageTimerActive());
    ASSERT_TRUE(pumpUntil([&] { return boxes->shown().size() == 3; }));
    EXPECT_FALSE(PushedMessageTimerActive());
}

TEST(PushedMessages, NoSecondMessageWhileOneIsOpen)
{
    ScopedMessageScript boxes;
    bool secondShownMeanwhile = false;
    boxes->onPresent([&](const MessageRequest&) {
        // The check runs only while the first box is open. The hook pumps events for 1.5 s to
        // stand in for the box's own loop, then records whether a second box appeared meanwhile.
        if (boxes->shown().size() == 1) {
            // The box's own loop keeps delivering ticks while it is open.
            pumpUntil([] { return false; }, 1500);
            secondShownMeanwhile = boxes->shown().size() > 1;
        }
    });
    PushMessage("first", 0);
    PushMessage("second", 0);
    ASSERT_TRUE(pumpUntil([&] { return boxes->shown().size() == 2; }, 6000));
    EXPECT_FALSE(secondShownMeanwhile);
    EXPECT_EQ(boxes->shown()[1].text, "Showing delayed message 1 of 1:\r\nsecond");
    EXPECT_FALSE(PushedMessageTimerActive());
}

TEST(PushedMessages, TheOneDueFirstIsShownFirst)
{
    ScopedMessageScript boxes;
    // Pushed first, so "later" has place 1. "sooner" has place 2 and is due first, so it shows as
    // 2 of 2, and then "later" shows alone as 1 of 1.
    PushMessage("later", 1500);
    PushMessage("sooner", 0);
    ASSERT_TRUE(pumpUntil([&] { return boxes->shown().size() == 2; }, 6000));
    EXPECT_EQ(boxes->shown()[0].text, "Showing delayed message 2 of 2:\r\nsooner");
    EXPECT_EQ(boxes->shown()[1].text, "Showing delayed message 1 of 1:\r\nlater");
}

TEST(PushedMessages, AFailingBoxIsLoggedAndTheQueueGoesOn)
{
    ScopedMessageScript boxes;
    int calls = 0;
    boxes->onPresent([&](const MessageRequest&) {
        // Only the first presentation throws. It is still recorded in shown(), so "b" is entry 1,
        // and the queue must still reach zero.
        if (++calls == 1)
            throw Exception("no screen");
    });
    PushMessage("a", 0);
    PushMessage("b", 0);
    ASSERT_TRUE(pumpUntil([&] { return boxes->shown().size() == 2; }));
    EXPECT_EQ(boxes->shown()[1].text, "Showing delayed message 1 of 1:\r\nb");
    EXPECT_EQ(PushedMessageCount(), 0);
}
