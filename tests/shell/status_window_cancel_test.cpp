// Cancelling the job, closing the window and opening the listed documents.

#include "tests/shell/status_window_fixture.h"

#include "sharepoint/easy_sharepoint.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace scribane::testing {
namespace {

using CancelTest = StatusWindowTest;

// With Yes, the job is paused before the question appears and resumed only at the very end, after
// terminate, the files thread's terminate and unlink. The window then holds no thread and its
// button shows Close.
TEST_F(CancelTest, YesStopsTheJobAndUnlinksTheWindow)
{
    linkRunningJob();
    window->setTimeoutTimerEnabled(true);
    window->setProgressTimerEnabled(true);
    // The hook runs while the question is showing, so these checks see the state between the pause
    // and the answer: only "pause" is recorded and both timers are stopped.
    messages->onPresent([this](const MessageRequest&) {
        EXPECT_EQ(job.calls, QStringList({"pause"})) << "the job waits while the question is open";
        EXPECT_FALSE(window->TimeoutTimer->isActive());
        EXPECT_FALSE(window->progressTimer->isActive());
    });
    messages->answer(mrYes);

    window->cancelButton->click();

    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown().front().text, "Cancel job - are you sure?");
    EXPECT_TRUE(messages->shown().front().buttons.contains(TMsgDlgBtn::mbCancel));
    // Resume comes after unlink, so the paused job is released only once the window has detached
    // from it.
    EXPECT_EQ(job.calls, QStringList({"pause", "terminate", "terminateFiles", "unlink", "resume"}));
    EXPECT_TRUE(window->flags()->terminated);
    EXPECT_EQ(window->thread(), nullptr);
    EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::Close);
    EXPECT_FALSE(window->TimeoutTimer->isActive());
}

// Escape brings up the same question as the Cancel button.
TEST_F(CancelTest, EscapeAsksAsCancelDoesBeforeStopping)
{
    linkRunningJob();
    window->show();
    messages->answer(mrNo);
    QTest::keyClick(window.data(), Qt::Key_Escape);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown().front().text, "Cancel job - are you sure?");
    // No adds only a pause/resume pair and leaves the job linked.
    EXPECT_EQ(job.calls, QStringList({"pause", "resume"})) << "No: the job goes on";
    EXPECT_EQ(window->thread(), &job);

    messages->answer(mrYes);
    QTest::keyClick(window.data(), Qt::Key_Escape);
    EXPECT_EQ(messages->shown().size(), 2u);
    // Calls accumulate over both presses, so the second press appends the full stop sequence after
    // the first pair.
    EXPECT_EQ(job.calls, QStringList({"pause", "resume", "pause", "terminate", "terminateFiles", "unlink", "resume"}));
    // Deferred deletes are flushed so that any deleteLater of the window would already have taken
    // effect; the window must still exist.
    handleDeferredDeletes();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible()) << "the window stays with its results and backups";
    EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::Close);
}

TEST_F(CancelTest, NoOrCancelResumesTheJobAndTheTimers)
{
    // The same checks run for No and for Cancel. Each round clears the log and links the job
    // again, so every round starts from a running job.
    for (int answer : {mrNo, mrCancel}) {
        job.calls.clear();
        linkRunningJob();
        messages->answer(answer);
        window->cancelButton->click();
        // Streaming `answer` prints the answer code when a check fails.
        EXPECT_EQ(job.calls, QStringList({"pause", "resume"})) << answer;
        EXPECT_FALSE(window->flags()->terminated);
        EXPECT_EQ(window->thread(), &job);
        EXPECT_TRUE(window->TimeoutTimer->isActive());
        EXPECT_TRUE(window->progressTimer->isActive());
        EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::Cancel);
    }
}

