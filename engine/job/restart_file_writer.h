#pragma once
// Writes the restart file in a thread of its own, so a document's start does
// not wait for the disk: the job hands over the line and goes on with the
// document, and waits only where it must, before it writes a document
// (makeDurable). Each line is written whole (to a spare file, synced, then
// exchanged with the file: platform::RewrittenFile), so the file always holds
// a whole line. A line handed over while an earlier one is still being
// written is written next; one handed over before the thread took the
// previous one replaces it: the file names the document started last, or
// moments later does. The spare goes when the writer does; the spares that
// killed writers left beside the file go at the first line.
//
// A line that cannot be written leaves the file naming an earlier document,
// which would mislead a resume: that file is removed where it can be. The
// first such failure of a job is kept for the job to report (takeFailure);
// later ones are only logged.
//
// The rename of the last line reaches the disk when the folder is synced:
// by makeDurable, or ahead of it in the thread when the job says it is
// about to write a document (syncSoon).

#include "platform/system/rewritten_file.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace scribane {

struct TRestartFileFailure {
    QString fileName;
    // Why the line could not be written.
    QString reason;
    // What became of the file the line was to replace.
    enum class Earlier {
        None,    // there was none
        Removed, // it was removed
        Kept,    // it could not be removed: it names an earlier document
    };
    Earlier earlier = Earlier::None;
};

class TRestartFileWriter {
public:
    // A new restart file is mode 0600.
    TRestartFileWriter() = default;
    // Writes the line handed over last, removes the spare, then ends the
    // thread.
    ~TRestartFileWriter();
    TRestartFileWriter(const TRestartFileWriter&) = delete;
    TRestartFileWriter& operator=(const TRestartFileWriter&) = delete;

    // Hands `content` over to be written as `fileName`.
    void post(const QString& fileName, const QByteArray& content);
    // Waits until the line handed over last is in its file (or failed to
    // be: the failure is logged); true when it was written. True when no
    // line was handed over.
    bool wait();
    // The job is about to write a document: the folder of the last rename
    // is synced in the thread now (once the line handed over last is
    // written), so that makeDurable seldom waits for the disk. Does not wait.
    void syncSoon();
    // Waits (see wait), then makes the last rename durable: its folder is
    // synced, once per rename (by syncSoon's sync, when it has run or waited
    // for); nothing when no rename waits.
    void makeDurable();
    // The first failure of the writer, once; none when every line so far
    // was written or the failure was taken before. Does not wait.
    std::optional<TRestartFileFailure> takeFailure();

private:
    void run();
    // In the thread, unlocked: writes the line, or syncs the folder of the
    // last rename.
    void writeLine(std::unique_lock<std::mutex>& hold);
    void syncFolder(std::unique_lock<std::mutex>& hold);

    // Used by the thread alone.
    platform::RewrittenFile FFile{platform::NewFileMode::OwnerOnly};
    std::mutex FLock;
    std::condition_variable FChanged;
    std::thread FThread;
    bool FStopping = false;
    // The line waiting to be written, by the number of its hand-over.
    QString FPendingFile;
    QByteArray FPendingContent;
    std::uint64_t FPosted = 0;
    // The hand-over written last (or failed), and whether it was written.
    std::uint64_t FDone = 0;
    bool FLastWritten = true;
    // The restart file whose last rename has not been synced yet; whether
    // the thread is to sync it (syncSoon), and whether it is doing so.
    QString FUnsyncedFile;
    bool FSyncWanted = false;
    bool FSyncing = false;
    // The first failure, until it is taken; once taken no other is kept.
    std::optional<TRestartFileFailure> FFailure;
    bool FFailureTaken = false;
};

} // namespace scribane
