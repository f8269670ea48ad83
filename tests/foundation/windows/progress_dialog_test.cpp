/*
 * Tests TfrmFakeModalProgressDialog, a progress window that acts modal while the caller keeps
 * running. StartModal shows it with a starting result, starts its animation and makes it the
 * active modal widget. ProgressWork updates the status label, and FinishModal hides it and returns
 * the result. Cancel, closing and Escape only record mrCancel and leave the dialog open.
 * MainWindow supplies a real window whose button counts clicks, to check that input is blocked
 * only while the dialog is modal.
 */
#include "foundation/threads/message_presenter.h"
#include "foundation/windows/file_copy_animation.h"
#include "foundation/windows/progress_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace scribane;

namespace {

struct MainWindow {
    QWidget window;
    // The button is a child of the window, so it is deleted with it.
    QPushButton* button = new QPushButton("Start", &window);
    int clicks = 0;
    // A click as the window system delivers it (QTest's widget clicks skip
    // the modality check that real input goes through).
    void click()
    {
        // The click is sent to the window handle at the button's centre, so it passes through the
        // modality check. Events are handled at once, so clicks is up to date on return.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        QCoreApplication::processEvents();
    }
    MainWindow()
    {
        window.resize(300, 200);
        button->setGeometry(10, 10, 100, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        window.activateWindow();
        // Clicks through windowHandle need the window exposed first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

TEST(ProgressDialog, StartThenFinishGivesTheResultWhenDone)
{
    MainWindow main;
    TfrmFakeModalProgressDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Work in progress");
    EXPECT_FALSE(dialog.Animation->Active());

    // mrOk is the result FinishModal returns unless something such as Cancel changes it.
    dialog.StartModal(mrOk);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.InModalState());
    EXPECT_TRUE(dialog.Animation->Active());
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    dialog.ProgressWork("Reading folder 1");
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.lblStatusMessage->text(), "Reading folder 1");

    EXPECT_EQ(dialog.FinishModal(), mrOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Animation->Active());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // After FinishModal the main window must be enabled, and no modal widget remains.
    EXPECT_TRUE(main.window.isEnabled());
}

TEST(ProgressDialog, CancelGivesItsResult)
{
    MainWindow main;
    TfrmFakeModalProgressDialog dialog;
    dialog.StartModal(mrOk);
    // The work lets the main thread handle events; the user presses Cancel.
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.ModalResult(), mrCancel);
    // Cancel only records mrCancel. The caller still has to call FinishModal, which returns that
    // result.
    EXPECT_TRUE(dialog.isVisible()) << "open until FinishModal";
    EXPECT_EQ(dialog.FinishModal(), mrCancel);
}

TEST(ProgressDialog, ClicksOnTheMainWindowAreIgnoredMeanwhile)
{
    MainWindow main;
    main.click();
    ASSERT_EQ(main.clicks, 1);

    TfrmFakeModalProgressDialog dialog;
    dialog.StartModal(mrOk);
    main.click();
    // Keyboard input to the main window is blocked as well as clicks.
    QTest::keyClick(main.window.windowHandle(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(main.clicks, 1);
    dialog.FinishModal();

    main.click();
    EXPECT_EQ(main.clicks, 2);
}

TEST(ProgressDialog, MisuseRaises)
{
    TfrmFakeModalProgressDialog dialog;
    try {
        // Both ShowModal and exec refuse to run a real modal loop and leave the dialog hidden.
        dialog.ShowModal();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Call StartModal instead.");
    }
    EXPECT_THROW(dialog.exec(), Exception);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    try {
        // StartModal on an already visible dialog raises EInvalidOperation and leaves no modal
        // state behind.
        dialog.StartModal(mrOk);
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.message(), "Cannot make a visible window modal");
    }
    EXPECT_FALSE(dialog.InModalState());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    dialog.hide();
}

TEST(ProgressDialog, EscapeAndClosingAreCancel)
{
    TfrmFakeModalProgressDialog dialog;
    dialog.StartModal(mrOk);
    // Closing becomes cancel: the window stays visible with mrCancel.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ModalResult(), mrCancel);
    // The result is reset so that Escape's effect is seen on its own.
    dialog.SetModalResult(mrNone);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.ModalResult(), mrCancel);
    EXPECT_EQ(dialog.FinishModal(), mrCancel);
}

TEST(ProgressDialog, DestroyedWhileModalReleasesTheOtherWindows)
{
    MainWindow main;
    {
        TfrmFakeModalProgressDialog dialog;
        // The dialog is destroyed while still modal. Afterwards no modal widget remains, and the
        // main window takes clicks again.
        dialog.StartModal(mrOk);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    main.click();
    EXPECT_EQ(main.clicks, 1);
}
