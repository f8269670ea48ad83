/*
 * Drives a TSplashWindow from a settings object that keeps the picture and the options. The window
 * is created on Show and destroyed on Hide, so changes to Left, Top, Center, Topmost or
 * UseStatusbar reach only the next window. A process-wide instance shows one-line text messages,
 * and the encoding detection's notice hooks are pointed at it when the application starts.
 */
#include "foundation/windows/splash_screen.h"

#include "foundation/text/encoding_detection.h"
#include "foundation/threads/main_thread.h"
#include "foundation/windows/splash_window.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <memory>

namespace scribane {

TThreadedSplashscreen::TThreadedSplashscreen() = default;

TThreadedSplashscreen::~TThreadedSplashscreen()
{
    // A visible window is destroyed along with its owner.
    Hide();
}

void TThreadedSplashscreen::SetImage(const QImage& image)
{
    FImage = image;
    // The window deletes itself when closed, so this QPointer can be null while FVisible is still
    // true.
    if (FVisible && FWindow)
        FWindow->SetSurface(FImage);
}

void TThreadedSplashscreen::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
}

void TThreadedSplashscreen::Show()
{
    if (FVisible)
        return;
    FWindow = new TSplashWindow(FImage, Topmost, UseStatusbar);
    FVisible = true;
    if (Center)
        FWindow->CenterOnScreen();
    else
        FWindow->move(Left, Top);
    FWindow->show();
    // Painted now: the main thread may be busy for a while.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Events ran on the line before, so the window may already have been closed and deleted; hence
    // the check.
    if (FWindow)
        FWindow->repaint();
}

void TThreadedSplashscreen::Hide()
{
    if (!FVisible)
        return;
    // Deleting through a QPointer that is already null does nothing, so a window that closed
    // itself is handled too.
    delete FWindow.data();
    FVisible = false;
}

void TThreadedSplashscreen::ShowStatusMessage(const QString& msg)
{
    if (UseStatusbar && FVisible && FWindow)
        FWindow->SetStatusMessage(msg);
}

QWidget* TThreadedSplashscreen::Window() const
{
    return FWindow;
}

namespace {
std::unique_ptr<TThreadedSplashscreen>& messageSplash()
{
    static std::unique_ptr<TThreadedSplashscreen> splash;
    return splash;
}
} // namespace

void ShowSplashMessage(const QString& text)
{
    // Each call replaces the previous splash, whose destructor hides its window.
    messageSplash() = std::make_unique<TThreadedSplashscreen>();
    try {
        TThreadedSplashscreen& splash = *messageSplash();
        splash.Center = true;
        splash.Topmost = true;
        const QFont font = QGuiApplication::font();
        // Text 100 pixels wide gives a picture of 110 by 35 pixels.
        QImage picture(QFontMetrics(font).horizontalAdvance(text) + 10, 35, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(5, 5, picture.width() - 5, picture.height() - 5), Qt::AlignLeft | Qt::AlignTop,
                             text);
        }
        splash.SetImage(picture);
        splash.Show();
    } catch (...) {
        // On failure no half-built splash is left for SplashMessageScreen to return.
        messageSplash().reset();
        throw;
    }
}

TThreadedSplashscreen* SplashMessageScreen()
{
    return messageSplash().get();
}

void FreeSplashMessage()
{
    messageSplash().reset();
}

void InstallSplashDetectionNotice()
{
    SetDetectionNoticeHooks({[](const QString& text) {
                                 // Off the main thread the hooks do nothing, because the splash
                                 // window may only be made there.
                                 if (isMainThread())
                                     ShowSplashMessage(text);
                             },
                             [] {
                                 if (isMainThread())
                                     FreeSplashMessage();
                             }});
}

Q_COREAPP_STARTUP_FUNCTION(InstallSplashDetectionNotice)

} // namespace scribane
