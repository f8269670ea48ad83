/*
 * Turns the current call stack into text for logs, either in full or as the single "file:line"
 * place of one caller.
 */
#include "foundation/call_stack.h"

#include "foundation/paths.h"

#include <boost/stacktrace.hpp>

#include <sstream>

namespace scribane {

QString currentCallStack(std::size_t skip)
{
    // Skip this function's own frame as well.
    const boost::stacktrace::stacktrace frames(skip + 1, static_cast<std::size_t>(-1));
    std::ostringstream out;
    out << frames;
    // Trimming drops the trailing newline of the last frame.
    return QString::fromStdString(out.str()).trimmed();
}

QString callingPlace(std::size_t depth, bool includeMethod)
{
    const QString unknown = QStringLiteral("unkown:? ");
    try {
        // Exactly one frame is taken. With depth 0 that is the direct caller of `callingPlace`.
        const boost::stacktrace::stacktrace frames(depth + 1, 1);
        if (frames.empty())
            return unknown;
        const boost::stacktrace::frame& frame = frames[0];
        const std::string file = frame.source_file();
        // A frame without source information, as in a build without debug symbols, gives the
        // unknown marker.
        if (file.empty())
            return unknown;
        QString place = extractFileBaseName(QString::fromStdString(file)) + QLatin1Char(':')
            + QString::number(frame.source_line());
        if (includeMethod)
            place += QStringLiteral(" [") + QString::fromStdString(frame.name()) + QLatin1Char(']');
        return place;
    } catch (...) {
        return unknown;
    }
}

} // namespace scribane
