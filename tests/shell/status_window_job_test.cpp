// Real jobs reporting into the status window: the rows, the end of the job,
// a cancel and a close while the job runs, and a Word that stops answering.

#include "tests/shell/status_window_job_fixture.h"

#include "foundation/windows/unseen_windows.h"
#include "tests/shell/stalling_word.h"

#include "engine/replace/query_replace_form.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace scribane::testing {
namespace {

using JobIntoWindow = StatusWindowJobTest;

QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// A prompted line asks in the window for each occurrence: Skip, Replace and
// Replace (file) on three hits make two changes, saved and counted.
TEST_F(JobIntoWindow, APromptedLineAsksInTheWindowForEachOccurrence)
{
    const QString file = makeDocument(QStringLiteral("prompt.docx"), "cat, cat and cat");
    auto settings = newSettings({file}, {{QStringLiteral("cat"), QStringLiteral("dog")}});
    settings->SearchLine(0)->SetPrompt(true);
    QStringList found;
    int asked = 0;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        TQueryReplace* prompt = window ? window->queryReplace() : nullptr;
        if (!prompt || !prompt->isVisible())
            return;
        found << prompt->foundText->toPlainText();
        QPushButton* answers[] = {prompt->noButton, prompt->yesButton, prompt->yesFileButton};
        (asked < 3 ? answers[asked] : prompt->cancelButton)->click();
        ++asked;
    });
    clicker.start(5);
    QPointer<TEmailThread> job = startJob(std::move(settings));
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_EQ(asked, 3);
    EXPECT_EQ(found, QStringList({QStringLiteral("cat"), QStringLiteral("cat"), QStringLiteral("cat")}));
    EXPECT_EQ(bodyText(file), QStringLiteral("cat, dog and dog\r"));
    ASSERT_EQ(window->changed->topLevelItemCount(), 1);
    EXPECT_EQ(row(window->changed, 0).count, 2);
}

TEST_F(JobIntoWindow, RowsStatusAndTheEndOfTheJobReachTheWindow)
{
    const QString changedDoc = makeDocument("a.docx", "cat, red cat");
    const QString plainDoc = makeDocument("b.docx", "nothing here");
    const QString brokenDoc = path("c.docx");
    word::test::writeFile(brokenDoc, "not a Word document");
    QPointer<TEmailThread> job =
        startJob(newSettings({changedDoc, plainDoc, brokenDoc}, {{"cat", "dog"}, {"red", "blue"}}));
    EXPECT_EQ(host.running, 1);
    EXPECT_EQ(window->thread(), job.data());
    ASSERT_TRUE(runUntilJobEnds(job));

    ASSERT_EQ(window->changed->topLevelItemCount(), 1);
    QTreeWidgetItem* changedRow = window->changed->topLevelItem(0);
    EXPECT_EQ(row(window->changed, 0).fileNumber, 1);
    EXPECT_EQ(row(window->changed, 0).filename, changedDoc);
    // One count per line and range: Word replaces a range's hits in one call.
    EXPECT_EQ(row(window->changed, 0).count, 2);
    EXPECT_EQ(changedRow->text(0), changedDoc + " - At least 2 change(s) made");
    EXPECT_EQ(childTexts(changedRow),
              QStringList({"cat - At least 1 change(s) made", "red - At least 1 change(s) made"}));
    EXPECT_EQ(shownTexts(window->notChanged), QStringList({plainDoc}));
    ASSERT_GE(window->errors->topLevelItemCount(), 1);
    EXPECT_EQ(row(window->errors, 0).fileNumber, 3);
    EXPECT_EQ(row(window->errors, 0).filename, brokenDoc);
    EXPECT_TRUE(window->PageControl1->isTabVisible(window->tabIndexOf(TResultList::errors)));
    EXPECT_FALSE(window->PageControl1->isTabVisible(window->tabIndexOf(TResultList::links)));
    EXPECT_TRUE(bodyText(changedDoc).contains("dog, blue dog"));

    // The end of the job.
    EXPECT_EQ(window->statusText->text(), "Complete. 1 documents changed (3 processed)");
    EXPECT_EQ(window->taskProgress->value(), 100);
    EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::OK);
    EXPECT_EQ(window->cancelButton->text(), "&OK");
    // The title does not hide the document that failed.
    EXPECT_EQ(window->windowTitle(), window->statusText->text() + ", 1 failed");
    EXPECT_EQ(window->PageControl1->currentIndex(), window->tabIndexOf(TResultList::changed));
    EXPECT_EQ(window->PageControl1->tabText(window->PageControl1->currentIndex()), "Files changed");
    EXPECT_EQ(window->thread(), nullptr);
    EXPECT_TRUE(window->checkOffice.isNull());
    EXPECT_FALSE(window->TimeoutTimer->isActive());
    EXPECT_FALSE(window->progressTimer->isActive());
    EXPECT_TRUE(window->TimeLabel->text().startsWith("Scanning ")) << window->TimeLabel->text().toStdString();
    EXPECT_EQ(window->version->text(), "Word 2016 or later detected (version=16)");
    EXPECT_EQ(host.running, 0);
    EXPECT_EQ(host.reduced, 1);
    EXPECT_TRUE(host.finished);

    // The window outlives its job: the results open, OK closes it.
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    changedRow->child(0)->setSelected(true);
    window->listDblClick(window->changed);
    EXPECT_EQ(opened, QStringList({changedDoc}));
    window->cancelButton->click();
    handleDeferredDeletes();
    EXPECT_TRUE(window.isNull());
}

