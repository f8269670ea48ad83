// The status window's replace prompt: one prompt per job, the question shown
// and the answer with the edited replacement handed back, the program's
// windows stepping aside for an occurrence in a Word range, and closing the
// prompt as Cancel.

#include "tests/engine/query_replace_fixture.h"
#include "tests/shell/status_window_fixture.h"

#include "engine/replace/query_replace_form.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace scribane::testing {
namespace {

// Links a running job before each test, since the window's prompt serves a job. TearDown clears
// the main form before the base TearDown because the range tests set it to a QWidget on their own
// stack, which would otherwise be left pointed to after the test.
class StatusWindowPromptTest : public StatusWindowTest {
protected:
    void SetUp() override
    {
        StatusWindowTest::SetUp();
        linkRunningJob();
    }
    void TearDown() override
    {
        SetApplicationMainForm(nullptr);
        StatusWindowTest::TearDown();
    }

    // lastResponse is the previous answer, and the prompt focuses its button: raReplaceInFile
    // gives focus to yesFileButton. fromRange picks the case where the program's windows step
    // aside.
    static TReplaceQuestion question(bool fromRange = false)
    {
        TReplaceQuestion q;
        q.found = QStringLiteral("Landlord");
        q.extra = QStringLiteral("Find what:Landlord\r\nReplace with:Lessor");
        q.fileName = QStringLiteral("/home/ann/Documents/lease.docx");
        q.lastResponse = raReplaceInFile;
        q.fromRange = fromRange;
        return q;
    }

