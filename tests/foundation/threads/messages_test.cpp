/*
 * Tests the message functions: service-mode detection from the command line, the version caption
 * read from the program file, and the boxes for errors, warnings, information and questions.
 * Outside service mode a box is captioned with the application title and version caption. The
 * application title carries that caption while the box is shown and is restored afterwards, even
 * when showing throws. In service mode each box becomes a log line and is answered with the
 * default button. Most tests record requests through a scripted presenter; one drives the real box
 * offscreen.
 */
#include "foundation/threads/messages.h"

#include "foundation/files/file_version.h"

#include "tests/foundation/log_capture.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

using namespace scribane;
using namespace scribane::testing;

namespace {

// Makes the test environment's program file exist, so it has a version.
void createProgramFile()
{
    QFile program(environment()->programFilePath());
    program.open(QIODevice::WriteOnly);
}

struct TitleGuard {
    QString saved = ApplicationTitle();
    ~TitleGuard() { SetApplicationTitle(saved); }
};

} // namespace

TEST(Messages, ServiceModeSwitch)
{
    const struct {
        QStringList parameters;
        bool service;
    } cases[] = {
        {{"/svc"}, true},   {{"-SVC"}, true},     {{"/G", "/Svc"}, true}, {{"svc"}, false},
        {{"/svcx"}, false}, {{"--svc"}, true},    {{"---svc"}, false}, {{}, false},
    };
    // A switch counts with a slash, one dash or two dashes before svc, in any case and at any
    // position. Bare svc, three dashes or extra letters do not count.
    for (const auto& c : cases) {
        // A fresh environment for each case keeps parameters from carrying into the next case.
        ScopedEnvironment env;
        env->setParameters(c.parameters);
        EXPECT_EQ(IsServiceMode(), c.service) << c.parameters.join(' ').toStdString();
    }
}