// The hook presses Cancel again while the question is open. That inner press must not show a
// second box or record any call.
TEST_F(CancelTest, ASecondPressWhileAskingDoesNothing)
{
    linkRunningJob();
    messages->onPresent([this](const MessageRequest&) { window->cancelButtonClick(); });
    messages->answer(mrNo);
    window->cancelButtonClick();
    EXPECT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(job.calls, QStringList({"pause", "resume"}));
}

// Closing during the question must not free the window at once. After the No answer's
// pause/resume, the close goes ahead with the stop sequence, and the window is freed once deferred
// deletes run.
TEST_F(CancelTest, ACloseWhileAskingWaitsForTheAnswer)
{
    linkRunningJob();
    window->show();
    bool aliveAfterClose = false;
    messages->onPresent([this, &aliveAfterClose](const MessageRequest&) {
        window->close();
        handleDeferredDeletes();
        aliveAfterClose = !window.isNull() && window->isVisible();
    });
    messages->answer(mrNo);
    window->cancelButtonClick();
    EXPECT_TRUE(aliveAfterClose) << "not freed under the open question";
    // The close's stop sequence follows the No answer's pause/resume and adds no pause of its own.
    EXPECT_EQ(job.calls, QStringList({"pause", "resume", "terminate", "terminateFiles", "unlink"}))
        << "then the close takes place";
    handleDeferredDeletes();
    EXPECT_TRUE(window.isNull()) << "freed after the close";
}

// Unlinking while the question is open makes the window drop the job, so the Yes that follows
// records nothing beyond the first pause.
TEST_F(CancelTest, AJobEndingWhileAskingIsNotTouchedAfterwards)
{
    linkRunningJob();
    messages->onPresent([this](const MessageRequest&) {
        window->linkJob(nullptr); // the job thread's destructor
    });
    messages->answer(mrYes);
    window->cancelButtonClick();
    EXPECT_EQ(job.calls, QStringList({"pause"}));
}

// If the job completes while the question is open, the later Yes does not stop it: the job is
// resumed, the button shows OK and the terminated flag stays clear.
TEST_F(CancelTest, CompleteWhileAskingResumesTheJob)
{
    linkRunningJob();
    messages->onPresent([this](const MessageRequest&) { window->complete(); });
    messages->answer(mrYes);
    window->cancelButtonClick();
    EXPECT_EQ(job.calls, QStringList({"pause", "resume"}));
    EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::OK);
    EXPECT_FALSE(window->flags()->terminated);
}

// With no job linked there is no question to ask; the window closes and is freed once deferred
// deletes run.
TEST_F(CancelTest, CancelWithoutAJobClosesTheWindow)
{
    window->show();
    window->setProgressTimerEnabled(true);
    window->cancelButtonClick();
    EXPECT_TRUE(messages->shown().empty());
    handleDeferredDeletes();
    EXPECT_TRUE(window.isNull());
}

// Closing a running window stops the job directly, without a question and without a pause.
TEST_F(CancelTest, ClosingWhileRunningStopsAndUnlinksTheJob)
{
    linkRunningJob();
    window->show();
    // This shared_ptr keeps the flags alive after the window is freed, which the last check relies
    // on.
    std::shared_ptr<TJobStatusFlags> flags = window->flags();
    window->close();
    EXPECT_TRUE(flags->terminated);
    EXPECT_EQ(job.calls, QStringList({"terminate", "terminateFiles", "unlink"}));
    EXPECT_TRUE(messages->shown().empty());
    handleDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(flags->terminated) << "the job still reads the shared flags";
}

// After completion the button shows OK, and a click closes the window without any call to the job.
TEST_F(CancelTest, OkAfterCompletionCloses)
{
    linkRunningJob();
    window->show();
    window->complete();
    // The log is cleared so that only calls made by the click are counted.
    job.calls.clear();
    window->cancelButton->click();
    handleDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(job.calls.isEmpty());
}

using OpenResultTest = StatusWindowTest;

