/*
 * Judges a finished save by comparing stat identities. The identity under the name is checked
 * against the file the save made and against the file that was opened.
 */
#include "engine/job/save_outcome.h"

#include <QFile>

#include <sys/stat.h>

namespace scribane {

std::optional<FileIdentity> FileIdentity::of(const QString& fileName)
{
    struct stat status {};
    // stat follows symbolic links; a directory or other non-regular file counts as unreadable.
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                        status.st_nlink};
}

SaveOutcome saveOutcome(SaveEnding ending, const std::optional<FileIdentity>& opened, const SaveFile& saveFile,
                        const QString& fileName)
{
    const std::optional<FileIdentity> now = FileIdentity::of(fileName);
    if (!now)
        return SaveOutcome::Unknown;
    // Matching the save's own device and inode beats every other test.
    if (saveFile.file && now->isFile(*saveFile.file))
        return SaveOutcome::Saved;
    if (opened && now->sameFile(*opened))
        return now->sameContents(*opened) ? SaveOutcome::NotWritten : SaveOutcome::Unknown;
    // The fallback trusts Word only when the call returned, Word cannot name its file, and an
    // opened identity exists to have differed from.
    return ending == SaveEnding::Returned && !saveFile.told && opened ? SaveOutcome::Saved : SaveOutcome::Unknown;
}

} // namespace scribane
