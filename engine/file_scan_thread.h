#pragma once
// The file scan of one job: a producer thread that finds the job's documents
// (a folder scan with masks and a date window, the entries of a list file, or
// the entries of the list typed in the window) and queues their names for the
// job thread, which already processes the first ones. With a restart document
// configured, every name is skipped until that document has been met.
//
// Created suspended with the job thread, started by it, and freed by it (not
// on termination). Its end is always published as the queue's noMoreFiles
// followed by filesAvailable.

#include "foundation/gui_synchronizable_thread.h"

#include <QSet>
#include <QString>

#include <atomic>

namespace scribane {

class IScanReporter;
class TDocumentQueue;
class TOfficeBase;

class TGetFilesThread : public TGUISynchronizableThread {
    Q_OBJECT
public:
    TGetFilesThread(IScanReporter& parent, TOfficeBase& settings, TDocumentQueue& queue);
    // Clears the queue and waits for the thread.
    ~TGetFilesThread() override;

    // Offers one found name to the queue (scan thread).
    void addFile(const QString& fileName);

    bool waitingForRightFile() const { return FWaitingForRightFile; }
    int restartFilesSkipped() const { return FRestartFilesSkipped; }

protected:
    void Execute() override;

private:
    IScanReporter& FParent;
    TOfficeBase& FSettings;
    TDocumentQueue& FQueue;
    QSet<QString> FAllFoundFiles;
    std::atomic<bool> FWaitingForRightFile{false};
    int FRestartFilesSkipped = 0;
};

} // namespace scribane