// Before completion, a double-click only shows a request to wait and opens nothing. A confirmed
// cancel does not count as completion either.
TEST_F(OpenResultTest, DoubleClickBeforeCompletionOnlyAsksToWait)
{
    linkRunningJob();
    window->addChangedFile(1, "/d/a.docx", "changed", 1, "");
    window->changed->topLevelItem(0)->setSelected(true);
    window->listDblClick(window->changed);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown().front().text,
              "Please wait until Scribane has finished processing before opening these files.");
    EXPECT_TRUE(opened.isEmpty());

    messages->answer(mrYes);
    window->cancelButtonClick();
    window->listDblClick(window->changed);
    // The three boxes are the first wait request, the cancel question and the second wait request.
    EXPECT_EQ(messages->shown().size(), 3u) << "after a confirmed cancel too";
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OpenResultTest, DoubleClickAfterCompletionOpensTheFirstSelectedFile)
{
    linkRunningJob();
    window->addChangedFile(1, "/d/a.docx", "changed", 1, "");
    window->addChangedFile(2, "/d/b.docx", "changed", 2, "");
    // A child row is added under the second file, the top-level row at index 1.
    window->addChildRow(TResultList::changed, "cat", 2, "cat - At least 2 change(s) made");
    window->addChangedFile(3, "https://sp.example.invalid/lib/c.docx", "changed", 1, "");
    window->complete();

    QTreeWidgetItem* child = window->changed->topLevelItem(1)->child(0);
    child->setSelected(true);
    // The signal is emitted directly, so the call goes through the list's connection as a real
    // double-click would.
    emit window->changed->itemDoubleClicked(child, 0);
    EXPECT_EQ(opened, QStringList({"/d/b.docx"})) << "a child row opens its parent's document";

    opened.clear();
    window->changed->clearSelection();
    window->listDblClick(window->changed);
    EXPECT_TRUE(opened.isEmpty()) << "nothing selected";

    // The third row is a library address, and the test expects it to open nothing.
    window->changed->topLevelItem(2)->setSelected(true);
    window->listDblClick(window->changed);
    EXPECT_TRUE(opened.isEmpty()) << "a library whose log-on fails opens nothing";
    EXPECT_TRUE(messages->shown().empty()) << "and says nothing (the failure is logged)";
}

// A library that logs on and hands out its document.
class OpeningLibrary : public TEasySharePoint {
public:
    // Keeps a reference to the test's call list, which must outlive this library.
    explicit OpeningLibrary(QStringList& calls) : FCalls(calls) {}
    // Records the address without credentials and always reports a successful log-on.
    bool Auth(TErrorBehavior, bool) override
    {
        FCalls << "Auth " + UrlNoCredentials();
        return true;
    }
    // Writes the six bytes "remote" to the local file; it succeeds only when the file opens and
    // all six bytes are written.
    bool Download(const QString& localFile, bool, bool, TErrorBehavior) override
    {
        FCalls << "Download";
        QFile file(localFile);
        return file.open(QIODevice::WriteOnly) && file.write("remote") == 6;
    }

private:
    QStringList& FCalls;
};

// Hands out an OpeningLibrary for any options and no UI object.
class OpeningLibraries : public ISharePointFactory {
public:
    explicit OpeningLibraries(QStringList& calls) : FCalls(calls) {}
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions&) override
    {
        return std::make_unique<OpeningLibrary>(FCalls);
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions&) override { return nullptr; }

private:
    QStringList& FCalls;
};

