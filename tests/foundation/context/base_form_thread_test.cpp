// A window belongs to the main thread: a base form asked for in another
// thread is refused before any widget exists, and the refusal is logged.

#include "tests/foundation/context/test_main_form.h"
#include "tests/foundation/log_capture.h"

#include "platform/rtl/exception.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace scribane::testing {
namespace {

struct OffThreadAttempt {
    QString message;
    bool raised = false;
};

// Runs make on a new thread and joins before returning, so attempt is filled when read; only
// Exception is caught, and any other type thrown would end the process through std::terminate.
OffThreadAttempt makeInAnotherThread(const std::function<void()>& make)
{
    OffThreadAttempt attempt;
    std::thread worker([&] {
        try {
            make();
        } catch (const Exception& e) {
            attempt.raised = true;
            attempt.message = e.message();
        }
    });
    worker.join();
    return attempt;
}

// Both ways in, createForm and the plain constructor, must raise before a widget is made and log
// the message they raise. The message names the requested class for createForm but TBaseForm for
// the constructor.
TEST(BaseFormThread, FormsOutsideTheMainThreadAreRefusedBeforeAnyWidgetExists)
{
    const struct {
        const char* how;
        std::function<void()> make;
        QString className;
    } cases[] = {
        {"createForm", [] { createForm<TTestChildForm>(nullptr); }, "TTestChildForm"},
        {"constructor", [] { TTestChildForm form(nullptr); }, "TBaseForm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        LogCapture log;
        // Counting all widgets before and after shows that nothing was built, even partly, on the
        // other thread.
        const qsizetype widgetsBefore = QApplication::allWidgets().size();

        const OffThreadAttempt attempt = makeInAnotherThread(c.make);

        ASSERT_TRUE(attempt.raised);
        EXPECT_TRUE(attempt.message.startsWith("ERROR: Thread ")) << attempt.message.toStdString();
        EXPECT_TRUE(attempt.message.contains(" which is not the VCL thread ("));
        EXPECT_TRUE(attempt.message.endsWith(") is creating form " + c.className)) << attempt.message.toStdString();
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
        EXPECT_TRUE(log.entries().join('\n').contains(attempt.message));
    }
}

TEST(BaseFormThread, FormsInTheMainThreadAreMade)
{
    // The same call from the test's own thread succeeds and the form gets its designed text.
    auto form = createForm<TTestChildForm>(nullptr);
    EXPECT_EQ(form->lblChild->text(), "Child");
}

} // namespace
} // namespace scribane::testing
