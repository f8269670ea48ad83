#include "platform/system/file_calls.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace scribane::platform {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray newNameBeside(const QString& target)
{
    const QFileInfo info(target);
    return QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".new";
}

int openRetrying(const char* path, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace scribane::platform
