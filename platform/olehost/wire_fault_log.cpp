/*
 * Sends wire-fault texts to a log function the program may install, or else to standard error,
 * prefixed with the application's name or "scribane" when it has none.
 */
#include "platform/olehost/wire_fault_log.h"

#include <QCoreApplication>

#include <cstdio>
#include <mutex>

namespace scribane::olehost {

namespace {

std::mutex logLock;
std::function<void(const QString&)> faultLog;

} // namespace

void setWireFaultLog(std::function<void(const QString&)> log)
{
    std::lock_guard lock(logLock);
    faultLog = std::move(log);
}

void logWireFault(const QString& text)
{
    std::function<void(const QString&)> log;
    {
        std::lock_guard lock(logLock);
        // The function is copied under the lock and called after the lock is released, so a log
        // that calls setWireFaultLog does not deadlock.
        log = faultLog;
    }
    if (log) {
        log(text);
        return;
    }
    const QString program = QCoreApplication::applicationName();
    std::fprintf(stderr, "%s: %s\n", qPrintable(program.isEmpty() ? QStringLiteral("scribane") : program), qPrintable(text));
}

} // namespace scribane::olehost
