/*
 * Moves an unreadable store file out of the way under a numbered backup name, so a fresh one can
 * be written at the old place.
 */
#include "foundation/files/damaged_store.h"

#include "foundation/files/paths.h"
#include "foundation/logging/logging.h"

#include <QFile>
#include <QFileInfo>

namespace scribane {

QString DamagedStoreBackupName(const QString& fileName)
{
    const QString extension = extractFileExt(fileName);
    const QString stem = fileName.left(fileName.size() - extension.size());
    // Counts from 0 with no upper bound and stops at the first name that does not exist yet.
    for (int n = 0;; ++n) {
        const QString candidate = stem + QStringLiteral("_Backup_") + QString::number(n) + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void SetDamagedStoreAside(const QString& fileName, const QString& what)
{
    const QString backup = DamagedStoreBackupName(fileName);
    if (QFile::rename(fileName, backup)) {
        DefaultLogger()->logWarning(QStringLiteral("renamed crashed %s from \"%s\" to \"%s\""), {what, fileName, backup});
    } else {
        DefaultLogger()->logError(QStringLiteral("Cannot rename file registry from %s to %s: "), {fileName, backup});
    }
    // After a successful rename the old name is gone, so this deletes the file only when the
    // rename failed.
    if (QFileInfo::exists(fileName)) {
        if (QFile::remove(fileName))
            DefaultLogger()->logWarning(QStringLiteral("deleted crashed file registry \"%s\""), {fileName});
        else
            DefaultLogger()->logError(QStringLiteral("Cannot delete file registry %s: "), {fileName});
    }
}

} // namespace scribane