// Where nobody can see a window (the program without a display), the status
// window is never shown or laid out and its progress bar never moves, yet
// the job ends in it as in a shown one: its rows, its end text and title
// (what the summary and the report are read from) and its OK face.
TEST_F(JobIntoWindow, WhereNobodySeesTheWindowTheJobStillEndsInIt)
{
    SetWindowsUnseen(true);
    struct SeenAgain {
        ~SeenAgain() { SetWindowsUnseen(false); }
    } seenAgain;
    const QString changedDoc = makeDocument("a.docx", "cat, red cat");
    const QString brokenDoc = path("c.docx");
    word::test::writeFile(brokenDoc, "not a Word document");
    QPointer<TEmailThread> job = startJob(newSettings({changedDoc, brokenDoc}, {{"cat", "dog"}}));
    ASSERT_TRUE(runUntilJobEnds(job));
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->windowVisible());
    EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::OK);
    ASSERT_EQ(window->changed->topLevelItemCount(), 1);
    EXPECT_EQ(row(window->changed, 0).filename, changedDoc);
    ASSERT_EQ(window->errors->topLevelItemCount(), 1);
    EXPECT_EQ(row(window->errors, 0).filename, brokenDoc);
    EXPECT_EQ(window->statusText->text(), "Complete. 1 documents changed (2 processed)");
    EXPECT_EQ(window->windowTitle(), window->statusText->text() + ", 1 failed");
    EXPECT_TRUE(bodyText(changedDoc).contains("dog, red dog"));
    // The bar, only ever looked at, stayed still (a shown window's ends at
    // 100).
    EXPECT_EQ(window->taskProgress->value(), 0);
}

TEST_F(JobIntoWindow, ASearchOnlyJobWithoutFindsEndsWithTheTroubleshootingRow)
{
    const QString doc = makeDocument("a.docx", "nothing here");
    auto settings = newSettings({doc}, {{"cat", ""}});
    settings->justfind = true;
    settings->SetBackup(true);
    QPointer<TEmailThread> job = startJob(std::move(settings));
    EXPECT_EQ(window->PageControl1->tabText(window->tabIndexOf(TResultList::changed)), "&2 Files with search text");
    EXPECT_TRUE(window->removeBakButton->isHidden());
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_EQ(window->statusText->text(), "Complete. 0 documents contained the search text (1 processed)");
    EXPECT_EQ(shownTexts(window->changed), QStringList({"** Click here for our Troubleshooting Guide..."}));
    EXPECT_EQ(shownTexts(window->notChanged), QStringList({doc}));
    EXPECT_TRUE(window->removeBakButton->isHidden());
}

TEST_F(JobIntoWindow, TheBackupsOfAJobCanBeRestoredFromTheWindow)
{
    const QStringList docs = makeDocuments(3, "the cat");
    auto settings = newSettings(docs, {{"cat", "dog"}});
    settings->SetBackup(true);
    QPointer<TEmailThread> job = startJob(std::move(settings));
    EXPECT_FALSE(window->removeBakButton->isHidden());
    EXPECT_FALSE(window->removeBakButton->isEnabled()) << "not before the end of the job";
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_EQ(window->backupList().entries().size(), 3);
    ASSERT_TRUE(window->restoreBakButton->isEnabled());
    for (const QString& doc : docs)
        EXPECT_TRUE(bodyText(doc).contains("the dog"));
    window->restoreBakButton->click();
    for (const QString& doc : docs)
        EXPECT_TRUE(bodyText(doc).contains("the cat")) << doc.toStdString();
    EXPECT_FALSE(window->restoreBakButton->isEnabled());
    EXPECT_TRUE(messages->shown().empty());
}