TEST(Messages, VersionCaption)
{
    ScopedEnvironment env;
    // With no program file the version text is -2.1; the caption is the file name, v and the
    // version, then the architecture.
    env->setProgramFilePath(testHome() + "nowhere/scribane");
    EXPECT_EQ(GetAppTitleVersion(), "scribane - v-2.1 : x64");
    env->setProgramFilePath(testHome() + "bin/scribane");
    createProgramFile();
    int numbers[4] = {};
    // The version text must be four dotted numbers, equal to those returned through the pointers,
    // and it is what the caption shows.
    const QString version = GetFileVersionText(environment()->programFilePath(), &numbers[0], &numbers[1],
                                               &numbers[2], &numbers[3], true);
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(version).hasMatch()) << version.toStdString();
    EXPECT_EQ(version, QString("%1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]));
    EXPECT_EQ(GetAppTitleVersion(), "scribane - v" + version + " : x64");
}

TEST(Messages, ServiceModeLogsInsteadOfShowing)
{
    ScopedEnvironment env;
    env->setParameters({"/svc"});
    ScopedMessageScript boxes;
    LogCapture log;

    // In service mode each call logs a line and shows no box. The Show functions return 0 and
    // MessageDlg returns its default button mrYes.
    EXPECT_EQ(ShowError("disk full"), 0);
    EXPECT_EQ(ShowWarning("careful"), 0);
    EXPECT_EQ(ShowInformation("done"), 0);
    ShowInfo("hello");
    EXPECT_EQ(MessageDlg("Continue?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), mrYes);
    // Format arguments are filled in before logging, so row %d is logged as row 3.
    EXPECT_EQ(ShowWarningFmt("row %d", {3}), 0);
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(log.entries(), QStringList({"Error disk full", "Warn careful", "Info done", "Info hello",
                                          "Info Continue?", "Warn row 3"}));

    try {
        // With the abort flag the error is logged first, then EAbort is thrown with the text after
        // "Operation aborted".
        ShowError("cannot go on", true);
        FAIL() << "no abort";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.message(), "Operation aborted cannot go on");
    }
    EXPECT_EQ(log.entries().last(), "Error cannot go on");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST(Messages, BoxesCarryTitleAndVersionCaption)
{
    ScopedEnvironment env;
    createProgramFile();
    TitleGuard title;
    SetApplicationTitle("Scribane");
    ScopedMessageScript boxes;
    QString titleWhileShown;
    // Records the application title at the moment the box is presented.
    boxes->onPresent([&](const MessageRequest&) { titleWhileShown = ApplicationTitle(); });
    boxes->answer(mrOk);

    const QString caption = "Scribane " + GetAppTitleVersion();
    EXPECT_EQ(ShowWarning("careful"), mrOk);
    EXPECT_EQ(titleWhileShown, caption);
    EXPECT_EQ(ApplicationTitle(), "Scribane");

    // Outside service mode the box is shown before EAbort is thrown, so it counts among the four
    // requests.
    EXPECT_THROW(ShowError("bad", true), EAbort) << "the box first, then the abort";
    ShowInfo("plain");
    ShowInformation("info");
    const auto shown = boxes->shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(shown[1].type, TMsgDlgType::mtError);
    EXPECT_EQ(shown[1].text, "bad");
    EXPECT_EQ(shown[2].type, TMsgDlgType::mtCustom) << "ShowInfo has no icon";
    EXPECT_EQ(shown[3].type, TMsgDlgType::mtInformation);
    // Every box here carries the composed caption and only the OK button.
    for (const auto& request : shown) {
        EXPECT_EQ(request.caption, caption);
        EXPECT_TRUE(request.buttons == TMsgDlgButtons({TMsgDlgBtn::mbOK}));
    }
    EXPECT_EQ(ApplicationTitle(), "Scribane");
}

TEST(Messages, TitleIsRestoredWhenShowingFails)
{
    TitleGuard title;
    SetApplicationTitle("Scribane");
    ScopedMessageScript boxes;
    // The presenter throws, and the title must still be put back.
    boxes->onPresent([](const MessageRequest&) { throw Exception("no screen"); });
    EXPECT_THROW(ShowError("x"), Exception);
    EXPECT_EQ(ApplicationTitle(), "Scribane");
}

TEST(Messages, AbortTexts)
{
    try {
        // AbortOperation throws EAbort with a fixed message and class name.
        AbortOperation();
    } catch (const EAbort& e) {
        EXPECT_EQ(e.message(), "Operation aborted");
        EXPECT_EQ(e.className(), "EAbort");
    }
    EXPECT_THROW(AbortWithMessage("x"), EAbort);
}

TEST(Messages, QuestionsAnswerWithTheButtonPressed)
{
    ScopedMessageScript boxes;
    boxes->answer(mrNoToAll);
    EXPECT_EQ(MessageDlg("Convert?", TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNoToAll,
                          TMsgDlgBtn::mbYesToAll}),
              mrNoToAll);
    // The scripted answer served one box only; this box is unscripted and picks mbYes over
    // mbCancel, just as mbNo and mbOK win over mbCancel below.
    EXPECT_EQ(MessageDlg("Sure?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbYes}), mrYes)
        << "unscripted: the default button";
    EXPECT_EQ(defaultButtonOf({TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}), TMsgDlgBtn::mbNo);
    EXPECT_EQ(defaultButtonOf({TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
}

// The real box, offscreen: it appears with the composed caption while the
// application title carries it, and the OK button answers.
TEST(Messages, RealMessageBoxOffscreen)
{
    ScopedEnvironment env;
    createProgramFile();
    TitleGuard title;
    SetApplicationTitle("Scribane");
    // Installs the real message box presenter and keeps the previous one to restore afterwards.
    const auto previous = setMessagePresenter(makeMessageBoxPresenter());

    QString boxTitle, appTitle, boxText;
    bool clicked = false;
    QTimer poll;
    // ShowWarning blocks inside the modal box, so a 10 ms timer looks for the active modal box and
    // clicks OK once; the flag stops repeat clicks.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || clicked)
            return;
        boxTitle = box->windowTitle();
        boxText = box->text();
        appTitle = ApplicationTitle();
        clicked = true;
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    const int result = ShowWarning("Look at me");
    poll.stop();
    setMessagePresenter(previous);

    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(boxTitle, "Scribane " + GetAppTitleVersion());
    EXPECT_EQ(appTitle, boxTitle);
    EXPECT_EQ(boxText, "Look at me");
    EXPECT_EQ(ApplicationTitle(), "Scribane");
}

TEST(FileVersion, MissingAndForeignFiles)
{
    LogCapture log;
    // The numbers start non-zero to show that each call overwrites them.
    int numbers[4] = {1, 1, 1, 1};
    EXPECT_EQ(GetFileVersionText(testHome() + "nothing.exe", &numbers[0], &numbers[1], &numbers[2], &numbers[3], true),
              "-2.1");
    // With the last argument true a missing file gives -2.1 and numbers summing to 1020; with
    // false it gives an empty text and zeros.
    EXPECT_EQ(numbers[0] + numbers[1] + numbers[2] + numbers[3], 4 * 255);
    EXPECT_EQ(GetFileVersionText(testHome() + "nothing.exe", &numbers[0], &numbers[1], &numbers[2], &numbers[3], false),
              "");
    EXPECT_EQ(numbers[0] + numbers[1] + numbers[2] + numbers[3], 0);
    // The missing file is also logged as an error naming its path.
    EXPECT_EQ(log.entries().first(), "Error File \"" + testHome() + "nothing.exe\" not found");
    QFile other(testHome() + "other.bin");
    other.open(QIODevice::WriteOnly);
    other.close();
    // An existing file without version data gives -2.4, and null pointers are accepted for the
    // numbers.
    EXPECT_EQ(GetFileVersionText(other.fileName(), nullptr, nullptr, nullptr, nullptr, true), "-2.4");
}
