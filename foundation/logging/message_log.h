#pragma once
// Where the message functions write what they do not show: in service mode
// every box becomes a log entry. One function, so all of them log alike.

#include <QString>

namespace scribane {

class Exception;

enum class MessageLogLevel { Error, Warning, Info, Debug };

// One entry of the default log at `level`, with the exception's class and
// message when one is given.
void writeMessageLog(MessageLogLevel level, const QString& text, const Exception* exception = nullptr);

} // namespace scribane
