/*
 * Runs a polling loop on its own thread that finds the Office security notice dialog (window class
 * "NUIDialog") of the Office program for the current application and raises it to the foreground.
 * The title is worked out once from the settings before the loop starts. Window lookup and raising
 * go through the platform helpers, and a failure to raise is only logged. The destructor asks the
 * loop to stop and then joins it.
 */
#include "engine/connection/office_watcher_thread.h"

#include "foundation/logging/logging.h"
#include "persistence/settings_class.h"
#include "platform/system/top_level_window.h"

namespace scribane {

TOfficeWatcherThread::TOfficeWatcherThread(QObject* parent) : TGUISynchronizableThread(parent)
{
}

TOfficeWatcherThread::~TOfficeWatcherThread()
{
    // Terminate only sets the flag; wait() then blocks until Execute has returned.
    Terminate();
    wait();
}

QString TOfficeWatcherThread::officeApplicationName(TQuorvelApplication application)
{
    switch (application) {
    case qvaScribane:
        return QStringLiteral("Word");
    case qvaSibling2:
        return QStringLiteral("PowerPoint");
    case qvaTabrivo:
        return QStringLiteral("Excel");
    default:
        throw ENotImplemented(QStringLiteral("Not implemented: "));
    }
}

QString TOfficeWatcherThread::securityNoticeTitle(const QString& applicationName)
{
    return QStringLiteral("Microsoft Office ") + applicationName + QStringLiteral(" Security Notice");
}

void TOfficeWatcherThread::Execute()
{
    try {
        const QString title = securityNoticeTitle(officeApplicationName(CurrentApplicationID(GetSettingsClass())));
        while (!Terminated()) {
            if (const auto window = platform::findTopLevelWindow(QStringLiteral("NUIDialog"), title)) {
                if (!platform::bringWindowToTop(*window))
                    DefaultLogger()->logError(QStringLiteral("Failed to bring office notification window to top"));
                if (!platform::setForegroundWindow(*window))
                    DefaultLogger()->logError(QStringLiteral("Failed to set foreground office notification window"));
            }
            // Fifty 20 ms naps make up the one-second interval, and Terminated is checked between
            // them, so a stop request waits about 20 ms at most.
            for (int i = 0; i < 50 && !Terminated(); ++i)
                QThread::msleep(20);
        }
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("Error running office watcher thread: "), &e);
    }
}

} // namespace scribane