    // Asks `q` and runs `act` on the prompt while it shows.
    int ask(const TReplaceQuestion& q, QString& replacement, std::function<void(TQueryReplace&)> act)
    {
        // A QPointer lets the callbacks see a window that has gone instead of touching a freed
        // one. whenShown waits for the prompt that the first lambda returns to show and then runs
        // act on it. Each act here ends by answering or closing the prompt, which lets askReplace
        // return.
        QPointer<TTstatusForm> status = window;
        whenShown([status]() -> QWidget* { return status ? status->queryReplace() : nullptr; },
                  [status, act = std::move(act)] { act(*status->queryReplace()); });
        return window->askReplace(q, replacement);
    }
};

TEST_F(StatusWindowPromptTest, TheAnswerAndTheEditedReplacementComeBack)
{
    QString replacement = QStringLiteral("Lessor");
    QString found, extra, file;
    QWidget* focus = nullptr;
    const int answer = ask(question(), replacement, [&](TQueryReplace& prompt) {
        found = prompt.foundText->toPlainText();
        extra = prompt.extraInfo->toPlainText();
        file = prompt.foundFilename->text();
        focus = prompt.focusWidget();
        // The caret goes to the end before typing, so "Lessor" becomes "Lessors", which comes back
        // through the replacement reference.
        prompt.replaceText->setFocus();
        prompt.replaceText->moveCursor(QTextCursor::End);
        QTest::keyClicks(prompt.replaceText, "s");
        prompt.yesJobButton->click();
    });
    EXPECT_EQ(answer, raReplaceAll);
    EXPECT_EQ(replacement, "Lessors");
    EXPECT_EQ(found, "Landlord") << "no context before or after";
    // The question's \r\n line break is shown as \n.
    EXPECT_EQ(extra, "Find what:Landlord\nReplace with:Lessor");
    EXPECT_EQ(file, "/home/ann/Documents/lease.docx");
    EXPECT_EQ(focus, window->queryReplace()->yesFileButton) << "the previous answer";
}

TEST_F(StatusWindowPromptTest, ClosingThePromptIsCancel)
{
    QString replacement = QStringLiteral("Lessor");
    // Closing counts as Cancel both outside and inside a range, and the replacement is left as it
    // was.
    EXPECT_EQ(ask(question(), replacement, [](TQueryReplace& prompt) { prompt.close(); }), raCancel);
    EXPECT_EQ(ask(question(true), replacement, [](TQueryReplace& prompt) { prompt.close(); }), raCancel);
    EXPECT_EQ(replacement, "Lessor");
}

TEST_F(StatusWindowPromptTest, OnePromptServesTheJobAndGoesAtItsEnd)
{
    EXPECT_EQ(window->queryReplace(), nullptr) << "made at the first question";
    QString replacement = QStringLiteral("Lessor");
    ask(question(), replacement, [](TQueryReplace& prompt) { prompt.yesButton->click(); });
    QPointer<TQueryReplace> first = window->queryReplace();
    ASSERT_TRUE(first);
    ask(question(), replacement, [](TQueryReplace& prompt) { prompt.noButton->click(); });
    // The second question reuses the prompt made for the first one.
    EXPECT_EQ(window->queryReplace(), first.data());

    window->complete();
    EXPECT_EQ(window->queryReplace(), nullptr);
    EXPECT_FALSE(first) << "freed at the job's end";
}

TEST_F(StatusWindowPromptTest, APromptOfTheWindowIsFreedWithIt)
{
    QString replacement;
    ask(question(), replacement, [](TQueryReplace& prompt) { prompt.yesButton->click(); });
    QPointer<TQueryReplace> prompt = window->queryReplace();
    // The prompt goes with its window, so the QPointer reads null.
    delete window.data();
    EXPECT_FALSE(prompt);
}

TEST_F(StatusWindowPromptTest, ForARangeTheWindowsStepAsideWhileThePromptShows)
{
    QWidget mainWindow;
    // The main form is set so a range question has a main window to hide.
    SetApplicationMainForm(&mainWindow);
    mainWindow.show();
    window->show();

    bool mainShown = true, statusShown = true;
    int promptWidth = 0, buttonsWidth = 0;
    QString replacement = QStringLiteral("Lessor");
    const int answer = ask(question(true), replacement, [&](TQueryReplace& prompt) {
        mainShown = mainWindow.isVisible();
        statusShown = window->isVisible();
        promptWidth = prompt.width();
        buttonsWidth = prompt.Panel3->sizeHint().width();
        prompt.noButton->click();
    });
    EXPECT_EQ(answer, raSkip);
    EXPECT_FALSE(mainShown);
    EXPECT_FALSE(statusShown);
    EXPECT_TRUE(mainWindow.isVisible()) << "shown again after";
    EXPECT_TRUE(window->isVisible()) << "shown again after";
    // While a range question shows, the prompt narrows to its buttons' width, floored at its
    // minimum width.
    EXPECT_EQ(promptWidth, std::max(buttonsWidth, window->queryReplace()->minimumWidth()))
        << "as narrow as its buttons, no narrower than its minimum";
    EXPECT_EQ(window->queryReplace()->width(), 702) << "its own width again for later questions";
}

TEST_F(StatusWindowPromptTest, OutsideARangeTheWindowsStay)
{
    QWidget mainWindow;
    SetApplicationMainForm(&mainWindow);
    mainWindow.show();
    window->show();
    bool mainShown = false, statusShown = false;
    QString replacement;
    ask(question(false), replacement, [&](TQueryReplace& prompt) {
        mainShown = mainWindow.isVisible();
        statusShown = window->isVisible();
        prompt.yesButton->click();
    });
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(statusShown);
    EXPECT_EQ(window->queryReplace()->width(), 702);
}

TEST_F(StatusWindowPromptTest, AHiddenWindowStaysHiddenAfterARangePrompt)
{
    QWidget mainWindow;
    // Never shown, so the prompt must not show it once it is answered.
    SetApplicationMainForm(&mainWindow); // a main window started hidden
    window->show();
    QString replacement;
    ask(question(true), replacement, [](TQueryReplace& prompt) { prompt.yesButton->click(); });
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(StatusWindowPromptTest, AReleaseWhileThePromptShowsWaitsForTheAnswer)
{
    QString replacement;
    ask(question(), replacement, [this](TQueryReplace& prompt) {
        // A release under an open prompt defers the window's freeing until the answer. The
        // deferred deletes run here to show that nothing has been freed yet.
        window->release();
        handleDeferredDeletes();
        EXPECT_TRUE(window) << "not freed under the prompt";
        prompt.yesButton->click();
    });
    // Once the prompt is answered, the deferred release goes through.
    handleDeferredDeletes();
    EXPECT_FALSE(window) << "freed once answered";
}

} // namespace
} // namespace scribane::testing
