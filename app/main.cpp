// The program entry: the application object, the product's main window and
// its message loop. Without a display the program runs on Qt's offscreen
// platform in service mode, so a "/G" job runs unattended on a server and no
// box waits for a click nobody can give.

#include "foundation/logging.h"
#include "foundation/messages.h"
#include "platform/word/word_registration.h"
#include "shell/main_form.h"

#include <QApplication>
#include <QCoreApplication>

#include <clocale>

namespace {

bool noDisplay()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    if (noDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        scribane::SetServiceModeForced(true);
    scribane::StartLoggingLayer();
    scribane::word::registerWordStandIn();
    scribane::SetApplicationTitle(QStringLiteral("Scribane"));

    int code = 0;
    {
        auto form = scribane::createForm<scribane::TForm1>();
        form->show();
        code = QApplication::exec();
        // A job thread still ending (closing Word) is let finish before the
        // window goes.
        while (form->jobsAlive())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    scribane::FinishLogging();
    return code;
}
