/*
 * Lists a local folder for the scan with the POSIX directory calls. Each name the mask accepts is
 * described by `fstatat` against the open folder's handle using its raw bytes, so names that are
 * not valid UTF-8 are still examined. Failures become Windows error codes with the system message,
 * and the kept entries are sorted before returning. EscapedFileName turns a name's bytes into row
 * text.
 */
#include "engine/scan/folder_listing.h"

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
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(info.st_mtim.tv_sec) * 1000
                                          + info.st_mtim.tv_nsec / 1000000);
}

TFolderEntry describe(int folderHandle, const QByteArray& encoded, const QString& name)
{
    TFolderEntry entry;
    entry.name = name;
    // The decoded name fails to encode back to the same bytes only when the bytes did not decode
    // cleanly; only those names keep their raw bytes.
    if (QFile::encodeName(name) != encoded)
        entry.undecodableName = encoded;
    struct stat own {};
    // If this first stat fails, the entry keeps kind Other, not read-only and no time.
    if (::fstatat(folderHandle, encoded.constData(), &own, AT_SYMLINK_NOFOLLOW) != 0)
        return entry;
    struct stat target = own;
    const bool link = S_ISLNK(own.st_mode);
    // This second stat follows the link, so for a link the kind, read-only flag and time all come
    // from the target.
    if (link && ::fstatat(folderHandle, encoded.constData(), &target, 0) != 0)
        return entry; // broken link
    if (S_ISDIR(target.st_mode))
        entry.kind = link ? TFolderEntry::Kind::LinkToFolder : TFolderEntry::Kind::Folder;
    else if (S_ISREG(target.st_mode))
        entry.kind = TFolderEntry::Kind::File;
    else
        entry.kind = TFolderEntry::Kind::Special;
    // Only the owner's write bit is checked.
    entry.readOnly = (target.st_mode & S_IWUSR) == 0;
    entry.lastModified = modificationTime(target);
    return entry;
}

bool listedBefore(const TFolderEntry& a, const TFolderEntry& b)
{
    // "A.txt" sorts before "b.txt" by the case-folded comparison. "A.txt" and "a.txt" are equal
    // that way, so exact text decides, and "A.txt" (U+0041) comes first.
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
        // errno is saved before any other call can change it.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return failed(platform::ERROR_PATH_NOT_FOUND, error);
        return failed(platform::windowsErrorFromErrno(error), error);
    }
    TFolderListing listing;
    const int handle = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray encoded(item->d_name);
        const QString name = QFile::decodeName(encoded);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!MatchesFileMask(name, mask))
            continue;
        listing.entries.push_back(describe(handle, encoded, name));
    }
    ::closedir(dir);
    // A folder that exists but matched nothing fails like a Windows listing: file not found.
    if (listing.entries.empty())
        return failed(platform::ERROR_FILE_NOT_FOUND, ENOENT);
    std::sort(listing.entries.begin(), listing.entries.end(), listedBefore);
    return listing;
}

QString EscapedFileName(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<uchar>(bytes[i]);
        // The lead byte gives the sequence length: 0xC3 (top bits 110) gives 2, 0xE2 gives 3, 0xF0
        // gives 4. Continuation bytes and 0xF8 and above give 0 and are escaped one at a time.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length > 0 && i + length <= bytes.size()) {
            const QByteArray sequence = bytes.mid(i, length);
            const QString decoded = QString::fromUtf8(sequence);
            // Overlong forms, surrogates and cut sequences do not come back.
            if (decoded.toUtf8() == sequence) {
                text += decoded;
                i += length;
                continue;
            }
        }
        // For example, a lone byte 0xE9 becomes "\xE9".
        text += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        ++i;
    }
    return text;
}

} // namespace scribane
