// The stall watch, the not-responding dialog and its countdown.

#include "tests/shell/status_window_fixture.h"

#include "foundation/threads/messages.h"
#include "foundation/windows/modal_run.h"
#include "tests/support/scripted_messages.h"

#include <QCheckBox>
#include <QDialog>
#include <QTimer>

namespace scribane::testing {
namespace {

using StallWatchTest = StatusWindowTest;

TEST_F(StallWatchTest, NoSearchOverATickShowsTheDialogWithItsCountdown)
{
    linkRunningJob(false, false, 30);
    window->setTimeoutTimerEnabled(true);
    TcheckOffice* dialog = window->checkOffice;
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isVisible());

    window->TimeoutTimerTimer();

    EXPECT_TRUE(window->flags()->messageShown);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window->TimeoutTimer->isActive()) << "the watch rests while the dialog shows";
    EXPECT_TRUE(dialog->autoKillTimer->isActive());
    EXPECT_FALSE(dialog->restartLabel->isHidden());
    EXPECT_EQ(dialog->restartLabel->text(), "Restarting Microsoft Word automatically in 30 seconds");
    EXPECT_EQ(dialog->windowTitle(), "Manual intervention *MAY* be required");
    EXPECT_TRUE(dialog->info->text().startsWith("Microsoft Word is not responding to Scribane's instructions."));
    EXPECT_TRUE(dialog->info->text().contains("  3. Press [Alt+Tab] to return to Scribane\r\n"));
}

TEST_F(StallWatchTest, SearchesBetweenTicksKeepTheDialogAway)
{
    linkRunningJob();
    window->setTimeoutTimerEnabled(true);
    for (int tick = 0; tick < 3; ++tick) {
        window->flags()->scans += 1;
        window->TimeoutTimerTimer();
    }
    EXPECT_FALSE(window->flags()->messageShown);
    EXPECT_FALSE(window->checkOffice->isVisible());
    EXPECT_TRUE(window->TimeoutTimer->isActive());
}

TEST_F(StallWatchTest, WithoutAJobTheWatchOnlyStops)
{
    window->setTimeoutTimerEnabled(true);
    window->TimeoutTimerTimer();
    EXPECT_FALSE(window->flags()->messageShown);
    EXPECT_FALSE(window->checkOffice->isVisible());
    EXPECT_FALSE(window->TimeoutTimer->isActive());
}

TEST_F(StallWatchTest, HidingClearsMessageShownAndTurnsTheWatchBackOn)
{
    linkRunningJob();
    window->TimeoutTimerTimer();
    ASSERT_TRUE(window->flags()->messageShown);

    window->hideNotRespondingDialog();

    EXPECT_FALSE(window->flags()->messageShown);
    EXPECT_FALSE(window->checkOffice->isVisible());
    EXPECT_FALSE(window->checkOffice->autoKillTimer->isActive());
    EXPECT_TRUE(window->TimeoutTimer->isActive());
    EXPECT_TRUE(job.calls.isEmpty());

    window->flags()->scans = 4;
    window->TimeoutTimerTimer();
    EXPECT_FALSE(window->flags()->messageShown) << "a search was started since the last tick";
    window->TimeoutTimerTimer();
    EXPECT_TRUE(window->flags()->messageShown) << "the watch works again";
}

TEST_F(StallWatchTest, WaitButtonOrClosingHidesWithoutRestarting)
{
    linkRunningJob();
    window->TimeoutTimerTimer();
    window->checkOffice->okButton->click();
    EXPECT_FALSE(window->flags()->messageShown);
    window->TimeoutTimerTimer();
    ASSERT_TRUE(window->flags()->messageShown);
    window->checkOffice->close();
    EXPECT_FALSE(window->flags()->messageShown) << "the close box waits too";
    EXPECT_FALSE(window->checkOffice->isVisible());
    EXPECT_TRUE(window->TimeoutTimer->isActive());
    EXPECT_TRUE(job.calls.isEmpty());
}

TEST_F(StallWatchTest, CountdownRestartsWordAtZeroOnlyWhenTicked)
{
    for (bool ticked : {true, false}) {
        job.calls.clear();
        linkRunningJob(false, false, 3);
        window->TimeoutTimerTimer();
        TcheckOffice* dialog = window->checkOffice;
        dialog->restartLabel->setChecked(ticked);
        dialog->autoKillTimerTimer();
        EXPECT_EQ(dialog->restartLabel->text(), "Restarting Microsoft Word automatically in 2 seconds");
        dialog->autoKillTimerTimer();
        EXPECT_TRUE(job.calls.isEmpty());
        dialog->autoKillTimerTimer();
        EXPECT_FALSE(dialog->autoKillTimer->isActive());
        EXPECT_EQ(dialog->secondsLeft, 3) << "reset for the next display";
        if (ticked) {
            EXPECT_EQ(job.calls, QStringList({"restartOffice"}));
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_FALSE(window->flags()->messageShown);
        } else {
            EXPECT_TRUE(job.calls.isEmpty());
            EXPECT_TRUE(dialog->isVisible()) << "the user decides";
            window->hideNotRespondingDialog();
        }
    }
}

TEST_F(StallWatchTest, RestartButtonHidesAndRestarts)
{
    linkRunningJob();
    window->TimeoutTimerTimer();
    window->checkOffice->restartButton->click();
    EXPECT_EQ(job.calls, QStringList({"restartOffice"}));
    EXPECT_FALSE(window->flags()->messageShown);
    EXPECT_TRUE(window->TimeoutTimer->isActive());
}

TEST_F(StallWatchTest, NoCountdownWithoutAutoKillSeconds)
{
    linkRunningJob(false, false, 0);
    window->TimeoutTimerTimer();
    TcheckOffice* dialog = window->checkOffice;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->restartLabel->isHidden());
    EXPECT_FALSE(dialog->autoKillTimer->isActive());
}

// While the job waits for the user (the SharePoint log-in dialog, a question)
// the watch counts nothing, and after the answer it gives Word a full period.
TEST_F(StallWatchTest, WaitingForTheUserIsNoStall)
{
    ScopedMessageScript script;
    const auto ticksDuringTheWait = [this] {
        for (int tick = 0; tick < 3; ++tick)
            window->TimeoutTimerTimer();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> waits{
        {"a modal dialog (the log-in dialog)",
         [&] {
             const ModalRunner previous = SetModalRunner([&](QDialog&) {
                 ticksDuringTheWait();
                 return int(QDialog::Accepted);
             });
             QDialog login;
             RunModal(login);
             SetModalRunner(previous);
         }},
        {"a question", [&] {
             script->onPresent([&](const MessageRequest&) { ticksDuringTheWait(); });
             MessageDlg(QStringLiteral("Go on?"), TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 0);
             script->onPresent({});
         }}};
    for (const auto& [name, wait] : waits) {
        SCOPED_TRACE(name);
        linkRunningJob();
        window->setTimeoutTimerEnabled(true);
        wait();
        EXPECT_FALSE(window->flags()->messageShown) << "no dialog while the user is asked";
        window->TimeoutTimerTimer();
        EXPECT_FALSE(window->flags()->messageShown) << "the first tick after the answer starts a fresh period";
        window->TimeoutTimerTimer();
        EXPECT_TRUE(window->flags()->messageShown) << "the watch works again";
        window->hideNotRespondingDialog();
    }
}

} // namespace
} // namespace scribane::testing
