#include "platform/system/own_temporary_files.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace scribane::platform {

namespace {

constexpr char kMarkName[] = "user.scribane.temporary";
constexpr char kMarkValue[] = "1";

std::atomic<bool> unnamedAllowed{true};

int flockRetrying(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

void setUnnamedFilesAllowed(bool allowed) { unnamedAllowed = allowed; }

bool unnamedFilesAllowed() { return unnamedAllowed; }

int openUnnamedFile(const QString& folder, mode_t mode)
{
    if (!unnamedAllowed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (flockRetrying(fd, LOCK_EX) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool linkUnnamedFile(int fd, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    // Without /proc.
    return ::linkat(fd, "", AT_FDCWD, native.constData(), AT_EMPTY_PATH) == 0;
}

int createMarkedFile(const QString& path, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return -1;
    // A cleaner in another process may have found the file before the lock
    // was taken; it removes only what it holds locked and marked, and the
    // mark comes after the lock, so a file still linked once both are there
    // is ours.
    struct stat status {};
    if (flockRetrying(fd, LOCK_EX) != 0 || ::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(native.constData());
        errno = error;
        return -1;
    }
    if (status.st_nlink == 0) {
        ::close(fd);
        errno = EEXIST; // removed meanwhile: the caller tries another name
        return -1;
    }
    // Where the filesystem keeps no extended attributes the file stays
    // unmarked, and a leftover of it is never taken for ours.
    markFile(fd);
    return fd;
}

bool markFile(int fd) { return ::fsetxattr(fd, kMarkName, kMarkValue, sizeof kMarkValue - 1, 0) == 0; }

bool isMarkedFile(int fd)
{
    char value[sizeof kMarkValue] = {};
    const ssize_t size = ::fgetxattr(fd, kMarkName, value, sizeof value);
    return size == static_cast<ssize_t>(sizeof kMarkValue - 1) && std::memcmp(value, kMarkValue, sizeof kMarkValue - 1) == 0;
}

void unmarkFile(int fd) { ::fremovexattr(fd, kMarkName); }

bool isMarkAttribute(const char* attribute) { return std::strcmp(attribute, kMarkName) == 0; }

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

} // namespace

bool isSaveTemporaryName(const char* name)
{
    // ".~" [name "."] 16 hexadecimal digits ".tmp"
    const std::size_t length = std::strlen(name);
    constexpr std::size_t digits = 16;
    constexpr std::size_t shortest = 2 + digits + 4;
    if (length < shortest || std::strncmp(name, ".~", 2) != 0 || std::strcmp(name + length - 4, ".tmp") != 0)
        return false;
    const char* first = name + length - 4 - digits;
    if (!std::all_of(first, first + digits, isHexDigit))
        return false;
    // Older versions put the document's name and a dot between the two.
    return length == shortest || (length > shortest + 1 && first[-1] == '.');
}

bool isCopyTemporaryName(const char* name)
{
    constexpr std::size_t prefix = sizeof CopyNamePrefix - 1;
    return std::strlen(name) == prefix + 6 && std::strncmp(name, CopyNamePrefix, prefix) == 0 &&
           std::all_of(name + prefix, name + prefix + 6, isLetterOrDigit);
}

namespace {

enum class Leftover { Gone, Held };

// Removes `name` in the folder `folderFd` when it is a stale marked file;
// Held when a live process holds its lock.
Leftover removeIfStale(int folderFd, const char* name)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Leftover::Gone;
    struct stat status {};
    struct stat named {};
    Leftover result = Leftover::Gone;
    // Only a plain file of one link that carries the mark is ours; a file
    // without it is someone else's and is left alone for good.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 || !isMarkedFile(fd)) {
        ::close(fd);
        return result;
    }
    // It goes when no live process holds its lock, and only while it is
    // still the file under the name.
    if (flockRetrying(fd, LOCK_EX | LOCK_NB) != 0) {
        result = Leftover::Held;
    } else if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == status.st_dev &&
               named.st_ino == status.st_ino) {
        ::unlinkat(folderFd, name, 0);
    }
    ::close(fd);
    return result;
}

// Lists `folder` and removes its stale marked files that `matches` accepts;
// the names a live process holds go to `held`, the number of names the
// folder has to `names`. False when the folder cannot be listed.
bool lookThrough(const QString& folder, const std::function<bool(const char* name)>& matches, std::vector<std::string>* held,
                 std::size_t* names)
{
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return false;
    const int folderFd = ::dirfd(listing);
    std::vector<std::string> candidates;
    std::size_t count = 0;
    while (const dirent* item = ::readdir(listing)) {
        ++count;
        if (matches(item->d_name))
            candidates.emplace_back(item->d_name);
    }
    for (const std::string& name : candidates)
        if (removeIfStale(folderFd, name.c_str()) == Leftover::Held)
            held->push_back(name);
    ::closedir(listing);
    if (names)
        *names = count;
    return true;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A folder listed again after a change of another's is listed no more often
// than once every (names / this) calls: what the listing costs per call
// stays that of a folder of this many names.
constexpr std::size_t kNamesPerCall = 256;

// What this process knows of the leftovers of one kind in one folder.
struct KindLook {
    bool looked = false;  // listed once at least
    bool changed = false; // changed by another since the last look
    std::size_t names = 0; // names in the folder at the last look
    std::size_t callsSinceLook = 0;
    std::vector<std::string> held; // files a live process held at the last look
};

struct FolderLook {
    timespec modified{}; // the folder's modification time as this process last left it
    std::map<std::string, KindLook> kinds;
};

std::mutex looksMutex;

QHash<QString, FolderLook>& folderLooks()
{
    static QHash<QString, FolderLook> looks;
    return looks;
}

bool modificationTime(const QByteArray& folder, timespec* modified)
{
    struct stat status {};
    if (::stat(folder.constData(), &status) != 0)
        return false;
    *modified = status.st_mtim;
    return true;
}

} // namespace

bool removeStaleMarkedFiles(const QString& folder, const std::function<bool(const char* name)>& matches)
{
    std::vector<std::string> held;
    lookThrough(folder, matches, &held, nullptr);
    return !held.empty();
}

void removeNewStaleMarkedFiles(const QString& folder, const char* kind, const std::function<bool(const char* name)>& matches)
{
    const std::lock_guard<std::mutex> guard(looksMutex);
    const QByteArray native = QFile::encodeName(folder);
    timespec modified{};
    if (!modificationTime(native, &modified))
        return;
    const bool known = folderLooks().contains(folder);
    FolderLook& look = folderLooks()[folder];
    if (known && !sameTime(look.modified, modified))
        for (auto& [name, other] : look.kinds)
            other.changed = true;
    look.modified = modified;
    KindLook& kindLook = look.kinds[kind];
    ++kindLook.callsSinceLook;
    if (!kindLook.looked || (kindLook.changed && kindLook.callsSinceLook * kNamesPerCall >= kindLook.names)) {
        std::vector<std::string> held;
        std::size_t names = 0;
        if (!lookThrough(folder, matches, &held, &names))
            return;
        kindLook.looked = true;
        kindLook.changed = false;
        kindLook.callsSinceLook = 0;
        kindLook.names = names;
        kindLook.held = std::move(held);
    } else if (!kindLook.held.empty()) {
        // Only the files that were being written are looked at again: their
        // saves may have died since.
        const int folderFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
            return;
        std::vector<std::string> held;
        for (const std::string& name : kindLook.held)
            if (removeIfStale(folderFd, name.c_str()) == Leftover::Held)
                held.push_back(name);
        ::close(folderFd);
        if (held.size() == kindLook.held.size())
            return;
        kindLook.held = std::move(held);
    } else {
        return;
    }
    // What was removed is this process's own change.
    modificationTime(native, &look.modified);
}

bool isOwnTemporaryName(const char* name)
{
    return isSaveTemporaryName(name) || isCopyTemporaryName(name);
}

void removeStaleOwnFiles(const QString& folder)
{
    removeNewStaleMarkedFiles(folder, "own", isOwnTemporaryName);
}

void noteOwnFolderChange(const QString& folder)
{
    const std::lock_guard<std::mutex> guard(looksMutex);
    const auto at = folderLooks().find(folder);
    if (at != folderLooks().end())
        modificationTime(QFile::encodeName(folder), &at->modified);
}

} // namespace scribane::platform
