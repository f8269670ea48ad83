/*
 * Writes restart lines in a thread started by the first post, so the caller never waits on the
 * disk unless it calls wait or makeDurable. All state is guarded by FLock and announced through
 * FChanged. post only replaces the pending line and bumps FPosted; the thread compares FPosted
 * with FDone to know what is left. A written line records its file in FUnsyncedFile, whose folder
 * is synced later, either by the thread (syncSoon) or by makeDurable. The first failed line is
 * kept until takeFailure takes it.
 */
#include "engine/job/restart_file_writer.h"

#include "foundation/logging/logging.h"
#include "platform/olehost/cpu_pairing.h"
#include "platform/system/whole_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace scribane {

namespace {

void logFailure(const QString& fileName, const QString& reason)
{
    DefaultLogger()->logError(QStringLiteral("Cannot write the restart file ") + fileName + QStringLiteral(": ") + reason);
}

void logSpareNotRemoved(const QString& spare, const QString& reason)
{
    DefaultLogger()->logError(QStringLiteral("Cannot remove the restart file's spare ") + spare + QStringLiteral(": ") + reason);
}

// Removes the file a failed line was to replace: it names an earlier
// document (of this job or of another run), and a resume from it would skip
// or repeat documents.
TRestartFileFailure::Earlier removeEarlierFile(const QString& fileName)
{
    // A dangling symbolic link also counts as a file to remove, because QFileInfo::exists follows
    // the link and reports false.
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
        return TRestartFileFailure::Earlier::None;
    // ENOENT counts as removed: the file may vanish between the check and the unlink.
    if (::unlink(QFile::encodeName(fileName).constData()) == 0 || errno == ENOENT)
        return TRestartFileFailure::Earlier::Removed;
    DefaultLogger()->logError(QStringLiteral("Cannot remove the stale restart file ") + fileName + QStringLiteral(": ") +
                              QString::fromLocal8Bit(std::strerror(errno)));
    return TRestartFileFailure::Earlier::Kept;
}

} // namespace

TRestartFileWriter::~TRestartFileWriter()
{
    {
        const std::lock_guard hold(FLock);
        // Set under the lock so run cannot miss the change between testing its predicate and
        // waiting.
        FStopping = true;
    }
    FChanged.notify_all();
    // The thread exists only after a first post; run writes any line still pending before it
    // returns, so the join also waits for that line.
    if (FThread.joinable())
        FThread.join();
}

void TRestartFileWriter::post(const QString& fileName, const QByteArray& content)
{
    {
        const std::lock_guard hold(FLock);
        // A line that the thread has not taken yet is overwritten: only the newest one is written,
        // and FPosted still grows so that wait covers it.
        FPendingFile = fileName;
        FPendingContent = content;
        ++FPosted;
        if (!FThread.joinable())
            FThread = olehost::threadOffKeptProcessor([this] { run(); });
    }
    FChanged.notify_all();
}

bool TRestartFileWriter::wait()
{
    std::unique_lock hold(FLock);
    // FLastWritten starts true, so with nothing ever posted this returns true at once (0 == 0).
    FChanged.wait(hold, [this] { return FDone == FPosted; });
    return FLastWritten;
}

void TRestartFileWriter::syncSoon()
{
    {
        const std::lock_guard hold(FLock);
        // Nothing to do when a sync is already asked for, or when no rename is unsynced and no
        // line is pending. A pending line may still produce a rename to sync.
        if (FSyncWanted || (FUnsyncedFile.isEmpty() && FDone == FPosted))
            return;
        FSyncWanted = true;
    }
    FChanged.notify_all();
}

void TRestartFileWriter::makeDurable()
{
    QString file;
    {
        std::unique_lock hold(FLock);
        // A sync the thread was asked for is as good as this one: it is
        // waited for, not repeated.
        FChanged.wait(hold, [this] { return FDone == FPosted && !FSyncing; });
        FSyncWanted = false;
        // Taking the file also stops the thread from syncing it: syncFolder finds FUnsyncedFile
        // empty.
        file = std::exchange(FUnsyncedFile, QString());
    }
    if (file.isEmpty())
        return;
    const QString reason = platform::syncFolderOf(file);
    if (!reason.isEmpty())
        logFailure(file, reason);
}

std::optional<TRestartFileFailure> TRestartFileWriter::takeFailure()
{
    const std::lock_guard hold(FLock);
    // With no failure, FFailureTaken stays false, so a later failure is still kept.
    if (!FFailure)
        return std::nullopt;
    // From now on writeLine keeps no further failure; they are only logged.
    FFailureTaken = true;
    return std::exchange(FFailure, std::nullopt);
}

void TRestartFileWriter::run()
{
    std::unique_lock hold(FLock);
    for (;;) {
        FChanged.wait(hold, [this] { return FStopping || FDone != FPosted || FSyncWanted; });
        // Writes come before syncs and before stopping, so the destructor never loses a posted
        // line.
        if (FDone != FPosted) {
            writeLine(hold);
        } else if (FSyncWanted) {
            syncFolder(hold);
        } else {
            // Stopping, and everything handed over is written.
            hold.unlock();
            // Runs unlocked: FFile is used by this thread alone.
            if (const QString spare = FFile.spareName(), reason = FFile.removeSpare(); !reason.isEmpty())
                logSpareNotRemoved(spare, reason);
            return;
        }
    }
}

void TRestartFileWriter::writeLine(std::unique_lock<std::mutex>& hold)
{
    // Snapshot of the count: a post made while unlocked raises FPosted beyond it, and the loop
    // writes again.
    const std::uint64_t taken = FPosted;
    const QString file = std::exchange(FPendingFile, QString());
    const QByteArray content = std::exchange(FPendingContent, QByteArray());
    hold.unlock();
    const QString reason = FFile.write(file, content);
    // Spares that writers killed before they could remove them left beside
    // the file, which its first write removes.
    for (const platform::SpareNotRemoved& stale : FFile.takeStaleSparesNotRemoved())
        logSpareNotRemoved(stale.fileName, stale.reason);
    std::optional<TRestartFileFailure> failure;
    if (!reason.isEmpty()) {
        logFailure(file, reason);
        failure = TRestartFileFailure{file, reason, removeEarlierFile(file)};
    }
    // Relocked before the shared state is updated and waiters are woken.
    hold.lock();
    FDone = taken;
    // On failure, FUnsyncedFile keeps the earlier rename, which still needs its sync.
    FLastWritten = reason.isEmpty();
    if (FLastWritten)
        FUnsyncedFile = file;
    else if (!FFailure && !FFailureTaken)
        FFailure = std::move(failure);
    FChanged.notify_all();
}

void TRestartFileWriter::syncFolder(std::unique_lock<std::mutex>& hold)
{
    FSyncWanted = false;
    // Empty when makeDurable has already taken the rename.
    const QString file = std::exchange(FUnsyncedFile, QString());
    if (file.isEmpty())
        return;
    // Tells makeDurable that a sync is in progress while the lock is released.
    FSyncing = true;
    hold.unlock();
    const QString reason = platform::syncFolderOf(file);
    if (!reason.isEmpty())
        logFailure(file, reason);
    hold.lock();
    FSyncing = false;
    FChanged.notify_all();
}

} // namespace scribane
