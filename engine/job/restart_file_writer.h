#pragma once
// Writes the restart file in a thread of its own, so a document's start does
// not wait for the disk: the job hands over the line and goes on with the
// document, and waits only where it must, before it writes a document
// (makeDurable). Each line is written whole (synced, then renamed over the
// file), so the file always holds a whole line. A line handed over while an
// earlier one is still being written is written next; one handed over
// before the thread took the previous one replaces it: the file names the
// document started last, or moments later does.
//
// A line that cannot be written leaves the file naming an earlier document,
// which would mislead a resume: that file is removed where it can be. The
// first such failure of a job is kept for the job to report (takeFailure);
// later ones are only logged.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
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
    // Writes `content` as `fileName` whole; the reason it failed, or empty.
    using TWrite = std::function<QString(const QString& fileName, const QByteArray& content)>;

    // Writes through platform::writeWholeFile (a new file is mode 0600, the
    // folder synced by makeDurable).
    TRestartFileWriter();
    explicit TRestartFileWriter(TWrite write);
    // Writes the line handed over last, then ends the thread.
    ~TRestartFileWriter();
    TRestartFileWriter(const TRestartFileWriter&) = delete;
    TRestartFileWriter& operator=(const TRestartFileWriter&) = delete;

    // Hands `content` over to be written as `fileName`.
    void post(const QString& fileName, const QByteArray& content);
    // Waits until the line handed over last is in its file (or failed to
    // be: the failure is logged); true when it was written. True when no
    // line was handed over.
    bool wait();
    // Waits (see wait), then makes the last rename durable: its folder is
    // synced, once per rename; nothing when no rename waits.
    void makeDurable();
    // The first failure of the writer, once; none when every line so far
    // was written or the failure was taken before. Does not wait.
    std::optional<TRestartFileFailure> takeFailure();

private:
    void run();

    TWrite FWrite;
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
    // The restart file whose last rename has not been synced yet.
    QString FUnsyncedFile;
    // The first failure, until it is taken; once taken no other is kept.
    std::optional<TRestartFileFailure> FFailure;
    bool FFailureTaken = false;
};

} // namespace scribane
