#include "engine/job/restart_file_writer.h"

#include "foundation/logging/logging.h"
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

// Removes the file a failed line was to replace: it names an earlier
// document (of this job or of another run), and a resume from it would skip
// or repeat documents.
TRestartFileFailure::Earlier removeEarlierFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
        return TRestartFileFailure::Earlier::None;
    if (::unlink(QFile::encodeName(fileName).constData()) == 0 || errno == ENOENT)
        return TRestartFileFailure::Earlier::Removed;
    DefaultLogger()->logError(QStringLiteral("Cannot remove the stale restart file ") + fileName + QStringLiteral(": ") +
                              QString::fromLocal8Bit(std::strerror(errno)));
    return TRestartFileFailure::Earlier::Kept;
}

} // namespace

TRestartFileWriter::TRestartFileWriter()
    : TRestartFileWriter([](const QString& fileName, const QByteArray& content) {
          // The folder is synced only before the job writes a document: a
          // job that changes few of its documents pays one sync for most
          // of them.
          return platform::writeWholeFile(fileName, content, platform::NewFileMode::OwnerOnly,
                                          platform::FolderSync::ByCaller);
      })
{
}

TRestartFileWriter::TRestartFileWriter(TWrite write)
    : FWrite(std::move(write))
{
}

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

std::optional<TRestartFileFailure> TRestartFileWriter::takeFailure()
{
    const std::lock_guard hold(FLock);
    if (!FFailure)
        return std::nullopt;
    FFailureTaken = true;
    return std::exchange(FFailure, std::nullopt);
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
        const QString reason = FWrite(file, content);
        std::optional<TRestartFileFailure> failure;
        if (!reason.isEmpty()) {
            logFailure(file, reason);
            failure = TRestartFileFailure{file, reason, removeEarlierFile(file)};
        }
        hold.lock();
        FDone = taken;
        FLastWritten = reason.isEmpty();
        if (FLastWritten)
            FUnsyncedFile = file;
        else if (!FFailure && !FFailureTaken)
            FFailure = std::move(failure);
        FChanged.notify_all();
    }
}

} // namespace scribane
