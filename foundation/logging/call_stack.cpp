#include "foundation/logging/call_stack.h"

#include "foundation/files/paths.h"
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
        const boost::stacktrace::stacktrace frames(depth + 1, 1);
        if (frames.empty())
            return unknown;
        const boost::stacktrace::frame frame = frames[0];
        std::string method;
        const std::string file = onStackThread([&frame, &method, includeMethod] {
            if (includeMethod)
                method = frame.name();
            return frame.source_file() + '\n' + std::to_string(frame.source_line());
        });
        const qsizetype cut = QString::fromStdString(file).lastIndexOf(QLatin1Char('\n'));
        const QString text = QString::fromStdString(file);
        if (cut <= 0)
            return unknown;
        QString place = extractFileBaseName(text.left(cut)) + QLatin1Char(':') + text.mid(cut + 1);
        if (includeMethod)
            place += QStringLiteral(" [") + QString::fromStdString(method) + QLatin1Char(']');
        return place;
    } catch (...) {
        return unknown;
    }
}

} // namespace scribane
