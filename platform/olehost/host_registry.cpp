#include "platform/olehost/host_registry.h"

#include "platform/system/key_value_lines.h"
#include "platform/system/processes.h"

#include "platform/olehost/child_hosts.h"
#include "platform/rtl/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/system/whole_file.h"

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// glibc 2.36's header declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace scribane::olehost {

namespace {

const QString entrySuffix = QStringLiteral(".host");

QString entryPath(const QString& folder, std::int64_t pid)
{
    return QDir(folder).filePath(QString::number(pid) + entrySuffix);
}

// An entry file: "pid=", "start=", "socket=" and "progid=" lines.
std::optional<HostEntry> readEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    HostEntry entry;
    bool pidOk = false;
    bool startOk = false;
    platform::forEachKeyValue(file.read(64 * 1024), '=', [&](const QByteArray& key, const QByteArray& value) {
        if (key == "pid")
            entry.pid = value.toLongLong(&pidOk);
        else if (key == "start")
            entry.startTime = value.toULongLong(&startOk);
        else if (key == "socket")
            entry.socketPath = QString::fromUtf8(value);
        else if (key == "progid")
            entry.progId = QString::fromUtf8(value);
    });
    if (!pidOk || !startOk || entry.pid <= 0 || entry.socketPath.isEmpty())
        return std::nullopt;
    return entry;
}

bool ownedByThisUser(const QString& path, bool socket)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return status.st_uid == ::getuid() && (socket ? S_ISSOCK(status.st_mode) : S_ISREG(status.st_mode));
}

// Whether the process of an entry is the one that wrote it: still there,
// started at the time written, and this user's.
bool entryProcessLives(const HostEntry& entry)
{
    return entry.startTime != 0 && platform::processStartTime(entry.pid) == entry.startTime && platform::processOwnedByThisUser(entry.pid);
}

// Drops an entry and, when it lies in the host folder, its socket.
void removeEntry(const QString& entryFile, const HostEntry& entry)
{
    if (QFileInfo(entry.socketPath).absolutePath() == QFileInfo(entryFile).absolutePath() && ownedByThisUser(entry.socketPath, true))
        QFile::remove(entry.socketPath);
    QFile::remove(entryFile);
}

} // namespace

void registerThisHost(const QString& socketPath, const QString& progId)
{
    const std::int64_t pid = ::getpid();
    const QByteArray text = "pid=" + QByteArray::number(pid) + "\nstart=" + QByteArray::number(platform::processStartTime(pid)) +
                            "\nsocket=" + socketPath.toUtf8() + "\nprogid=" + progId.toUtf8() + '\n';
    const QString reason = platform::writeWholeFile(entryPath(hostFolder(), pid), text, platform::NewFileMode::OwnerOnly);
    if (!reason.isEmpty())
        throw EOSError(QStringLiteral("Cannot register the Word host: %1").arg(reason));
}

void removeThisHost()
{
    QFile::remove(entryPath(hostFolder(), ::getpid()));
}

std::vector<HostEntry> userHosts()
{
    const QString folder = hostFolder();
    std::vector<HostEntry> live;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*") + entrySuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        if (!ownedByThisUser(path, false))
            continue; // not ours to read or to drop
        const std::optional<HostEntry> entry = readEntry(path);
        const bool wellNamed = entry && name == QString::number(entry->pid) + entrySuffix;
        const bool processLives = wellNamed && entryProcessLives(*entry);
        if (processLives && ownedByThisUser(entry->socketPath, true)) {
            live.push_back(*entry);
            continue;
        }
        // Stale: the process that wrote it is gone (its socket goes too), or
        // its socket is.
        if (wellNamed && !processLives)
            removeEntry(path, *entry);
        else
            QFile::remove(path);
    }
    return live;
}

int endAllHosts()
{
    int ended = 0;
    for (const HostEntry& entry : userHosts()) {
        // The pidfd names one process for good; it is the entry's only if,
        // once opened, the process there still has the entry's start time and
        // owner.
        const int pidfd = ::pidfd_open(static_cast<pid_t>(entry.pid), 0);
        if (pidfd < 0)
            continue;
        if (entryProcessLives(entry) && ::pidfd_send_signal(pidfd, SIGKILL, nullptr, 0) == 0) {
            ++ended;
            removeEntry(entryPath(hostFolder(), entry.pid), entry);
        }
        ::close(pidfd);
    }
    for (const std::int64_t pid : runningChildHosts())
        if (endChildHost(pid, true))
            ++ended;
    return ended;
}

} // namespace scribane::olehost
