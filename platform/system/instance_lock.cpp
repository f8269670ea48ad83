/*
 * Finds a private runtime folder and takes a lock file in it, per name, to tell whether another
 * copy of the program runs. acquire probes with an exclusive flock, then holds a shared one for
 * the life of the InstanceLock; the destructor closes the descriptor, which releases it.
 */
#include "platform/system/instance_lock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::platform {

namespace {

bool isPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    // lstat keeps a link from passing as a folder; the folder must belong to the effective user
    // and have no group or other bits.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

int flockRetrying(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

QString userRuntimeFolder(const QString& xdgRuntimeDir, const QString& tempFolder)
{
    if (!xdgRuntimeDir.isEmpty() && isPrivateFolder(QFile::encodeName(xdgRuntimeDir)))
        return withSlash(xdgRuntimeDir);
    if (tempFolder.isEmpty())
        return QString();
    // With euid 1000 and temp folder "/tmp", this is "/tmp/scribane-1000/".
    const QString own = withSlash(tempFolder) + QStringLiteral("scribane-%1/").arg(::geteuid());
    const QByteArray ownPath = QFile::encodeName(own);
    // A folder that already exists is taken only if the check below finds it private, since
    // another user may have made it first.
    if (::mkdir(ownPath.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(ownPath) ? own : QString();
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const QString& folder, const QString& name,
                                                    bool* heldByAnother)
{
    if (heldByAnother)
        *heldByAnother = false;
    // A slash would place the lock file outside the folder.
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return nullptr;
    const QString fileName = withSlash(folder) + name + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // A file another user made, or one with wider permissions, is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 077) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Alone if the lock can be had exclusively; then keep it shared, so the
    // next copy finds it taken.
    const bool alone = flockRetrying(fd, LOCK_EX | LOCK_NB) == 0;
    if (heldByAnother)
        *heldByAnother = !alone;
    // This waits only while another copy holds the lock exclusively during its own probe.
    if (flockRetrying(fd, LOCK_SH) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, fileName));
}

InstanceLock::~InstanceLock()
{
    // Closing the descriptor releases the flock.
    if (FFd >= 0)
        ::close(FFd);
}

} // namespace scribane::platform
