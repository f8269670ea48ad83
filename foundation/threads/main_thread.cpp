/*
 * Tells whether the calling thread owns the application object, and enforces that for code that
 * must run there.
 */
#include "foundation/threads/main_thread.h"

#include "platform/rtl/exception.h"

#include <QCoreApplication>
#include <QThread>

namespace scribane {

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Before the application object exists, no thread counts as main.
    return application && QThread::currentThread() == application->thread();
}

void requireMainThread(const char* what)
{
    if (!isMainThread())
        throw Exception(QStringLiteral("PROGRAMMING ERROR: %1 can only be created in the main thread.")
                            .arg(QLatin1String(what)));
}

} // namespace scribane
