// The application's own box: owned by no window, captioned with the title and
// the version caption, answering with the button pressed; logged in service
// mode.

#include "foundation/threads/messages.h"

#include "tests/foundation/log_capture.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// Restores the global application title when the scope ends, since the tests change it.
struct TitleGuard {
    QString saved = ApplicationTitle();
    ~TitleGuard() { SetApplicationTitle(saved); }
};

TEST(AppMessageBox, ShowsTheTextWithTitleAndVersionAndAnswersWithTheButton)
{
    ScopedEnvironment env;
    // Creates the program file so that the version caption has a file to read.
    QFile(environment()->programFilePath()).open(QIODevice::WriteOnly);
    TitleGuard title;
    SetApplicationTitle("Scribane");
    ScopedMessageScript boxes;
    // Scripted boxes are answered with mrNo instead of being shown.
    boxes->answer(mrNo);

    EXPECT_EQ(AppMessageBox("Go on?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), mrNo);
    AppShowMessage("Checking every location makes the job slower.");

    const auto shown = boxes->shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& request : shown)
        EXPECT_EQ(request.caption, "Scribane " + GetAppTitleVersion());
    EXPECT_EQ(shown[0].text, "Go on?");
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_TRUE(shown[0].buttons == TMsgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    EXPECT_EQ(shown[1].type, TMsgDlgType::mtCustom) << "a plain box has no icon";
    EXPECT_TRUE(shown[1].buttons == TMsgDlgButtons({TMsgDlgBtn::mbOK}));
    EXPECT_EQ(ApplicationTitle(), "Scribane") << "the title itself is left alone";
}

TEST(AppMessageBox, ServiceModeLogsAndAnswersWithTheDefaultButton)
{
    ScopedEnvironment env;
    // -svc turns on service mode, in which no box is presented.
    env->setParameters({"-svc"});
    ScopedMessageScript boxes;
    LogCapture log;

    // With nobody to answer, the default button, here mbRetry, is the result. The box texts become
    // log lines whose level follows the box type.
    EXPECT_EQ(AppMessageBox("Retry?", TMsgDlgType::mtWarning, {TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbCancel}), mrRetry);
    AppShowMessage("note");
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(log.entries(), QStringList({"Warn Retry?", "Info note"}));
}

} // namespace
} // namespace scribane::testing
