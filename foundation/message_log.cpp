#include "foundation/message_log.h"

#include "platform/rtl/exception.h"

#include <QDebug>

namespace scribane {

// Until the default logger is wired in, entries go to Qt's message handler
// with the level name in front.
void writeMessageLog(MessageLogLevel level, const QString& text, const Exception* exception)
{
    QString entry = text;
    if (exception)
        entry += QStringLiteral(" [%1] %2").arg(exception->className(), exception->message());
    switch (level) {
    case MessageLogLevel::Error:
        qCritical().noquote() << "Error" << entry;
        break;
    case MessageLogLevel::Warning:
        qWarning().noquote() << "Warning" << entry;
        break;
    case MessageLogLevel::Info:
        qInfo().noquote() << "Info" << entry;
        break;
    case MessageLogLevel::Debug:
        qDebug().noquote() << "Debug" << entry;
        break;
    }
}

} // namespace scribane
