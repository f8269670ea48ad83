#pragma once
// Writes the restart file in a thread of its own, so a document's start does
// not wait for the disk: the job hands over the line and goes on with the
// document, and waits only where it must, before it writes a document
// (makeDurable). Each line is written whole (synced, then renamed over the
// file), so the file always holds a whole line. A line handed over while an
// earlier one is still being written is written next; one handed over
// before the thread took the previous one replaces it: the file names the
// document started last, or moments later does.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace scribane {

class TRestartFileWriter {
public:
    TRestartFileWriter() = default;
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

private:
    void run();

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
};

} // namespace scribane
