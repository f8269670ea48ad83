/*
 * Lists one folder on a POSIX system. It keeps the entries whose names match a mask, describes
 * each with fstatat relative to the open directory, and sorts them. Errors carry Windows-style
 * codes. A missing path gives path-not-found, other opendir failures are mapped from errno, and a
 * folder with no matching entry gives file-not-found.
 */
#include "engine/folder_listing.h"

#include "foundation/files/file_mask.h"
#include "platform/system/last_error.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace scribane {

namespace {

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

TFolderListing failed(std::uint32_t code, int error)
{
    TFolderListing listing;
    listing.error = code;
    listing.errorText = systemMessage(error);
    return listing;
}

QDateTime modificationTime(const struct stat& info)
{
    // Whole seconds become milliseconds, and the nanosecond part is truncated: 5 s and 999999999
    // ns give 5999 ms.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(info.st_mtim.tv_sec) * 1000
                                          + info.st_mtim.tv_nsec / 1000000);
}

TFolderEntry describe(int folderHandle, const QString& name)
{
    TFolderEntry entry;
    entry.name = name;
    const QByteArray encoded = QFile::encodeName(name);
    struct stat own {};
    // AT_SYMLINK_NOFOLLOW examines the entry itself, so a link can be told apart from its target.
    // When this call fails, the entry keeps only its name and default fields.
    if (::fstatat(folderHandle, encoded.constData(), &own, AT_SYMLINK_NOFOLLOW) != 0)
        return entry;
    struct stat target = own;
    const bool link = S_ISLNK(own.st_mode);
    // A link is then followed, and its target supplies the kind, the write bit and the time that
    // are reported.
    if (link && ::fstatat(folderHandle, encoded.constData(), &target, 0) != 0)
        return entry; // broken link
    if (S_ISDIR(target.st_mode))
        entry.kind = link ? TFolderEntry::Kind::LinkToFolder : TFolderEntry::Kind::Folder;
    else if (S_ISREG(target.st_mode))
        entry.kind = TFolderEntry::Kind::File;
    // Entries that are neither folders nor regular files keep the default kind but still get
    // read-only and time filled in.
    entry.readOnly = (target.st_mode & S_IWUSR) == 0;
    entry.lastModified = modificationTime(target);
    return entry;
}

bool listedBefore(const TFolderEntry& a, const TFolderEntry& b)
{
    // Case-insensitive order comes first. Exact order breaks ties so "A" and "a" always sort the
    // same way: "A" comes first, because uppercase code units are lower.
    const int folded = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a.name < b.name;
}

} // namespace

TFolderListing ListFolder(const QString& folder, const QString& mask)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return failed(platform::ERROR_PATH_NOT_FOUND, error);
        return failed(platform::windowsErrorFromErrno(error), error);
    }
    TFolderListing listing;
    const int handle = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        const QString name = QFile::decodeName(item->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!MatchesFileMask(name, mask))
            continue;
        listing.entries.push_back(describe(handle, name));
    }
    ::closedir(dir);
    // An empty result is reported as an error with ENOENT's text. This includes a folder whose
    // only entries failed the mask.
    if (listing.entries.empty())
        return failed(platform::ERROR_FILE_NOT_FOUND, ENOENT);
    std::sort(listing.entries.begin(), listing.entries.end(), listedBefore);
    return listing;
}

} // namespace scribane
