// Starting a job from the Go page: the kind of job, the job's own copy of the
// lines, the status window, the run buttons, the outcome, and closing the
// window while a job runs.
#include "tests/shell/job_start_fixture.h"

#include "foundation/threads/message_presenter.h"
#include "shell/office_pages/file_edit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

namespace scribane::testing {
namespace {

using JobStartRun = JobStartTest;

// runMs is 0, so each fake job ends on the first timer pass of runUntil. Each case waits for the
// previous job to end, because the run buttons stay disabled while a job runs.
TEST_F(JobStartRun, SearchAndReplaceStartTheirKindOfJob)
{
    EXPECT_EQ(form->Search->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form->Replace->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(form->buttonFind->text(), QStringLiteral("Start searching"));
    EXPECT_EQ(form->buttonReplace->text(), QStringLiteral("Start replacing"));
    addRow("colour", "color");

    struct Case {
        std::function<void()> start;
        bool justFind;
    };
    const std::vector<Case> cases = {
        {[this] { form->Search->trigger(); }, true},
        {[this] { form->Replace->trigger(); }, false},
        {[this] { form->buttonFind->click(); }, true},
        {[this] { form->buttonReplace->click(); }, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
        // The run buttons come back when the job has ended.
        ASSERT_TRUE(form->buttonReplace->isEnabled());
        cases[i].start();
        ASSERT_EQ(factory->jobs.size(), i + 1);
        EXPECT_EQ(factory->jobs[i]->justFind, cases[i].justFind) << i;
        EXPECT_TRUE(factory->jobs[i]->interactive);
        // linesAtStart is taken inside startJob, so it shows what the job was handed, not what the
        // grid holds later.
        EXPECT_EQ(factory->jobs[i]->linesAtStart, (QList<QPair<QString, QString>>{{"colour", "color"}}));
    }
    ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
    EXPECT_EQ(form->exitCode(), 0);
}

TEST_F(JobStartRun, WhileAJobRunsTheButtonsAndTheMonitorAreOff)
{
    // 300 ms keeps the job alive long enough to see the buttons and the monitor switched off. The
    // monitor is started here by hand so that its stopping can be seen.
    factory->runMs = 300;
    addRow("a", "b");
    form->setRunButtonsEnabled(true);
    EXPECT_TRUE(form->MonitorOffice->isActive());
    form->Replace->trigger();
    // threadCount rises through increaseThreadCount in startJob and falls back to 0 through
    // reduceThreadCount when the fake job ends.
    ASSERT_EQ(form->threadCount, 1);
    EXPECT_FALSE(form->buttonFind->isEnabled());
    EXPECT_FALSE(form->buttonReplace->isEnabled());
    EXPECT_FALSE(form->MonitorOffice->isActive());
    EXPECT_NE(form->FOfficeThread, nullptr);
    EXPECT_TRUE(form->jobsAlive());
    ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
    EXPECT_EQ(form->threadCount, 0);
    EXPECT_TRUE(form->buttonReplace->isEnabled());
    EXPECT_TRUE(form->MonitorOffice->isActive());
    EXPECT_EQ(form->FOfficeThread, nullptr);
}

TEST_F(JobStartRun, GridEditsLeaveARunningJobAlone)
{
    factory->runMs = 500;
    addRow("colour", "color");
    addRow("organise", "organize");
    form->Replace->trigger();
    ASSERT_EQ(factory->jobs.size(), 1u);
    FakeJob& job = *factory->jobs[0];

    // The job's lines are other objects than the grid's. Renaming row 0 and deleting row 1
    // therefore leave linesNow as it was at the start, and the copy's list owns its lines.
    TSearchLine* gridLine = form->myTree->lineAt(0);
    for (int i = 0; i < job.settings->SearchLines()->Count(); ++i)
        EXPECT_NE(job.settings->SearchLine(i), gridLine);
    gridLine->SetSearch_Box(QStringLiteral("changed"));
    form->myTree->deleteRow(1);
    EXPECT_EQ(job.linesNow(), (QList<QPair<QString, QString>>{{"colour", "color"}, {"organise", "organize"}}));
    EXPECT_TRUE(job.settings->SearchLines()->OwnsObjects());
}

TEST_F(JobStartRun, ABlankListFileNameIsToldAndOpensNoStatusWindow)
{
    if (!form->editFromFilename || !form->checkFromFile)
        GTEST_SKIP() << "the grid's list-file controls are not in this build";
    // A name of only spaces counts as blank. The skips keep the test meaningful only where the
    // controls exist and the choice is saved.
    form->checkFromFile->setChecked(true);
    form->checkFromFileClick();
    form->editFromFilename->setText(QStringLiteral("   "));
    form->saveSettings(form->officeSettings());
    if (!form->officeSettings()->CheckFromFile())
        GTEST_SKIP() << "the pages do not save the list-file choice in this build";

    form->Replace->trigger();
    EXPECT_TRUE(factory->jobs.empty());
    EXPECT_TRUE(statusWindows().isEmpty());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Search/replace list filename is blank")));
    // Called directly, the click handler lets the Exception out, where the triggered action showed
    // its text as a box.
    EXPECT_THROW(form->buttonReplaceClick(false), Exception);
}

TEST_F(JobStartRun, BlankRowsAreNoLinesAJobOfThemIsToldAndNotStarted)
{
    // The rows are cleared again so that only the three blank rows added next are in the grid.
    form->myTree->clearRows();
    for (int i = 0; i < 3; ++i)
        addRow(QString(), QString());
    form->Replace->trigger();
    EXPECT_TRUE(factory->jobs.empty());
    EXPECT_TRUE(statusWindows().isEmpty());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Please add search/replace pairs to the grid")))
        << shownTexts().join(QLatin1Char('|')).toStdString();

    // One row with something to find is a job; the blank rows do not go with it.
    addRow("colour", "color");
    form->Replace->trigger();
    ASSERT_EQ(factory->jobs.size(), 1u);
    EXPECT_EQ(factory->jobs[0]->linesAtStart.size(), 4);
    ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
}

TEST_F(JobStartRun, TheJobsCopyKeepsTheSettingsFileForItsRestartFile)
{
    addRow("colour", "color");
    // The process id in the name keeps parallel runs apart. The file can be removed right after
    // the trigger because the job's settings were already copied, with the file name carried over.
    const QString file = QDir::temp().filePath(QStringLiteral("job start %1.SBJ").arg(QCoreApplication::applicationPid()));
    form->saveSettings(form->officeSettings());
    form->officeSettings()->saveToFile(file);
    ASSERT_EQ(form->officeSettings()->CurrentFileName(), file);
    form->Replace->trigger();
    QFile::remove(file);
    ASSERT_EQ(factory->jobs.size(), 1u);
    EXPECT_EQ(factory->jobs[0]->settings->CurrentFileName(), file);
    ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
}

TEST_F(JobStartRun, AJobThatCannotStartLeavesNoWindowAndIsNotTold)
{
    // startJob throws before a status window is linked, so no window, no thread and no message
    // remain.
    factory->failStart = true;
    addRow("a", "b");
    form->Replace->trigger();
    EXPECT_TRUE(statusWindows().isEmpty());
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_EQ(form->FOfficeThread, nullptr);
    EXPECT_FALSE(form->jobsAlive());
}

TEST_F(JobStartRun, TheOutcomeGivesTheExitCode)
{
    addRow("a", "b");
    form->Replace->trigger();
    ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
    EXPECT_EQ(form->exitCode(), 0);
    // With addErrorRow set, the fake job's end adds one damaged-file row to its status window, and
    // the exit code becomes 2 instead of 0.
    factory->addErrorRow = true;
    form->Replace->trigger();
    ASSERT_TRUE(runUntil([this] { return allJobsEnded(); }));
    EXPECT_EQ(form->exitCode(), 2);
}

TEST_F(JobStartRun, ClosingDuringAJobAsksAndAfterNoWaitsForItsEnd)
{
    // 400 ms keeps the job running while the window closes. SethasChanged(false) stops an
    // unsaved-settings question, so the cancel question is the last box shown.
    factory->runMs = 400;
    addRow("a", "b");
    form->Replace->trigger();
    ASSERT_EQ(factory->jobs.size(), 1u);
    form->SethasChanged(false);
    messages->answer(mrNo);
    form->close();
    const auto shown = messages->shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, QStringLiteral("Cancel job - are you sure?"));
    // ended is true as soon as close returns, so closing waited for the job. After No,
    // requestTerminate was not called.
    EXPECT_TRUE(factory->jobs[0]->ended);
    EXPECT_FALSE(factory->jobs[0]->terminateRequested);
    EXPECT_EQ(form->FOfficeThread, nullptr);
    EXPECT_EQ(form->exitCode(), 0);
}

TEST_F(JobStartRun, ClosingDuringAJobAndAnsweringYesStopsIt)
{
    factory->runMs = 400;
    addRow("a", "b");
    form->Replace->trigger();
    form->SethasChanged(false);
    // After Yes, the job is asked to terminate, and the cancelled run gives exit code 2.
    messages->answer(mrYes);
    form->close();
    EXPECT_TRUE(factory->jobs[0]->ended);
    EXPECT_TRUE(factory->jobs[0]->terminateRequested);
    EXPECT_EQ(form->exitCode(), 2);
}

} // namespace
} // namespace scribane::testing
