#include "engine/job/restart_file_writer.h"

#include "foundation/logging/logging.h"
#include "platform/system/whole_file.h"

#include <utility>

namespace scribane {

namespace {

void logFailure(const QString& fileName, const QString& reason)
{
    DefaultLogger()->logError(QStringLiteral("Cannot write the restart file ") + fileName + QStringLiteral(": ") + reason);
}

} // namespace

TRestartFileWriter::~TRestartFileWriter()
{
    {
        const std::lock_guard hold(FLock);
        FStopping = true;
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TRestartFileWriter::post(const QString& fileName, const QByteArray& content)
{
    {
        const std::lock_guard hold(FLock);
        FPendingFile = fileName;
        FPendingContent = content;
        ++FPosted;
        if (!FThread.joinable())
            FThread = std::thread([this] { run(); });
    }
    FChanged.notify_all();
}

bool TRestartFileWriter::wait()
{
    std::unique_lock hold(FLock);
    FChanged.wait(hold, [this] { return FDone == FPosted; });
    return FLastWritten;
}

void TRestartFileWriter::makeDurable()
{
    wait();
    QString file;
    {
        const std::lock_guard hold(FLock);
        file = std::exchange(FUnsyncedFile, QString());
    }
    if (file.isEmpty())
        return;
    const QString reason = platform::syncFolderOf(file);
    if (!reason.isEmpty())
        logFailure(file, reason);
}

void TRestartFileWriter::run()
{
    std::unique_lock hold(FLock);
    for (;;) {
        FChanged.wait(hold, [this] { return FStopping || FDone != FPosted; });
        if (FDone == FPosted)
            return; // stopping, and everything handed over is written
        const std::uint64_t taken = FPosted;
        const QString file = std::exchange(FPendingFile, QString());
        const QByteArray content = std::exchange(FPendingContent, QByteArray());
        hold.unlock();
        // The folder is synced only before the job writes a document: a job
        // that changes few of its documents pays one sync for most of them.
        const QString reason =
            platform::writeWholeFile(file, content, platform::NewFileMode::OwnerOnly, platform::FolderSync::ByCaller);
        if (!reason.isEmpty())
            logFailure(file, reason);
        hold.lock();
        FDone = taken;
        FLastWritten = reason.isEmpty();
        if (FLastWritten)
            FUnsyncedFile = file;
        FChanged.notify_all();
    }
}

} // namespace scribane
