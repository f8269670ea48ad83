#include "tests/foundation/log_capture.h"

namespace scribane::testing {

namespace {
QMutex captureLock;
QStringList* captured = nullptr;
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker guard(&captureLock);
    captured = new QStringList;
    FPrevious = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(FPrevious);
    QMutexLocker guard(&captureLock);
    delete captured;
    captured = nullptr;
}

QStringList LogCapture::entries() const
{
    QMutexLocker guard(&captureLock);
    return captured ? *captured : QStringList();
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker guard(&captureLock);
    if (captured)
        captured->append(message);
}

} // namespace scribane::testing