// The job is cancelled from the window after two documents; the documents
// it had not reached stay as they were.
class CancelDuringJob : public StatusWindowJobTest, public ::testing::WithParamInterface<int> {};

TEST_P(CancelDuringJob, TheAnswerDecidesWhetherTheJobGoesOn)
{
    const int answer = GetParam();
    const QStringList docs = makeDocuments(12, "the cat");
    QPointer<TEmailThread> job = startJob(newSettings(docs, {{"cat", "dog"}}));
    bool pressed = false;
    int rowsAtCancel = 0;
    int processedAtCancel = 0;
    QString statusAtCancel;
    ASSERT_TRUE(runUntilJobEnds(job, [&] {
        if (pressed || documentRows() < 2)
            return;
        pressed = true;
        messages->answer(answer);
        window->cancelButton->click();
        rowsAtCancel = allRows();
        processedAtCancel = documentRows();
        statusAtCancel = window->statusText->text();
    }));
    ASSERT_TRUE(pressed);
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown().front().text, "Cancel job - are you sure?");
    EXPECT_EQ(host.running, 0);
    EXPECT_EQ(host.reduced, 1);
    EXPECT_EQ(window->thread(), nullptr);

    int untouched = 0;
    for (const QString& doc : docs)
        untouched += bodyText(doc).contains("the cat") ? 1 : 0;
    if (answer == mrYes) {
        // Unlinked: nothing more reaches the window, not even an end text.
        EXPECT_EQ(allRows(), rowsAtCancel);
        EXPECT_EQ(window->statusText->text(), statusAtCancel);
        EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::Close);
        EXPECT_TRUE(window->flags()->terminated);
        EXPECT_FALSE(window->TimeoutTimer->isActive());
        EXPECT_FALSE(window->progressTimer->isActive());
        EXPECT_GE(untouched, 12 - processedAtCancel - 1);
        window->cancelButton->click();
        handleDeferredDeletes();
        EXPECT_TRUE(window.isNull()) << "Close closes the window";
    } else {
        EXPECT_EQ(window->statusText->text(), "Complete. 12 documents changed (12 processed)");
        EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::OK);
        EXPECT_EQ(untouched, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CancelDuringJob, ::testing::Values(mrYes, mrNo),
                         [](const auto& info) { return info.param == mrYes ? "Yes" : "No"; });

TEST_F(JobIntoWindow, ClosingTheWindowStopsTheJobWhichNeverTouchesItAgain)
{
    const QStringList docs = makeDocuments(12, "the cat");
    QPointer<TEmailThread> job = startJob(newSettings(docs, {{"cat", "dog"}}));
    std::shared_ptr<TJobStatusFlags> flags = window->flags();
    bool closed = false;
    int changedAtClose = 0;
    ASSERT_TRUE(runUntilJobEnds(job, [&] {
        if (closed || window.isNull() || documentRows() < 2)
            return;
        closed = true;
        // The job does not wait for its rows: what it had done is on disk
        // (a document it is writing at that moment cannot be read yet).
        for (const QString& doc : docs) {
            try {
                changedAtClose += bodyText(doc).contains("the dog") ? 1 : 0;
            } catch (const Exception&) {
            }
        }
        window->close();
    }));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(window.isNull()) << "the window is freed at once";
    EXPECT_TRUE(flags->terminated);
    EXPECT_TRUE(messages->shown().empty()) << "closing asks nothing";
    EXPECT_EQ(host.running, 0);
    EXPECT_EQ(host.reduced, 1);
    int untouched = 0;
    for (const QString& doc : docs)
        untouched += bodyText(doc).contains("the cat") ? 1 : 0;
    EXPECT_GE(untouched, 12 - changedAtClose - 1);
}

