#pragma once
// A display of its own for a program run as from a desktop's terminal: an
// Xvfb server on a display number it picks itself, ended with the object.
// Without Xvfb there is none (name() is empty).

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace scribane::testing {

class TVirtualDisplay {
public:
    TVirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // "-displayfd 1": the server writes the number it took to its stdout
        // once it accepts clients.
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
        if (!server.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.endsWith('\n') && server.waitForReadyRead(20000))
            number += server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }

    ~TVirtualDisplay()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // The value for DISPLAY (":93"); empty when no server runs.
    QString name() const { return display; }

private:
    QProcess server;
    QString display;
};

} // namespace scribane::testing
