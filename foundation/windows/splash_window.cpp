/*
 * Draws the splash as a frameless window that is never activated and has a fixed size: the picture
 * plus a 2-pixel edge on each side, plus a status label under the picture when one is asked for.
 * paintEvent draws the edge and the picture, the label paints itself and can be repainted at once,
 * and left-button presses and moves drag the window.
 */
#include "foundation/windows/splash_window.h"

#include "foundation/threads/main_thread.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace scribane {

TSplashWindow::TSplashWindow(const QImage& image, bool topmost, bool useStatusbar)
    : QWidget(nullptr,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                  | (topmost ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()))
    , FSurface(image)
{
    requireMainThread("a window");
    setObjectName(QStringLiteral("SplashWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the window deletes it, which is why TThreadedSplashscreen holds it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::WaitCursor);
    // A 300 by 100 picture gives a 304 by 104 window, and a status bar adds its own height below.
    int height = FSurface.height() + 2 * EdgeWidth;
    const int width = FSurface.width() + 2 * EdgeWidth;
    if (useStatusbar) {
        FStatusbar = new QLabel(this);
        FStatusbar->setObjectName(QStringLiteral("Statusbar"));
        FStatusbar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        FStatusbar->setContentsMargins(2, 0, 2, 0);
        // The font height, plus 2 for the panel's one-pixel frame above and below, plus 4.
        const int barHeight = FStatusbar->fontMetrics().height() + 2 * 1 + 4;
        // The bar is as wide as the picture and starts inside the left edge, right under the
        // picture.
        FStatusbar->setGeometry(EdgeWidth, EdgeWidth + FSurface.height(), FSurface.width(), barHeight);
        height += barHeight;
    }
    setFixedSize(width, height);
}

void TSplashWindow::SetSurface(const QImage& image)
{
    FSurface = image;
    update();
}

void TSplashWindow::SetStatusMessage(const QString& message)
{
    if (!FStatusbar)
        return;
    FStatusbar->setText(message);
    // Repainted at once rather than scheduled, since the main thread may not reach its event loop
    // before the next message.
    if (isVisible())
        FStatusbar->repaint();
}

QString TSplashWindow::StatusMessage() const
{
    return FStatusbar ? FStatusbar->text() : QString();
}

void TSplashWindow::CenterOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // For example, a 1920-pixel-wide area and a 304-pixel-wide window put the window at the area's
    // left plus 808.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void TSplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    // A sunken edge: dark above and left, light below and right.
    painter.fillRect(all, palette().window());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(all.topLeft(), all.topRight());
    painter.drawLine(all.topLeft(), all.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(all.bottomLeft(), all.bottomRight());
    painter.drawLine(all.topRight(), all.bottomRight());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(all.topLeft() + QPoint(1, 1), all.topRight() + QPoint(-1, 1));
    painter.drawLine(all.topLeft() + QPoint(1, 1), all.bottomLeft() + QPoint(1, -1));
    painter.drawImage(QPoint(EdgeWidth, EdgeWidth), FSurface);
}

void TSplashWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    FDragging = true;
    // The cursor's distance from the frame's corner is kept, so each move puts the corner back at
    // that same distance.
    FDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TSplashWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Once the left button is up the drag ends, even if its release was never seen here.
    if (!FDragging || !(event->buttons() & Qt::LeftButton)) {
        FDragging = false;
        return QWidget::mouseMoveEvent(event);
    }
    move(event->globalPosition().toPoint() - FDragOffset);
}

} // namespace scribane
