#include "platform/system/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

// The last part of a path written with "/" or "\\".
QString fileNameOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

bool runsProgramNamed(const QString& processFolder, const QString& name)
{
    if (fileNameOf(QFileInfo(processFolder + QStringLiteral("/exe")).symLinkTarget()).compare(name, Qt::CaseInsensitive) == 0)
        return true;
    QFile commandLine(processFolder + QStringLiteral("/cmdline"));
    if (!commandLine.open(QIODevice::ReadOnly))
        return false;
    const QByteArray arguments = commandLine.read(4096);
    const qsizetype end = arguments.indexOf('\0');
    const QString first = QString::fromLocal8Bit(end < 0 ? arguments : arguments.left(end));
    return fileNameOf(first).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<std::int64_t> processesOfThisUserNamed(const QString& name)
{
    std::vector<std::int64_t> found;
    if (name.isEmpty())
        return found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const std::int64_t pid = entry.toLongLong(&isNumber);
        if (!isNumber || !isOtherProcess(pid))
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        if (QFileInfo(folder).ownerId() != ::getuid())
            continue;
        if (runsProgramNamed(folder, name))
            found.push_back(pid);
    }
    return found;
}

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
