/*
 * Routes every event of the object through the virtual WndProc, whose base passes it on to
 * QObject; both constructors refuse to run outside the main thread.
 */
#include "foundation/threads/windowed_object.h"

#include "foundation/threads/main_thread.h"
#include "platform/rtl/exception.h"

#include <QEvent>

namespace scribane {

TWindowedObject::TWindowedObject()
{
    requireMainThread("a window");
}

TWindowedObject::TWindowedObject(const QString& notMainThreadError)
{
    if (!isMainThread())
        throw Exception(notMainThreadError);
}

bool TWindowedObject::WndProc(QEvent* message)
{
    return QObject::event(message);
}

bool TWindowedObject::event(QEvent* e)
{
    return WndProc(e);
}

} // namespace scribane
