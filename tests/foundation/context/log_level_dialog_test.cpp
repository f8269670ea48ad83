// The log-level dialog: its result and the level labels under the ticks.

#include "foundation/windows/log_level_dialog.h"
#include "foundation/windows/log_level_panel.h"
#include "foundation/windows/modal_run.h"

#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// Each test scripts the modal run, so the dialog is never shown.
class LogLevelDialogTest : public ::testing::Test {
protected:
    // Clears the runner so later tests run dialogs normally.
    void TearDown() override { SetModalRunner({}); }
    static void answer(int position, int result)
    {
        SetModalRunner([position, result](QDialog& dialog) {
            // The level value is used directly as the slider position, so positions and levels
            // line up.
            dynamic_cast<TfrmLogLevel&>(dialog).tbLogLevel->setValue(position);
            return result;
        });
    }
};

TEST_F(LogLevelDialogTest, OkGivesTheChosenLevelAndCancelTheStartLevel)
{
    // Result 1 returns the level the slider was moved to.
    answer(llFullDebug, 1);
    EXPECT_EQ(ChooseLogLevel(llInfo), llFullDebug);
    // Result 2 returns the level the dialog started with.
    answer(llFullDebug, 2);
    EXPECT_EQ(ChooseLogLevel(llWarn), llWarn);
    answer(llAll, 0); // closed with Escape or the title bar
    EXPECT_EQ(ChooseLogLevel(llError), llError);
}

TEST_F(LogLevelDialogTest, StartsAtTheGivenLevel)
{
    TLogLevel seen = llNone;
    // The runner reads the level when the dialog would be shown. This proves the start level is
    // set before the run.
    SetModalRunner([&](QDialog& dialog) {
        seen = dynamic_cast<TfrmLogLevel&>(dialog).GetLogLevel();
        return 1;
    });
    EXPECT_EQ(ChooseLogLevel(llDebug), llDebug);
    EXPECT_EQ(seen, llDebug);
}

TEST_F(LogLevelDialogTest, LabelsSitCentredUnderTheirTicks)
{
    TfrmLogLevel dialog;
    QSlider* bar = dialog.tbLogLevel;
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 7);
    // The step between ticks comes from the slider's width and its 7 intervals.
    const int step = LogLevelLabelStep(bar->width(), 7);
    const char* names[] = {"None", "Error", "Warn", "Info", "Debug", "FullDebug", "Disabled", "All"};
    for (int i = 0; i < 8; ++i) {
        auto* label = dialog.pnlLogLevel->findChild<QLabel*>(QString("lblpnlLogLevel_") + names[i]);
        ASSERT_NE(label, nullptr) << names[i];
        EXPECT_EQ(label->text(), names[i]);
        // Each label's centre sits 13 px past the slider's left edge, plus one step per tick.
        EXPECT_EQ(label->x() + label->width() / 2, bar->x() + 13 + i * step) << names[i];
        EXPECT_EQ(label->y(), dialog.stLogLevelNotification->y());
    }
    // The notification label is hidden until it is needed.
    EXPECT_TRUE(dialog.stLogLevelNotification->isHidden());

    dialog.show();
    bar->resize(302, bar->height());
    // After the slider is resized to 302 px, the panel is resized by one pixel. The labels are
    // laid out again with the new step.
    dialog.pnlLogLevel->resize(dialog.pnlLogLevel->width() - 1, dialog.pnlLogLevel->height());
    auto* all = dialog.pnlLogLevel->findChild<QLabel*>("lblpnlLogLevel_All");
    EXPECT_EQ(all->x() + all->width() / 2, bar->x() + 13 + 7 * LogLevelLabelStep(302, 7));
}

TEST(LogLevelLabelStepTest, RoundsHalvesToEven)
{
    // These widths fit (width - 25) / count. For example, 376/7 is about 53.7, which rounds to 54.
    EXPECT_EQ(LogLevelLabelStep(401, 7), 54);
    EXPECT_EQ(LogLevelLabelStep(25 + 7 * 2 + 7, 2), 10); // 10.5 to 10
    EXPECT_EQ(LogLevelLabelStep(25 + 11 * 2 + 1, 2), 12); // 11.5 to 12
}

} // namespace
} // namespace scribane::testing