// Word stops answering while it saves the second document: the stall watch
// shows the not-responding dialog, its restart reaches the job's connection,
// and the job goes on with a new Word.
TEST_F(JobIntoWindow, AStalledWordIsRestartedFromTheNotRespondingDialog)
{
    const QString versioned = TEmailThread::ApplicationClassString(8);
    auto shared = std::make_shared<StallingDispatch::Shared>();
    shared->stallingFile = "b.docx";
    StallingDispatch::registerFor(versioned, shared);
    struct Unregister {
        QString progId;
        ~Unregister() { ole::unregisterProgId(progId); }
    } unregister{versioned};

    const QString a = makeDocument("a.docx", "the cat");
    const QString b = makeDocument("b.docx", "the cat");
    const QString c = makeDocument("c.docx", "the cat");
    auto settings = newSettings({a, b, c}, {{"cat", "dog"}});
    settings->SetAppVersion(8);
    settings->SetAutoKillSeconds(30);
    QPointer<TEmailThread> job = startJob(std::move(settings));

    bool restarted = false;
    bool watchWasOn = false;
    bool dialogShown = false;
    ASSERT_TRUE(runUntilJobEnds(job, [&] {
        if (restarted || !shared->stall.entered())
            return;
        restarted = true;
        // The job is stuck inside Word: the watch runs and sees no search.
        watchWasOn = window->TimeoutTimer->isActive();
        for (int tick = 0; tick < 3 && !window->flags()->messageShown; ++tick)
            window->TimeoutTimerTimer();
        dialogShown = window->checkOffice && window->checkOffice->isVisible();
        if (!dialogShown)
            return shared->stall.release();
        EXPECT_TRUE(window->checkOffice->autoKillTimer->isActive());
        window->checkOffice->restartButton->click();
        EXPECT_FALSE(window->flags()->messageShown);
        EXPECT_FALSE(window->checkOffice->isVisible());
        // The Word that was ended lets go of the stuck call.
        shared->stall.release();
    }));
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(watchWasOn);
    EXPECT_TRUE(dialogShown);

    EXPECT_EQ(shared->applications, 2) << "a new Word for the rest of the job";
    EXPECT_EQ(shownTexts(window->changed), QStringList({a + " - At least 1 change(s) made", c + " - At least 1 change(s) made"}));
    const QStringList errors = shownTexts(window->errors);
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("Error saving file-The remote procedure call failed.")) << errors[0].toStdString();
    EXPECT_EQ(row(window->errors, 0).filename, b);
    EXPECT_EQ(errors[1], "App: Microsoft Word restarted, reinit commencing") << "a row of Word's, not of " << c.toStdString();
    EXPECT_TRUE(bodyText(b).contains("the cat")) << "the stuck document was not saved";
    EXPECT_TRUE(bodyText(c).contains("the dog"));
    EXPECT_EQ(window->statusText->text(), "Complete. 2 documents changed (3 processed)");
    EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::OK);
    EXPECT_EQ(host.running, 0);
}

// The job is cancelled while it is stuck in Word: the window lets go of it,
// but the not-responding dialog still restarts Word for it, and the job ends.
TEST_F(JobIntoWindow, AJobCancelledWhileStuckInWordCanStillHaveWordRestarted)
{
    const QString versioned = TEmailThread::ApplicationClassString(8);
    auto shared = std::make_shared<StallingDispatch::Shared>();
    shared->stallingFile = "a.docx";
    StallingDispatch::registerFor(versioned, shared);
    struct Unregister {
        QString progId;
        ~Unregister() { ole::unregisterProgId(progId); }
    } unregister{versioned};

    const QString a = makeDocument("a.docx", "the cat");
    const QString b = makeDocument("b.docx", "the cat");
    auto settings = newSettings({a, b}, {{"cat", "dog"}});
    settings->SetAppVersion(8);
    QPointer<TEmailThread> job = startJob(std::move(settings));

    bool done = false;
    int rowsAtCancel = 0;
    ASSERT_TRUE(runUntilJobEnds(job, [&] {
        if (done || !shared->stall.entered())
            return;
        done = true;
        for (int tick = 0; tick < 3 && !window->flags()->messageShown; ++tick)
            window->TimeoutTimerTimer();
        messages->answer(mrYes);
        window->cancelButton->click();
        rowsAtCancel = allRows();
        ASSERT_EQ(window->thread(), nullptr);
        ASSERT_TRUE(window->checkOffice && window->checkOffice->isVisible());
        window->checkOffice->restartButton->click();
        EXPECT_FALSE(window->TimeoutTimer->isActive()) << "the watch stays off without a job";
        shared->stall.release();
    }));
    ASSERT_TRUE(done);
    // The job's connection was cleared: putting Word's options back at the
    // end needs a Word again.
    EXPECT_EQ(shared->applications, 2);
    EXPECT_EQ(allRows(), rowsAtCancel) << "nothing reaches the unlinked window";
    EXPECT_EQ(bodyText(b), "the cat\r");
    EXPECT_EQ(host.running, 0);

    // Once the job has gone, the dialog's restart reaches nothing.
    window->checkOffice->restartButton->click();
}

} // namespace
} // namespace scribane::testing
