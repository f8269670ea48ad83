/*
 * Handles the current document's file for a job. The queued name is used as the local path, and
 * every name accessor returns it. Before processing, the owner-write bit of a read-only file is
 * set. finishFile puts the saved permissions back afterwards. File dates go straight to the
 * platform helpers, while revision, restart and upload calls do nothing here.
 */
#include "engine/document_file.h"

#include "engine/job_thread_host.h"

// First cut: local documents only, times and the read-only bit. The full
// per-document file handling replaces this file.

#include <QFile>

namespace scribane {

TDocumentFile::TDocumentFile(IJobThreadHost& host) : FHost(host) {}

TDocumentFile::~TDocumentFile() = default;

void TDocumentFile::createSharePoint() {}

bool TDocumentFile::prepareSharePointFile(const QString& queuedName)
{
    // Every queued name is accepted as it is. The address is cleared so that none is left over
    // from the previous document.
    FCurrentFilename = queuedName;
    FSharePointUrlNoCredentials.clear();
    return true;
}

QString TDocumentFile::shownName() const
{
    return FCurrentFilename;
}

QString TDocumentFile::currentFileDescription() const
{
    return FCurrentFilename;
}

QString TDocumentFile::currentFileDisplayName() const
{
    return FCurrentFilename;
}

std::optional<platform::FileTimes> TDocumentFile::GetFileDate(const QString& fileName)
{
    return platform::readFileTimes(fileName);
}

bool TDocumentFile::SetFileDate(const QString& fileName, std::optional<platform::FileTime> creation,
                                std::optional<platform::FileTime> lastWrite,
                                std::optional<platform::FileTime> lastAccess)
{
    return platform::writeFileTimes(fileName, creation, lastWrite, lastAccess).ok;
}

void TDocumentFile::checkIfReadOnly(const QString& fileName)
{
    const QFile::Permissions permissions = QFile::permissions(fileName);
    // FLastFileMode keeps the whole flag set, so restoreIfReadOnly puts back exactly what was
    // there and not just the one bit.
    FCurrentFileIsReadOnly = !(permissions & QFile::WriteOwner);
    FLastFileMode = static_cast<unsigned>(permissions);
    // Only a read-only file is changed; a writable file keeps its permissions, and
    // restoreIfReadOnly leaves it alone.
    if (FCurrentFileIsReadOnly)
        QFile::setPermissions(fileName, permissions | QFile::WriteOwner);
}

void TDocumentFile::restoreIfReadOnly(const QString& fileName)
{
    if (FCurrentFileIsReadOnly)
        QFile::setPermissions(fileName, static_cast<QFile::Permissions>(FLastFileMode));
}

QString TDocumentFile::updateRevisionProperty(const ole::OleObject&)
{
    return QString();
}

void TDocumentFile::setRestartFilename(const QString&, const QString&) {}

// The times and the change count are ignored; only the read-only state of the file named by the
// last prepareSharePointFile is restored.
void TDocumentFile::finishFile(const std::optional<platform::FileTimes>&, int)
{
    restoreIfReadOnly(FCurrentFilename);
}

void TDocumentFile::uploadSharePointFile(int) {}

} // namespace scribane
