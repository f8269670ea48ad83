#pragma once
// The worker thread that runs one find-and-replace job. It owns the job's
// settings, the document queue and the file scan that fills it, the
// connection to the Office program and the per-document file handling; it
// drives the Office program through runProcess, which the product's job
// thread supplies, and reports every row, status text and question through
// calls that run in the main thread while the job thread waits.
//
// Made and started by startJob (the derived class must be complete before the
// thread runs); it frees itself when its work is done. The status window may
// unlink itself at any time (a confirmed cancel, closing it): from then on
// the job drops every report and stops at its next check.

#include "engine/job/document_file.h"
#include "engine/scan/document_queue.h"
#include "engine/job/job_status_window.h"
#include "engine/job/job_thread_host.h"
#include "engine/connection/office_connection.h"
#include "engine/connection/office_identity.h"
#include "engine/replace/replace_answer.h"
#include "foundation/threads/gui_synchronizable_thread.h"
#include "platform/ole/ole_object.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace scribane {

class TGetFilesThread;
class TSearchLine;
class TSettingsBaseWithList;

class TOfficeThread : public TGUISynchronizableThread,
                      public IJobThreadHost,
                      public IScanReporter,
                      public IJobControl {
    Q_OBJECT
public:
    ~TOfficeThread() override;

    // Builds the job thread of class T for `settings` (which it takes over)
    // and `status`, and starts it. Main thread. The result frees itself when
    // the job ends; do not keep it beyond the host's jobFinished.
    template <class T>
    static T* startJob(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status, bool interactive)
    {
        T* thread = new T(std::move(settings), status, interactive);
        thread->afterConstruction();
        thread->start();
        return thread;
    }

    // The start folder as the job uses it: without one pair of enclosing
    // double quotes, ending in a forward slash when it holds one, else in a
    // backslash.
    static QString normalizedStartFolder(const QString& folder);
    // Sorts the lines by the length of their find text, longest first.
    static void sortLongestFirst(TSettingsBaseWithList& settings);
    // Drops the lines with neither find text nor formatting to find.
    static void dropEmptySearchLines(TSettingsBaseWithList& settings);

    TSettingsBaseWithList& settings() const { return *FSettings; }
    bool interactive() const { return FInteractive; }

    // IJobThreadHost
    TSettingsBaseWithList& jobSettings() override { return *FSettings; }
    bool jobIsInteractive() const override { return FInteractive; }
    // A row of the current document; while a queued name is made ready
    // (takingDocument), a row of that name.
    void addErrorRow(const QString& text) override;
    // Numbered as the next document, named as the queued name being made ready.
    void addFailedDocumentRow(const QString& text) override;
    void addWarningRow(const QString& text) override { addInfo(text); }
    void addJobErrorRow(const QString& text) override { addScanError(text, QString()); }
    void addErrorRowFor(int fileNumber, const QString& fileName, const QString& text,
                        const QString& displayName) override;
    void showOfficeVersion(const QString& text) override;
    int askUser(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons) override;
    bool notRespondingShown() const override { return FFlags->messageShown.load(); }
    void hideNotRespondingDialog() override;
    void setTimeoutTimerEnabled(bool enabled) override;
    void officeConnected() override { FOfficeConnected = true; }
    // True when the job must stop: the window is unlinked, its stop flag is
    // set, or the thread was asked to terminate. While the cancel question
    // is open the job waits here.
    bool checkTerminated() override;

    // Rows for the current document ("App: " before the first).
    void addError(const QString& error);
    void addInfo(const QString& info);
    // IScanReporter: the scan's rows, labelled with what they are about.
    void addScanError(const QString& text, const QString& subject) override;
    void addScanInfo(const QString& text, const QString& subject) override;
    void setStatus(const QString& text) override;
    void sharePointWork(const QString& work) override;
    int documentsProcessed() const override { return FDocumentsProcessed.load(); }

    // IJobControl (main thread)
    void pauseJob() override;
    void resumeJob() override;
    void requestTerminate() override;
    void terminateFilesThread() override;
    void unlinkStatusWindow() override;
    void restartOffice() override;

protected:
    TOfficeThread(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status, bool interactive);

    // The Office program the descendant drives.
    virtual TOfficeIdentity identity() const = 0;
    // Processes every document of the job.
    virtual int runProcess() = 0;

    void Execute() override;

    // Hand-offs to the status window, each run in the main thread while the
    // job thread waits (the progress and the stall watch's switches are only
    // queued); dropped once the window is unlinked.
    void setTaskProgressPercentage(int percent);
    void doWarning(const QString& text);
    // A changed-documents row for the current document with its per-line
    // count rows (and the revision-property row).
    void addChangedFile(const QString& text, int fileChanges);
    void addNotChangedFile();
    void addErrorFile(const QString& text);
    // The error row of a document that failed, with its per-line count rows.
    void addErrorFileWithCounts(const QString& text);
    void addLinkReport(const QString& text);
    // The replace prompt for one occurrence, shown by the status window in
    // the main thread; the stall watch and the progress timer are off while
    // it shows. raCancel when the window is gone.
    int askReplaceInWindow(const TReplaceQuestion& question, QString& replacement);
    void setChangesMadeText(const QString& text);
    void pauseTimeoutTimer() { setTimeoutTimerEnabled(false); }
    void resumeTimeoutTimer() { setTimeoutTimerEnabled(true); }
    void restartTimeoutTimer();
    void startProgressTimer() { setProgressTimerEnabled(true); }
    void stopProgressTimer() { setProgressTimerEnabled(false); }
    // Shows the exception being handled in the main thread (an abort is
    // only logged: its message was shown already).
    void HandleException(const Exception& e);
    // The window's XML report, and the backup copy of a document.
    void saveReport(const QString& fileName);
    // The copy's path; empty when none was made (or the window is gone).
    QString backupFile(const QString& fileName, const QString& sharePointUrl);
    // The row text kept for the revision property of the current document.
    void setRevisionChange(const QString& text) { FRevisionChange = text; }

    // A queued name is being made ready (a SharePoint document downloaded):
    // the rows until documentTaken (or the next name) are about it, not
    // about the document before it. An empty name: none is.
    void takingDocument(const QString& queuedName);
    // The current document changed (the names rows and reports show).
    void documentTaken();

    TOfficeConnection& connection() { return *FConnection; }
    TDocumentFile& documentFile() { return *FDocumentFile; }
    const TDocumentFile& documentFile() const { return *FDocumentFile; }
    TDocumentQueue& queue() { return FQueue; }
    TGetFilesThread* filesThread() const { return FGetFilesThread.get(); }
    // The flags shared with the status window (kept alive by the job).
    TJobStatusFlags& flags() const { return *FFlags; }

    int documentsChanged = 0;
    int globalChanges = 0;
    int fileChanges = 0;
    double version = 0;
    std::atomic<int> FDocumentsProcessed{0};
    ole::OleObject ActiveDocument;

private:
    void afterConstruction();
    // Runs `question` in the main thread with the linked window (null when
    // unlinked) while the job thread waits, the stall watch and the progress
    // timer off meanwhile; `failed` when it raises.
    int askInMainThread(int failed, const std::function<int(IJobStatusWindow*)>& question);
    void setProgressTimerEnabled(bool enabled);
    // Runs `body` in the main thread with the linked window, one report at
    // a time across the job and scan threads; nothing when unlinked.
    void toWindow(std::function<void(IJobStatusWindow&)> body);
    // The same for a body that needs no answer (a document's row, a status
    // or count, the stall watch): queued in order with every other hand-off,
    // without waiting for the main thread to run it. The body reads nothing
    // the job goes on to change.
    void toWindowLater(std::function<void(IJobStatusWindow&)> body);
    // A document's row: queued as toWindowLater queues it, and shown at
    // once, with every row still queued, when the job is stopped (whose
    // other hand-offs are dropped).
    void toWindowRow(std::function<void(IJobStatusWindow&)> body);
    // Main thread: the oldest `most` rows still queued, in order.
    void showQueuedRows(IJobStatusWindow& window, std::size_t most);
    // True when `body` needs no hand-off: run at once in the main thread,
    // or nothing to do when unlinked.
    bool toWindowHere(const std::function<void(IJobStatusWindow&)>& body);
    // A document's child rows: each search line's count in it (and the
    // revision property's change, taken), read now for a row shown later.
    struct TChildRow {
        QString term;
        int count;
        QString text;
    };
    QList<TChildRow> takeChildRows(bool justFind);
    void finishJob();
    // An error ended the job: logged, shown, and the window released when no
    // Office program could be had.
    void endedByError(const Exception& e);
    QString currentShownName() const;
    // The number, shown name and display name a document row carries.
    struct TRowDocument {
        int number;
        QString name;
        QString display;
    };
    TRowDocument currentRowDocument() const;

    std::unique_ptr<TSettingsBaseWithList> FSettings;
    // Main thread only: the linked window (null once unlinked).
    IJobStatusWindow* FStatusWindow = nullptr;
    std::atomic<bool> FStatusLinked{false};
    std::shared_ptr<TJobStatusFlags> FFlags;
    bool FInteractive = false;
    std::atomic<bool> FOfficeConnected{false};

    TDocumentQueue FQueue;
    std::unique_ptr<TGetFilesThread> FGetFilesThread;
    std::unique_ptr<TOfficeConnection> FConnection;
    std::unique_ptr<TDocumentFile> FDocumentFile;

    // Serialises the job's and the scan's reports.
    QMutex FReportLock;
    // The current document's shown name and display name, read by the scan.
    mutable QMutex FNamesLock;
    QString FCurrentShownName;
    QString FCurrentDisplayName;
    // The queued name being made ready (job thread only); empty otherwise.
    QString FTakingName;
    QString FRevisionChange;
    // Rows handed over and not yet shown.
    QMutex FRowsLock;
    std::deque<std::function<void(IJobStatusWindow&)>> FQueuedRows;

    // The cancel question holds the job at its next check.
    std::mutex FPauseLock;
    std::condition_variable FPauseChanged;
    bool FPaused = false;
};

} // namespace scribane
