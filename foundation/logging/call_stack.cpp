/*
 * Turns boost::stacktrace walks into log text: the current stack as trimmed lines, the file base
 * name and line of one frame for a log entry's calling place, and an exception's stack at the
 * detail its log threshold allows.
 */
#include "foundation/logging/call_stack.h"

#include "foundation/files/paths.h"
#include "foundation/logging/logger.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stack_text.h"

#include <boost/stacktrace.hpp>


namespace scribane {

QString currentCallStack(std::size_t skip)
{
    // Skip this function's own frame as well.
    const boost::stacktrace::stacktrace frames(skip + 1, static_cast<std::size_t>(-1));
    return QString::fromStdString(stackText(frames)).trimmed();
}

QString callingPlace(std::size_t depth, bool includeMethod)
{
    const QString unknown = QStringLiteral("unkown:? ");
    try {
        // Skipping depth + 1 frames drops callingPlace itself, so depth 0 names its caller.
        const boost::stacktrace::stacktrace frames(depth + 1, 1);
        if (frames.empty())
            return unknown;
        const FramePlace frame = framePlace(frames[0]);
        if (frame.file.empty() || frame.line <= 0)
            return unknown;
        QString place = extractFileBaseName(QString::fromStdString(frame.file)) + QLatin1Char(':') + QString::number(frame.line);
        if (includeMethod)
            place += QStringLiteral(" [") + QString::fromStdString(frame.function) + QLatin1Char(']');
        return place;
    } catch (...) {
        // Any failure while resolving the frame also yields the fallback text, so this never
        // throws into a log call.
        return unknown;
    }
}

QString LoggedStackTrace(const Exception& e, int threshold)
{
    return threshold >= llDebug ? e.stackTrace() : e.stackAddresses();
}

} // namespace scribane
