#pragma once
// The queue of document names between the file scan (producer) and the job
// thread (consumer). The job thread takes the names in the order the scan
// queued them, whatever the timing of the two threads: the order a job takes
// its documents in is the order its scan meets them in, the same in every run
// over the same folders, which is what lets a stopped job be resumed from the
// name of the document it was in (TGetFilesThread::addFile). The scan offers
// each name once.
//
// The lock guards the names; the two manual-reset events are waited on in
// steps of at most a second, so a signal reset just after it was set is never
// needed for progress. The flags and counters are read without the lock.

#include <QMutex>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace scribane {

// A manual-reset event: stays set until reset.
class TManualResetEvent {
public:
    void set();
    void reset();
    bool isSet() const;
    // True when the event was (or became) set within `timeoutMs`.
    bool waitFor(int timeoutMs);

private:
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    bool FSet = false;
};

class TDocumentQueue {
public:
    // Queues `name` last; returns the count after.
    int add(const QString& name);
    // Takes the first name queued in one locked step; false when empty.
    bool takeFirst(QString& name);
    int count() const;
    void clear();

    // The scan queued a name or ended.
    TManualResetEvent filesAvailable;
    // The job thread waits for names.
    TManualResetEvent needMoreFiles;
    // The scan has ended: no more names will come. Set after the last name.
    std::atomic<bool> noMoreFiles{false};
    // Names queued so far, and folders whose files were listed.
    std::atomic<int> totalFiles{0};
    std::atomic<int> totalFolders{0};

private:
    mutable QMutex FLock;
    std::deque<QString> FNames;
};

// What the scan reports into: the job thread's rows and status line, which it
// hands to the main thread.
class IScanReporter {
public:
    virtual ~IScanReporter() = default;
    // A row of the scan itself, about `subject` (a folder, an address or a
    // file the scan met; empty when none): never a row of the document the
    // job thread happens to process, whenever the scan adds it.
    virtual void addScanError(const QString& text, const QString& subject) = 0;
    virtual void addScanInfo(const QString& text, const QString& subject) = 0;
    virtual void setStatus(const QString& text) = 0;
    // The number of the document the job thread processes (for status texts).
    virtual int documentsProcessed() const = 0;
    // A SharePoint transfer's work text for the status window's SharePoint
    // line; empty when the transfer has finished.
    virtual void sharePointWork(const QString& work) { (void)work; }
};

} // namespace scribane
