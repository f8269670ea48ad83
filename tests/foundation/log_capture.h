#pragma once
// Collects the entries that the message functions write to the log.

#include <QMutex>
#include <QStringList>

namespace scribane::testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Entries as "<Level> <text>".
    QStringList entries() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler FPrevious;
};

} // namespace scribane::testing
