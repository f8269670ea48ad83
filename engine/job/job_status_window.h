#pragma once
// The job thread's view of the window that shows one job: its status line,
// progress bar, result lists, timers and not-responding dialog. The shell's
// status window implements it; engine tests use a recording window.
//
// Every operation but backupFile and saveReport runs in the main thread: the
// job thread reaches them through its main-thread hand-offs. The few values
// both threads touch without a hand-off live in TJobStatusFlags, shared by
// the window and the job so that a window freed after it was unlinked never
// leaves the job reading freed memory.

#include "engine/replace/replace_answer.h"

#include <QString>

#include <atomic>
#include <memory>

namespace scribane {

class IJobControl;

// The five result lists of the window.
enum class TResultList { changed, notChanged, links, errors, infos };

struct TJobStatusFlags {
    // The stop flag: a confirmed cancel, closing the window, or Cancel in
    // the replace prompt.
    std::atomic<bool> terminated{false};
    // True while the job thread opens a document (also before the first).
    std::atomic<bool> openingDoc{true};
    // The not-responding dialog is showing.
    std::atomic<bool> messageShown{false};
    // Word searches started; the stall watch compares it between ticks.
    std::atomic<int> scans{0};
    // Start of processing, milliseconds since the epoch (0: not started).
    std::atomic<qint64> startTimeMs{0};
};

class IJobStatusWindow {
public:
    virtual ~IJobStatusWindow() = default;

    // Any thread.
    virtual std::shared_ptr<TJobStatusFlags> flags() const = 0;

    // Main thread: linking and the job's kind.
    // The running job (null unlinks it: nothing of the job is called again).
    virtual void linkJob(IJobControl* job) = 0;
    virtual void setOfficeProgram(const QString& msapp, const QString& processName, int autoKillSeconds) = 0;
    virtual void setJobType(bool justFind, bool backupMode) = 0;

    // Main thread: what the job reports.
    virtual void setStatus(const QString& text) = 0;
    virtual void setTaskProgressPercentage(int percent) = 0;
    virtual void addChangedFile(int fileNumber, const QString& fileName, const QString& text, int count,
                                const QString& displayName) = 0;
    virtual void addNotChangedFile(int fileNumber, const QString& fileName, const QString& displayName) = 0;
    virtual void addErrorFile(int fileNumber, const QString& fileName, const QString& text,
                              const QString& displayName) = 0;
    virtual void addInfoFile(int fileNumber, const QString& fileName, const QString& text,
                             const QString& displayName) = 0;
    virtual void addLinkReport(int fileNumber, const QString& fileName, const QString& text,
                               const QString& displayName) = 0;
    // A child row (no file) under the last top-level row of `list`.
    virtual void addChildRow(TResultList list, const QString& term, int count, const QString& text) = 0;
    virtual void setVersionText(const QString& text) = 0;
    virtual void setChangesMadeText(const QString& text) = 0;
    // The replace prompt for one occurrence (modal); the answer, a
    // TReplaceAnswer, and in `replacement` the replacement as the user left
    // it. Closing the prompt answers raCancel.
    virtual int askReplace(const TReplaceQuestion& question, QString& replacement) = 0;
    virtual void sharePointStartWork(const QString& message) = 0;
    virtual void sharePointProgressWork(const QString& message) = 0;
    virtual void sharePointFinishWork() = 0;

    // Main thread: the watch.
    virtual void hideNotRespondingDialog() = 0;
    virtual bool timeoutTimerEnabled() const = 0;
    virtual void setTimeoutTimerEnabled(bool enabled) = 0;
    // Off and on again: a fresh stall-watch period.
    virtual void restartTimeoutTimer() = 0;
    virtual void setProgressTimerEnabled(bool enabled) = 0;

    // Main thread: the window itself.
    virtual void showWindow() = 0;
    virtual bool windowVisible() const = 0;
    // The end of a job whose window is visible.
    virtual void complete() = 0;
    // Frees the window once the main thread has handled its pending events.
    virtual void release() = 0;

    // The job thread, directly, while the window is linked.
    // Copies the document before it is saved; the copy's path (empty when
    // the window makes none).
    virtual QString backupFile(const QString& fileName, const QString& sharePointUrl) = 0;
    // Writes the job's XML report to `fileName`.
    virtual void saveReport(const QString& fileName) = 0;
};

// What the status window and its not-responding dialog ask of the running
// job. Main thread only.
class IJobControl {
public:
    virtual ~IJobControl() = default;
    // The cancel question is open: the job waits at its next check until
    // resumed. Pausing twice needs one resume.
    virtual void pauseJob() = 0;
    virtual void resumeJob() = 0;
    // Asks the job thread to stop at its next check.
    virtual void requestTerminate() = 0;
    virtual void terminateFilesThread() = 0;
    // The window goes: the job drops every later report.
    virtual void unlinkStatusWindow() = 0;
    // The not-responding dialog's restart: clears the job's connection to
    // Word and ends the Word the job started, while the job thread is kept
    // from using the connection; the job reconnects at its next Word call.
    virtual void restartOffice() = 0;
};

} // namespace scribane
