#include "platform/system/processes.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace scribane::platform {

namespace {

// The fields of /proc/<pid>/stat after the name, the state first; empty
// when unreadable.
QList<QByteArray> statFields(std::int64_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // "<pid> (<name>) <state> ...": the name may hold blanks and parentheses.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return {};
    return text.mid(close + 2).split(' ');
}

} // namespace

std::uint64_t processStartTime(std::int64_t pid)
{
    if (pid <= 0)
        return 0;
    // The start time is the 22nd field, the 20th after the name.
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 20)
        return 0;
    // A process that has ended (a zombie) no longer counts.
    if (fields.at(0) == "Z" || fields.at(0) == "X")
        return 0;
    return fields.at(19).toULongLong();
}

bool processOwnedByThisUser(std::int64_t pid)
{
    if (pid <= 0)
        return false;
    struct stat status {};
    return ::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &status) == 0 && status.st_uid == ::getuid();
}

} // namespace scribane::platform
