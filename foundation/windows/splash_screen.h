#pragma once
// A splash window: a picture in a thin sunken frame, optionally with a status
// line below it, above other windows and never taking the focus; it can be
// dragged by any point of the picture. Qt windows live in the main thread,
// so the window does too: code that keeps the main thread busy while the
// splash is up shows its progress through ShowStatusMessage, which paints at
// once.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace scribane {

class TSplashWindow;

class TThreadedSplashscreen {
public:
    TThreadedSplashscreen();
    ~TThreadedSplashscreen();
    TThreadedSplashscreen(const TThreadedSplashscreen&) = delete;
    TThreadedSplashscreen& operator=(const TThreadedSplashscreen&) = delete;

    // Position when not centred; the options take effect at the next Show.
    int Left = 0;
    int Top = 0;
    bool Center = false;
    bool Topmost = false;
    bool UseStatusbar = false;

    const QImage& Image() const { return FImage; }
    // Copies the picture; a visible window repaints with it at its old size.
    void SetImage(const QImage& image);

    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    void Show();
    void Hide();
    // Shows `msg` in the status line (only with UseStatusbar, while visible).
    void ShowStatusMessage(const QString& msg);

    // The window while shown (for tests and screenshots).
    QWidget* Window() const;

private:
    QImage FImage;
    bool FVisible = false;
    QPointer<TSplashWindow> FWindow;
};

// Shows `text` in a process-wide splash (centred, above other windows): a
// picture as wide as the text plus 10 pixels and 35 pixels high with the text
// at (5, 5).
void ShowSplashMessage(const QString& text);
// The process-wide splash of ShowSplashMessage, or null.
TThreadedSplashscreen* SplashMessageScreen();
// Frees the process-wide splash, when there is one.
void FreeSplashMessage();

// Makes the language-file encoding detection show its notice in the message
// splash (in the main thread; elsewhere the notice is not shown). Done when
// the application object starts; callable again.
void InstallSplashDetectionNotice();

} // namespace scribane
