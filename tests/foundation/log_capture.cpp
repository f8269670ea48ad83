#include "tests/foundation/log_capture.h"

#include "foundation/logging/logging.h"

#include <QFile>
#include <QRegularExpression>

namespace scribane::testing {

LogCapture::LogCapture(TLogLevel level)
{
    TLogger::ResetForTesting();
    ResetLoggingLayerForTesting();
    StartLoggingLayer();
    FLogFile = DefaultLogger()->LogFileName();
    FStart = QFile(FLogFile).size();
    if (level != llInfo)
        SetGlobalLogLevel(level);
}

LogCapture::~LogCapture()
{
    TLogger::ResetForTesting();
    ResetLoggingLayerForTesting();
}

QStringList LogCapture::entries() const
{
    QFile file(FLogFile);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(FStart))
        return {};
    static const QRegularExpression entry(QStringLiteral(R"(^(\w+) \[[^\]]*\] :\s+\(ThreadID:\d+\) (.*)$)"));
    QStringList result;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        const auto match = entry.match(line);
        if (match.hasMatch() && !match.captured(2).startsWith(QLatin1String("Changed log level")))
            result << match.captured(1) + QLatin1Char(' ') + match.captured(2);
    }
    return result;
}

} // namespace scribane::testing
