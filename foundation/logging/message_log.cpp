/*
 * Writes one default-log entry per message, mapping MessageLogLevel to TLogLevel through a table
 * whose order must match the enum's: Error, Warning, Info, Debug.
 */
#include "foundation/logging/message_log.h"

#include "foundation/logging/logging.h"
#include "platform/rtl/exception.h"

namespace scribane {

void writeMessageLog(MessageLogLevel level, const QString& text, const Exception* exception)
{
    static constexpr TLogLevel levels[] = {llError, llWarn, llInfo, llDebug};
    DefaultLogger()->log(text, levels[static_cast<int>(level)], exception);
}

} // namespace scribane
