#include "platform/system/processes.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace scribane::platform {

namespace {

bool isOtherProcess(std::int64_t pid)
{
    return pid > 0 && pid != static_cast<std::int64_t>(::getpid()) && pid == static_cast<std::int64_t>(static_cast<pid_t>(pid));
}

// The state letter of /proc/<pid>/stat ("R", "S", "Z", ...); 0 when unreadable.
char processState(std::int64_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // "<pid> (<name>) <state> ...": the name may hold blanks and parentheses.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return 0;
    return text.at(close + 2);
}

} // namespace

bool processIsRunning(std::int64_t pid)
{
    if (!isOtherProcess(pid))
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    const char state = processState(pid);
    return state != 'Z' && state != 'X';
}

bool endProcess(std::int64_t pid, bool force)
{
    if (!isOtherProcess(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), force ? SIGKILL : SIGTERM) == 0;
}

} // namespace scribane::platform
