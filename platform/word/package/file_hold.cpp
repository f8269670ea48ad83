/*
 * Identifies, holds, locks and compares the file behind an open document, and makes, names,
 * unmarks and cleans up the temporary files a save writes beside it. FileHold keeps a read-only
 * descriptor of its own, opened through openAgain, so its flock sits on an open file description
 * apart from the caller's. attach records a FileIdentity from identifyFile, and isUnchanged,
 * stateAt and isAsAttached later compare fresh fstat or stat results, and the file's last bytes,
 * against that record. adopt instead takes over a save's written descriptor. copyFileAttributes
 * moves owner, extended attributes and mode from the replaced file onto the new one, in that
 * order.
 */
#include "platform/word/package/file_hold.h"

#include "platform/system/made_file_record.h"
#include "platform/system/own_temporary_files.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace scribane::word {

namespace {

// How much of a file's end the identity covers: the end-of-central-directory
// record and, for all but huge packages, the whole central directory.
constexpr off_t kTailBytes = 64 * 1024;

// 64 random bits printed as exactly 16 zero-padded hexadecimal digits, so every name has the same
// 22-character shape: a value of 0x1f gives ".~000000000000001f.tmp".
QString randomTemporaryName()
{
    return QStringLiteral(".~") + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')) +
           QStringLiteral(".tmp");
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Seconds and nanoseconds must both match, so two writes within the same second still differ
// wherever the filesystem keeps nanoseconds.
bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Only a signal interruption leads to a retry. With LOCK_NB, any other failure goes back to the
// caller with errno intact, including EWOULDBLOCK for a lock held through another description.
int flockRetrying(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// The names in an extended-attribute list as the system returns it.
std::vector<std::string> splitNames(const std::vector<char>& list)
{
    std::vector<std::string> names;
    // The list is a run of NUL-terminated names. Each step reads up to the next NUL and moves past
    // the name and its terminator. An empty name, from two NULs in a row, is skipped.
    for (size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

// Reads a list or value that may grow between the size query and the read.
template <typename Read>
bool readGrowing(Read read, std::vector<char>* out)
{
    // First a size query with a null buffer and length 0, then the read. If the value grew in
    // between, the read fails with ERANGE and both steps repeat, eight times at most, after which
    // ERANGE is reported. A size of 0 gives an empty vector without a second call.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return false;
        out->resize(static_cast<size_t>(size));
        if (size == 0)
            return true;
        const ssize_t got = read(out->data(), out->size());
        if (got >= 0) {
            // The value may have shrunk since the query, so the vector is cut to the count
            // actually read.
            out->resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    errno = ERANGE;
    return false;
}

} // namespace

// Both timestamps must match to the nanosecond. tail is 0 in any identity taken quick, so such
// identities only compare equal on it when the other side's tail is 0 as well; isUnchanged
// arranges that.
bool FileIdentity::operator==(const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && size == other.size && sameTime(modified, other.modified) &&
           sameTime(changed, other.changed) && tail == other.tail;
}

bool identifyFile(int fd, FileIdentity* identity, struct stat* status, bool quick)
{
    struct stat own {};
    if (::fstat(fd, &own) != 0)
        return false;
    identity->device = own.st_dev;
    identity->inode = own.st_ino;
    identity->size = own.st_size;
    identity->modified = own.st_mtim;
    identity->changed = own.st_ctim;
    identity->links = own.st_nlink;
    // tail stays 0 for a quick call, for a file that is not regular, and for an empty file.
    identity->tail = 0;
    if (!quick && S_ISREG(own.st_mode) && own.st_size > 0) {
        // Only the last min(size, 64 KiB) bytes are hashed. A 10 KiB file is read whole from
        // offset 0; a 1 MiB file is read from offset 1 MiB − 64 KiB.
        const off_t length = std::min(own.st_size, kTailBytes);
        std::vector<char> bytes(static_cast<size_t>(length));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, own.st_size - length + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            // A file cut short since the fstat ends the loop, and the hash then covers only the
            // bytes that were read.
            if (n == 0)
                break;
            done += static_cast<size_t>(n);
        }
        // The byte count also serves as the seed, so equal bytes read to different lengths hash
        // differently.
        identity->tail = qHashBits(bytes.data(), done, static_cast<size_t>(done));
    }
    if (status)
        *status = own;
    return true;
}

FileHold::~FileHold() { release(); }

// Closing the held descriptor gives up its flock along with it. FLocked is reset so that lock()
// takes the lock again after the next attach or adopt.
void FileHold::release()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    FLocked = false;
}

// Opening through /proc/self/fd makes a new open file description of the very file fd refers to,
// even after that file was renamed or unlinked; opening the path again would find whatever file
// now has the name.
int openAgain(int fd, const QString& path)
{
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return -1;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // O_NOATIME keeps reads from moving the access time. The system refuses it with EPERM to a
    // process that neither owns the file nor has the privilege, hence the second try without it.
    int copy = ::open(self.constData(), flags | O_NOATIME);
    if (copy < 0 && errno == EPERM)
        copy = ::open(self.constData(), flags);
    // ENOENT here means /proc gave no entry. The path is then opened instead, and the device and
    // inode check below turns away a different file now found under that name.
    if (copy < 0 && errno == ENOENT)
        copy = ::open(QFile::encodeName(path).constData(), flags);
    if (copy < 0)
        return -1;
    struct stat again {};
    // ESTALE reports a copy that is not the file fd was open on.
    if (::fstat(copy, &again) != 0 || again.st_dev != opened.st_dev || again.st_ino != opened.st_ino) {
        ::close(copy);
        errno = ESTALE;
        return -1;
    }
    return copy;
}

int FileHold::openCopy(const QString& path) const
{
    if (FFd < 0) {
        errno = EBADF;
        return -1;
    }
    return word::openAgain(FFd, path);
}

// The caller's fd is neither kept nor closed; the hold works through its own copy. The previous
// file is let go only after the new one was opened and identified, so a failure leaves the old
// hold as it was.
bool FileHold::attach(int fd, const QString& path)
{
    const int copy = openAgain(fd, path);
    if (copy < 0)
        return false;
    FileIdentity identity;
    struct stat status {};
    if (!identifyFile(copy, &identity, &status)) {
        // errno is saved around close so that the caller sees the cause of the identification
        // failure.
        const int error = errno;
        ::close(copy);
        errno = error;
        return false;
    }
    release();
    FFd = copy;
    FIdentity = identity;
    FMode = status.st_mode;
    return true;
}

// Unlike attach, fd itself is owned from here on. It is taken even when it cannot be identified:
// the hold then keeps an empty identity and mode 0, and false is returned.
bool FileHold::adopt(int fd)
{
    FileIdentity identity;
    struct stat status {};
    const bool known = identifyFile(fd, &identity, &status);
    release();
    FFd = fd;
    // Set without calling flock, on the caller's word that fd carries the lock.
    FLocked = true;
    FIdentity = identity;
    FMode = known ? status.st_mode : 0;
    return known;
}

bool FileHold::lock()
{
    if (FFd < 0)
        return false;
    // A lock held through any other description makes this fail at once instead of waiting. Once
    // the lock is held, further calls return true without a system call.
    if (!FLocked && flockRetrying(FFd, LOCK_EX | LOCK_NB) == 0)
        FLocked = true;
    return FLocked;
}

void FileHold::unlock()
{
    if (FFd >= 0 && FLocked)
        flockRetrying(FFd, LOCK_UN);
    FLocked = false;
}

bool FileHold::isUnchanged(bool quick) const
{
    // With no held file there is nothing to have changed.
    if (FFd < 0)
        return true;
    FileIdentity now;
    // A failed fstat or read counts as a change.
    if (!identifyFile(FFd, &now, nullptr, quick))
        return false;
    // A quick identity has tail 0; the recorded tail is copied into it so the comparison rests on
    // the fstat fields alone.
    if (quick)
        now.tail = FIdentity.tail;
    // Renamed over or removed, the opened file still reads as it was; only its
    // change time moved with its link count.
    if (now.links != FIdentity.links)
        now.changed = FIdentity.changed;
    return now == FIdentity;
}

bool FileHold::isAsAttached(const struct stat& status) const
{
    // Only fields a plain stat of a path gives are compared; the change time and the tail are left
    // out, so the status need not come from the held descriptor.
    return FFd >= 0 && status.st_dev == FIdentity.device && status.st_ino == FIdentity.inode && status.st_size == FIdentity.size &&
           sameTime(status.st_mtim, FIdentity.modified);
}

FileHold::PathState FileHold::stateAt(const QString& path) const
{
    struct stat status {};
    // stat follows symbolic links. ENOENT or ENOTDIR mean nothing is at the path; any other
    // failure is treated as Changed.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathState::Missing : PathState::Changed;
    if (status.st_dev != FIdentity.device || status.st_ino != FIdentity.inode)
        return PathState::Changed;
    // The same inode at the path is not enough: isUnchanged also compares size, times and the
    // hashed tail.
    return isUnchanged() ? PathState::Same : PathState::Changed;
}

int createUnnamedFile(const QString& folder, mode_t mode)
{
    return platform::openUnnamedFile(folder, mode);
}

bool nameUnnamedFile(int fd, const QString& folder, QString* path, platform::MadeFileRecord* record)
{
    // Named, it is a file a save that dies leaves behind: the mark lets the
    // next look through the folder know it for ours.
    platform::markFile(fd);
    // Up to 16 random names are tried, and only EEXIST leads to another try. Each candidate
    // reaches the record before the link, so a process killed right after linking leaves a name
    // the record already holds.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + randomTemporaryName();
        if (record)
            record->noteName(candidate);
        if (platform::linkUnnamedFile(fd, candidate)) {
            *path = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

int createTemporaryFile(const QString& target, mode_t mode, QString* path, platform::MadeFileRecord* record)
{
    const QFileInfo info(target);
    // As with nameUnnamedFile, each candidate is recorded before the exclusive create, and only
    // EEXIST moves on to a new name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // A name of its own length, not the document's: a document whose
        // name is as long as a name may be can still be saved.
        const QString candidate = info.absolutePath() + QLatin1Char('/') + randomTemporaryName();
        if (record)
            record->noteName(candidate);
        const int fd = platform::createMarkedFile(candidate, mode);
        if (fd >= 0) {
            // noteMade is called only once the file exists, since it needs the descriptor.
            if (record)
                record->noteMade(fd);
            *path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

void unmarkTemporaryFile(int fd)
{
    platform::unmarkFile(fd);
}

bool isTemporaryFileName(const QString& name)
{
    return platform::isSaveTemporaryName(QFile::encodeName(name).constData());
}

void removeStaleTemporaryFiles(const QString& folder)
{
    platform::removeStaleOwnFiles(folder);
}

void noteSaveInFolder(const QString& folder) { platform::noteOwnFolderChange(folder); }

bool isHeldForEditing(const QString& path)
{
    // A fresh description of the file is opened: a lock this process holds through FileHold shows
    // here just as one from another process does.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool held = false;
    // The probe takes the exclusive lock and drops it again at once. Only EWOULDBLOCK counts as
    // held. A path that cannot be opened, a file that is not regular, or any other flock failure
    // counts as not held.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (flockRetrying(fd, LOCK_EX | LOCK_NB) == 0)
            flockRetrying(fd, LOCK_UN);
        else
            held = errno == EWOULDBLOCK;
    }
    ::close(fd);
    return held;
}

QString copyFileAttributes(const QString& from, const struct stat& status, int to)
{
    const QByteArray source = QFile::encodeName(from);
    struct stat own {};
    if (::fstat(to, &own) != 0)
        return systemReason(errno);
    // The owner first: a change of owner clears set-id bits and capabilities.
    if ((own.st_uid != status.st_uid || own.st_gid != status.st_gid) && ::fchown(to, status.st_uid, status.st_gid) != 0)
        return QStringLiteral("its owner and group (%1:%2) cannot be kept (%3)").arg(status.st_uid).arg(status.st_gid).arg(systemReason(errno));

    std::vector<char> list;
    // A filesystem without extended attributes answers ENOTSUP, which is read as an empty list
    // rather than as an error.
    if (!readGrowing([&](char* data, size_t size) { return ::listxattr(source.constData(), data, size); }, &list)) {
        if (errno != ENOTSUP)
            return QStringLiteral("its extended attributes cannot be read (%1)").arg(systemReason(errno));
        list.clear();
    }
    const std::vector<std::string> names = splitNames(list);
    for (const std::string& name : names) {
        std::vector<char> value;
        if (!readGrowing([&](char* data, size_t size) { return ::getxattr(source.constData(), name.c_str(), data, size); }, &value)) {
            // ENODATA means the attribute went away between the listing and the read, so it is
            // skipped.
            if (errno == ENODATA)
                continue;
            return QStringLiteral("its extended attribute \"%1\" cannot be read (%2)").arg(QString::fromUtf8(name.c_str()), systemReason(errno));
        }
        // Flags 0 let fsetxattr both create an attribute and replace one the new file already has.
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0)
            continue;
        const int error = errno;
        // The system may refuse a value it has given the new file already (a
        // security label, for one): that value is kept all the same.
        std::vector<char> given;
        if (readGrowing([&](char* data, size_t size) { return ::fgetxattr(to, name.c_str(), data, size); }, &given) && given == value)
            continue;
        return QStringLiteral("its extended attribute \"%1\" cannot be kept (%2)").arg(QString::fromUtf8(name.c_str()), systemReason(error));
    }
    // What the new file got that the old one lacked (an access list inherited
    // from the folder's default) goes, where the system lets it.
    std::vector<char> ownList;
    // A failed listing of the new file is not an error, and failed removals are ignored. Mark
    // attributes are never removed, so the mark added at creation stays until unmarkTemporaryFile.
    if (readGrowing([&](char* data, size_t size) { return ::flistxattr(to, data, size); }, &ownList))
        for (const std::string& name : splitNames(ownList))
            if (!platform::isMarkAttribute(name.c_str()) && std::find(names.begin(), names.end(), name) == names.end())
                ::fremovexattr(to, name.c_str());

    // The permission bits last: they also set an access list's mask.
    if (::fchmod(to, status.st_mode & 07777) != 0)
        return QStringLiteral("its permissions (%1) cannot be kept (%2)").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(systemReason(errno));
    return QString();
}

} // namespace scribane::word