TEST_F(OpenResultTest, ASharePointDocumentOpensFromACopyOfItsOwnAndAFolderAtItsAddress)
{
    QStringList calls;
    // The previous factory is kept and put back before the test ends.
    const auto previous = SetSharePointFactory(std::make_shared<OpeningLibraries>(calls));
    linkRunningJob();
    window->addChangedFile(1, "https://sp.example.invalid/Shared%20Documents/a%20b.docx", "changed", 1, "");
    window->complete();
    window->changed->topLevelItem(0)->setSelected(true);
    window->listDblClick(window->changed);
    ASSERT_EQ(opened.size(), 1);
    // The local copy is named after the decoded file name, so "a%20b.docx" becomes "a b.docx".
    EXPECT_TRUE(opened[0].endsWith("/a b.docx")) << qPrintable(opened[0]);
    QFile copy(opened[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "remote");
    // Log-on receives the full encoded address, and one download follows.
    EXPECT_EQ(calls, (QStringList{"Auth https://sp.example.invalid/Shared%20Documents/a%20b.docx", "Download"}));

    // The same document again: a fresh copy, the first one stays as it was.
    window->listDblClick(window->changed);
    ASSERT_EQ(opened.size(), 2);
    // Opening the same document again yields a new path rather than reusing the first copy.
    EXPECT_NE(opened[1], opened[0]);

    window->globalFilename = "https://sp.example.invalid/Shared%20Documents/a%20b.docx";
    window->mnuOpencontainingfolderClick();
    ASSERT_EQ(opened.size(), 3);
    // The containing folder is the address up to and including its last slash, opened as is,
    // without a local copy.
    EXPECT_EQ(opened[2], "https://sp.example.invalid/Shared%20Documents/");
    SetSharePointFactory(previous);
    EXPECT_EQ(window->property("HelpContext").toInt(), 1130);
}

// After completion with no files listed, the first row of the changed list and the label each open
// a troubleshooting page under their own key.
TEST_F(OpenResultTest, TheTroubleshootingRowAndLabelOpenTheGuide)
{
    linkRunningJob();
    window->complete();
    window->changed->topLevelItem(0)->setSelected(true);
    window->listDblClick(window->changed);
    window->Label1Click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], GetRegistration().troubleshootingPage("nochanges"));
    EXPECT_EQ(opened[1], GetRegistration().troubleshootingPage("Label1"));
}

TEST_F(OpenResultTest, ContextMenuTakesTheRowUnderThePointer)
{
    linkRunningJob();
    window->addChangedFile(1, "/d/sub/a.docx", "changed", 1, "");
    window->addNotChangedFile(2, "/d/b.docx", "");
    window->show();
    QTreeWidget* list = window->changed;
    // The changed tab is made current and events are processed so the list has a layout before row
    // rectangles are measured.
    window->PageControl1->setCurrentIndex(window->tabIndexOf(TResultList::changed));
    QCoreApplication::processEvents();

    // Pointing at the centre of the first row makes that row's file the target of the menu
    // commands.
    window->PopupMenuPopup(list, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(window->globalFilename, "/d/sub/a.docx");
    window->mnuOpenfileClick();
    window->mnuOpencontainingfolderClick();
    EXPECT_EQ(opened, QStringList({"/d/sub/a.docx", "/d/sub/"})) << "neither waits for the end of the job";
    // Opening the folder leaves globalFilename set to the folder path.
    EXPECT_EQ(window->globalFilename, "/d/sub/");

    // A point near the bottom of a list holding only one row hits no row, so the target is
    // cleared.
    window->PopupMenuPopup(list, QPoint(5, list->viewport()->height() - 2));
    EXPECT_TRUE(window->globalFilename.isEmpty()) << "away from any row";
}

// Both the shell opener and the text-editor opener fail, and a single message reports the failed
// command.
TEST_F(OpenResultTest, AShellFailureIsReported)
{
    SetShellOpener([](const QString&) { return false; });
    SetTextEditorOpener([](const QString&) { return false; });
    window->complete();
    window->changed->topLevelItem(0)->setSelected(true);
    window->listDblClick(window->changed);
    // The editor opener is reset before the assertions, so a failing ASSERT cannot leave it in
    // place; the shell opener is reset by TearDown.
    SetTextEditorOpener({});
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown().front().text.startsWith("Shell command failed. It has been copied to the clipboard.\r\n"));
}

} // namespace
} // namespace scribane::testing
