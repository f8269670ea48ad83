#include "foundation/windows/unpainted_windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace scribane {

TUnpaintedWindows::TUnpaintedWindows(QCoreApplication& application)
{
    application.installEventFilter(this);
}

// A window's show event comes before the window system is asked to show
// (and expose) it, and a widget made inside a window without updates has
// none either.
bool TUnpaintedWindows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->updatesEnabled())
            widget->setUpdatesEnabled(false);
    }
    return false;
}

} // namespace scribane
