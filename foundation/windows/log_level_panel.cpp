/*
 * Places one label per log level under the matching tick of the panel's tbLogLevel slider.
 * SetupLogLevelPanel creates the labels, named from the panel and the level so they can be found
 * again. It also creates a TResizeHelper, whose OnResize moves the labels each time the panel is
 * resized.
 */
#include "foundation/windows/log_level_panel.h"

#include "foundation/logging/logger.h"

#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QWidget>

#include <cmath>

namespace scribane {

namespace {

QString labelName(const QWidget* panel, TLogLevel level)
{
    return QStringLiteral("lbl") + panel->objectName() + QLatin1Char('_') + LogLevelToStr(level);
}

} // namespace

int LogLevelLabelStep(int width, int ticks)
{
    if (ticks <= 0)
        return 0;
    // Spreads the bar's width, less 25 px, over the tick intervals; for example, width 481 with 6
    // intervals gives 456 / 6 = 76 px.
    return static_cast<int>(std::nearbyint(static_cast<double>(width - 25) / ticks)); // rounding mode: to even
}

TResizeHelper::TResizeHelper(QWidget* panel) : QObject(panel)
{
    panel->installEventFilter(this);
}

bool TResizeHelper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        OnResize(watched);
    return QObject::eventFilter(watched, event);
}

void TResizeHelper::OnResize(QObject* sender)
{
    auto* panel = qobject_cast<QWidget*>(sender);
    if (!panel)
        return;
    auto* trackBar = panel->findChild<QSlider*>(QStringLiteral("tbLogLevel"));
    if (!trackBar)
        return;
    const int step = LogLevelLabelStep(trackBar->width(), trackBar->maximum() - trackBar->minimum());
    for (int i = 0; i < LogLevelCount; ++i) {
        auto* label = panel->findChild<QLabel*>(labelName(panel, static_cast<TLogLevel>(i)));
        if (label)
            label->move(trackBar->x() + 13 + i * step - label->width() / 2, label->y());
    }
}

void SetupLogLevelPanel(QWidget* panel)
{
    auto* trackBar = panel->findChild<QSlider*>(QStringLiteral("tbLogLevel"));
    auto* notification = panel->findChild<QLabel*>(QStringLiteral("stLogLevelNotification"));
    if (!trackBar || !notification)
        return;
    trackBar->setRange(0, LogLevelCount - 1);
    auto* helper = new TResizeHelper(panel);
    for (int i = 0; i < LogLevelCount; ++i) {
        const auto level = static_cast<TLogLevel>(i);
        auto* label = new QLabel(LogLevelToStr(level), panel);
        label->setObjectName(labelName(panel, level));
        label->adjustSize();
        label->move(label->x(), notification->y());
        label->show();
    }
    // Called once directly, because the panel may never be resized after the labels exist.
    helper->OnResize(panel);
}

} // namespace scribane
