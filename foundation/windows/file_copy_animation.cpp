/*
 * Draws two folders and, while the timer runs, a sheet travelling in an arc between them. Each 60
 * ms tick advances FFrame through FrameCount frames, wrapping to 0, and paintEvent maps the frame
 * to the sheet's position.
 */
#include "foundation/windows/file_copy_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cmath>

namespace scribane {

namespace {

void drawFolder(QPainter& painter, const QRectF& box)
{
    QPainterPath tab;
    // The tab sits 5 px above the box and spans 40 % of its width. It is drawn first so that the
    // body covers its lower part.
    tab.addRoundedRect(QRectF(box.left(), box.top() - 5, box.width() * 0.4, 8), 2, 2);
    painter.setPen(QPen(QColor(0xB0, 0x80, 0x20), 1));
    painter.setBrush(QColor(0xF0, 0xC0, 0x50));
    painter.drawPath(tab);
    painter.setBrush(QColor(0xF8, 0xD0, 0x68));
    painter.drawRoundedRect(box, 2, 2);
}

void drawSheet(QPainter& painter, const QPointF& centre)
{
    const QRectF sheet(centre.x() - 8, centre.y() - 10, 16, 20);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(QColor(0x50, 0x70, 0xC0), 1));
    for (int line = 0; line < 4; ++line) {
        const qreal y = sheet.top() + 5 + line * 4;
        painter.drawLine(QPointF(sheet.left() + 3, y), QPointF(sheet.right() - 3, y));
    }
}

} // namespace

TFileCopyAnimation::TFileCopyAnimation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Animation"));
    setFixedHeight(60);
    setMinimumWidth(200);
}

void TFileCopyAnimation::Start()
{
    FFrame = 0;
    FTimer.start(60, this);
    update();
}

void TFileCopyAnimation::Stop()
{
    FTimer.stop();
    FFrame = FrameCount - 1;
    update();
}

void TFileCopyAnimation::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != FTimer.timerId())
        return QWidget::timerEvent(event);
    // After the last frame, 33, it wraps to 0, so the flight repeats.
    FFrame = (FFrame + 1) % FrameCount;
    update();
}

void TFileCopyAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = width() / 2.0;
    const QRectF from(middle - 110, 28, 44, 28);
    const QRectF to(middle + 66, 28, 44, 28);
    drawFolder(painter, from);
    drawFolder(painter, to);
    if (!Active())
        return;
    // The sheet rises out of the left folder and drops into the right one.
    const qreal t = FFrame / qreal(FrameCount - 1);
    const qreal x = from.center().x() + (to.center().x() - from.center().x()) * t;
    const qreal y = from.top() + 4 - 26 * std::sin(t * M_PI);
    drawSheet(painter, QPointF(x, y));
}

} // namespace scribane
