#include "engine/job/save_outcome.h"

#include <QFile>

#include <sys/stat.h>

namespace scribane {

std::optional<FileIdentity> FileIdentity::of(const QString& fileName)
{
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                        status.st_nlink};
}

SaveOutcome saveOutcome(const std::optional<FileIdentity>& before, const QString& fileName)
{
    const std::optional<FileIdentity> after = FileIdentity::of(fileName);
    if (!before || !after)
        return SaveOutcome::Unknown;
    if (!after->sameFile(*before))
        return SaveOutcome::Saved;
    return after->sameContents(*before) ? SaveOutcome::NotSaved : SaveOutcome::Unknown;
}

} // namespace scribane
