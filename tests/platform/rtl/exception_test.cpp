/*
 * Tests of the runtime's exception type and its float text. Clones and rethrows keep the dynamic
 * class name. A handled exception becomes the inner one of a new throw, and Exception::current
 * wraps foreign exceptions. Numbers print with a point and at most fifteen significant digits.
 * Stacks are captured on each thread unless a NoStackCapture scope is alive on that same thread.
 */
#include "platform/rtl/exception.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/stack_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using namespace scribane;

TEST(Exception, ClassNamesSurviveCopiesAndRethrow)
{
    const EConvertError original(QStringLiteral("bad"));
    // clone gives a copy behind the base type, and raise must throw it as its dynamic type, so the
    // catch of EConvertError below is reached and the copy's class name is the derived one.
    std::shared_ptr<Exception> copy = original.clone();
    EXPECT_EQ(copy->className(), QStringLiteral("EConvertError"));
    try {
        copy->raise();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("bad"));
        EXPECT_STREQ(e.what(), "bad");
    }
    // An empty message still reports the class name.
    EXPECT_EQ(EAbort(QString()).className(), QStringLiteral("EAbort"));
}

TEST(Exception, KeepsTheHandledExceptionAsInner)
{
    try {
        try {
            throw EConvertError(QStringLiteral("inner"));
        } catch (const Exception&) {
            // withCurrentAsInner is called inside the catch, where the handled EConvertError is
            // the current exception to attach.
            throw Exception(QStringLiteral("outer")).withCurrentAsInner();
        }
    } catch (const Exception& outer) {
        ASSERT_TRUE(outer.inner());
        EXPECT_EQ(outer.inner()->className(), QStringLiteral("EConvertError"));
        EXPECT_EQ(outer.inner()->message(), QStringLiteral("inner"));
        EXPECT_FALSE(outer.stackTrace().isEmpty());
    }
}

TEST(Exception, WrapsForeignExceptions)
{
    // With no exception being handled, current yields null.
    EXPECT_EQ(Exception::current(), nullptr);
    try {
        throw std::runtime_error("foreign");
    } catch (...) {
        // An exception not derived from Exception comes back under the base class name, with its
        // what() text as the message.
        auto current = Exception::current();
        ASSERT_TRUE(current);
        EXPECT_EQ(current->className(), QStringLiteral("Exception"));
        EXPECT_EQ(current->message(), QStringLiteral("foreign"));
    }
}

TEST(FloatText, GeneralFormUsesPointAndFifteenDigits)
{
    // Exponent form, with an upper-case E and no plus sign or leading zeros, appears for 1e20 and
    // 5e-5 but not for 1e15 or 0.0001; 1/3 is cut to fifteen significant digits, and 0.1f widened
    // to double shows its float error at that precision.
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e20, "1E20"}, {5e-5, "5E-5"},
        {0.0001, "0.0001"}, {1e15, "1E15"}, {999999999999999.0, "999999999999999"},
        {1.0 / 3, "0.333333333333333"}, {static_cast<double>(0.1f), "0.100000001490116"},
        {123.456, "123.456"}, {-1.5e-10, "-1.5E-10"}};
    for (auto [value, text] : cases)
        EXPECT_EQ(floatToStr(value), QString::fromLatin1(text)) << text;
}

TEST(FloatText, ReadsOnlyPointDecimals)
{
    // -1 marks v as untouched; the last check shows that failed parses leave the value of the last
    // success, 1e20.
    double v = -1;
    EXPECT_TRUE(tryStrToFloat(" 1.5 ", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_TRUE(tryStrToFloat("1E20", v));
    EXPECT_EQ(v, 1e20);
    // A comma is not read as a decimal separator.
    EXPECT_FALSE(tryStrToFloat("1,5", v));
    EXPECT_FALSE(tryStrToFloat("", v));
    EXPECT_FALSE(tryStrToFloat("abc", v));
    EXPECT_EQ(v, 1e20);
}

namespace scribane {
namespace {

// noinline keeps this function as a frame of its own, so its name can show in the captured stack.
[[gnu::noinline]] void throwFromNamedPlace()
{
    throw Exception(QStringLiteral("named"));
}

// Stacks are rendered by one thread for the whole program; a stack caught in
// any other thread still names the functions it passed through, and threads
// rendering at once each get their own stack.
TEST(Exception, StacksFromSeveralThreadsNameTheirOwnFunctions)
{
    std::vector<QString> stacks(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        // Each thread writes only its own slot, so the vector needs no lock, and joining before
        // the checks makes the writes visible.
        threads.emplace_back([&stacks, i] {
            try {
                throwFromNamedPlace();
            } catch (const Exception& e) {
                stacks[i] = e.stackTrace();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const QString& stack : stacks)
        EXPECT_TRUE(stack.contains(QStringLiteral("throwFromNamedPlace"))) << stack.toStdString();
}

// Expected failures take no stack while the scope lives, on its own thread
// only; the stack is taken again once it ends.
TEST(Exception, NoStackIsTakenWhileExpectedFailuresAreMarked)
{
    QString inside;
    QString otherThread;
    {
        const NoStackCapture expected;
        try {
            throwFromNamedPlace();
        } catch (const Exception& e) {
            inside = e.stackTrace();
        }
        // Run and joined while the scope is still alive, showing that the scope does not reach
        // other threads.
        std::thread([&otherThread] {
            try {
                throwFromNamedPlace();
            } catch (const Exception& e) {
                otherThread = e.stackTrace();
            }
        }).join();
    }
    EXPECT_TRUE(inside.isEmpty()) << inside.toStdString();
    EXPECT_TRUE(otherThread.contains(QStringLiteral("throwFromNamedPlace"))) << otherThread.toStdString();
    // With the scope ended, this thread captures stacks again.
    try {
        throwFromNamedPlace();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.stackTrace().contains(QStringLiteral("throwFromNamedPlace"))) << e.stackTrace().toStdString();
    }
}

} // namespace
} // namespace scribane
