/*
 * Tests the splash windows. ShowSplashMessage builds a single shared message splash, sized to its
 * text and centred on the primary screen's available area; its text is drawn into an image, and
 * FreeSplashMessage destroys the splash together with its window. TThreadedSplashscreen shows a
 * given image at Left and Top, keeps its window across image changes, and can add a status line
 * and be dragged. InstallSplashDetectionNotice sends encoding-detection notices into the message
 * splash through hooks that can be swapped and restored.
 */
#include "foundation/text/encoding_detection.h"
#include "foundation/windows/splash_screen.h"
#include "foundation/windows/splash_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace scribane;

TEST(SplashScreen, MessageSplashFitsTheTextAndIsCentred)
{
    const QString text = "Detecting the encoding of the language file deutsch.lng, please wait";
    ShowSplashMessage(text);
    ASSERT_TRUE(SplashMessageScreen());
    QWidget* window = SplashMessageScreen()->Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    const int edges = 2 * TSplashWindow::EdgeWidth;
    // The width is the text's advance plus 10 plus both edges. For example, an advance of 400 with
    // EdgeWidth 2 gives 414.
    EXPECT_EQ(window->width(), QFontMetrics(QApplication::font()).horizontalAdvance(text) + 10 + edges);
    EXPECT_EQ(window->height(), 35 + edges);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is centred with integer division. An area 1920 wide with a window 414 wide gives
    // an x of left + 753.
    EXPECT_EQ(window->x(), area.left() + (area.width() - window->width()) / 2);
    EXPECT_EQ(window->y(), area.top() + (area.height() - window->height()) / 2);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus); // (offscreen activates every window)
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));

    // The picture holds the text: dark pixels near (5, 5), white at the far right.
    const QImage picture = SplashMessageScreen()->Image();
    bool ink = false;
    // Any pixel with a grey level below 128, within the 15 by 20 box from (5, 5), counts as text
    // ink.
    for (int x = 5; x < 20 && !ink; ++x)
        for (int y = 5; y < 25 && !ink; ++y)
            ink = qGray(picture.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
    // A pixel on the right edge, past the end of the text, must be pure white.
    EXPECT_EQ(picture.pixel(picture.width() - 1, 34), qRgb(255, 255, 255));

    // QPointer turns null when the widget is deleted, which shows the window was freed and not
    // only hidden.
    QPointer<QWidget> watch = window;
    FreeSplashMessage();
    EXPECT_FALSE(SplashMessageScreen());
    EXPECT_FALSE(watch) << "the window goes with the splash";
}

TEST(SplashScreen, ShowHideAndImageChanges)
{
    TThreadedSplashscreen splash;
    QImage red(100, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    splash.SetImage(red);
    splash.Left = 30;
    splash.Top = 40;
    // Hiding a splash that was never shown does nothing and creates no window.
    splash.Hide(); // hidden: nothing happens
    splash.SetVisible(true);
    ASSERT_TRUE(splash.Window());
    QWidget* window = splash.Window();
    EXPECT_EQ(window->pos(), QPoint(30, 40));
    splash.Show(); // visible already: the same window
    EXPECT_EQ(splash.Window(), window);

    QImage blue(300, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    splash.SetImage(blue);
    // The window keeps the 104 by 44 size it got from the 100 by 40 image, even though the new
    // image is 300 by 10.
    EXPECT_EQ(window->size(), QSize(104, 44)) << "keeps its size";
    const QImage shot = window->grab().toImage();
    // The new image is drawn in the old window.
    EXPECT_EQ(shot.pixel(50, 5), QColor(Qt::blue).rgb());

    // Without UseStatusbar, a status message is dropped silently.
    splash.ShowStatusMessage("ignored without a status line");
    splash.SetVisible(false);
    EXPECT_FALSE(splash.Window());
    EXPECT_FALSE(splash.Visible());
}

TEST(SplashScreen, StatusLineAndDragging)
{
    TThreadedSplashscreen splash;
    QImage grey(200, 50, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    splash.SetImage(grey);
    splash.UseStatusbar = true;
    // A message set before Show is not kept, so the status line starts empty.
    splash.ShowStatusMessage("before: not shown");
    splash.Show();
    auto* window = static_cast<TSplashWindow*>(splash.Window());
    // The status line adds height beyond the 50-pixel image.
    EXPECT_GT(window->height(), 54);
    EXPECT_EQ(window->StatusMessage(), "");
    splash.ShowStatusMessage("Loading language files");
    EXPECT_EQ(window->StatusMessage(), "Loading language files");

    const QPoint before = window->pos();
    // A press at (20, 20) and a move to (60, 50) with the left button held must move the window by
    // (40, 30).
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), window->mapToGlobal(QPointF(60, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_EQ(window->pos(), before + QPoint(40, 30));
}

TEST(SplashScreen, EncodingDetectionNoticeShowsInTheSplash)
{
    InstallSplashDetectionNotice();
    // The call returns the installed hooks and clears them for a while. The last line puts them
    // back, so other tests keep the splash notice.
    const TDetectionNoticeHooks hooks = SetDetectionNoticeHooks({});
    ASSERT_TRUE(hooks.show && hooks.close);
    hooks.show("Detecting the encoding of Deutsch.ini");
    ASSERT_TRUE(SplashMessageScreen());
    EXPECT_TRUE(SplashMessageScreen()->Visible());
    // Closing the notice frees the message splash entirely.
    hooks.close();
    EXPECT_FALSE(SplashMessageScreen());
    SetDetectionNoticeHooks(hooks);
}
