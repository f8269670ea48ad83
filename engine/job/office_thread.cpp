/*
 * Runs one find-and-replace job on its own thread, with the status window updated from the main
 * thread. The constructor prepares the settings and creates the scan thread over the shared queue.
 * afterConstruction then opens the Office connection and links the window. Execute starts the
 * scan, runs runProcess, and ends through finishJob or endedByError. Each report reaches the
 * window in one of three ways: toWindow waits for the main thread while holding FReportLock,
 * toWindowLater only queues, and toWindowRow parks the row in FQueuedRows so that requestTerminate
 * can still show it. checkTerminated holds the job while it is paused.
 */
#include "engine/job/office_thread.h"

#include "engine/scan/file_scan_thread.h"
#include "engine/job/job_host.h"
#include "engine/sharepoint_files/job_sharepoint_files.h"
#include "engine/connection/office_watcher_thread.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/sharepoint_path.h"
#include "sharepoint/url_credentials.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace scribane {

// With no status window the job gets its own flags and stays unlinked, so toWindowHere drops every
// report. The document file and the scan thread keep references to this object, FSettings and
// FQueue.
TOfficeThread::TOfficeThread(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status,
                             bool interactive)
    : FSettings(std::move(settings)), FStatusWindow(status), FInteractive(interactive)
{
    DefaultLogger()->logDebug(QStringLiteral("creating office thread. Not suspended"));
    DefaultLogger()->logDebug(QStringLiteral("initializing thread variables"));
    // The thread deletes itself once it is done, so nothing else may delete it after it starts.
    SetFreeOnTerminate(true);
    FFlags = status ? status->flags() : std::make_shared<TJobStatusFlags>();
    FStatusLinked = status != nullptr;
    FDocumentFile = std::make_unique<TDocumentFile>(*this);

    DefaultLogger()->logDebug(QStringLiteral("creating thread signaling objects"));
    DefaultLogger()->logDebug(QStringLiteral("creating file thread"));
    // The scan thread only fills FQueue; it is created here but not started until Execute.
    FGetFilesThread = std::make_unique<TGetFilesThread>(*this, *FSettings, FQueue);

    if (FSettings->LongestFirst()) {
        DefaultLogger()->logDebug(QStringLiteral("sorting search lines"));
        sortLongestFirst(*FSettings);
    }
    if (FSettings->PreventOverlap()) {
        FSettings->checkForOverlap();
    }
    FSettings->SetStartFolder(normalizedStartFolder(FSettings->StartFolder()));
}

// identity() is pure virtual, and a constructor cannot reach the derived override, so this runs
// after construction, as startJob calls it, and before start.
void TOfficeThread::afterConstruction()
{
    // Before the scan lists a library whose user has no password kept.
    UseJobSharePointPassword(*FSettings);
    const TOfficeIdentity office = identity();
    FConnection = std::make_unique<TOfficeConnection>(*this, office);
    if (FStatusWindow) {
        FStatusWindow->setOfficeProgram(office.msapp, office.processName, FSettings->AutoKillSeconds());
        FStatusWindow->linkJob(this);
        FStatusWindow->setJobType(FSettings->justfind, FSettings->Backup());
    }
    // This is paired with reduceThreadCount, which Execute sends however the job ends.
    if (IJobHost* host = jobHost())
        host->increaseThreadCount();
    DefaultLogger()->logDebug(QStringLiteral("finished creating office thread"));
}

// Stops and joins the job thread, tells the host the job is finished, and unlinks the window. The
// scan thread is joined before it is destroyed, because it still reads FQueue and FSettings.
TOfficeThread::~TOfficeThread()
{
    if (isRunning()) {
        Terminate();
        WaitFor();
    }
    if (IJobHost* host = jobHost())
        host->jobFinished(this);
    if (FStatusWindow) {
        FStatusWindow->linkJob(nullptr);
        FStatusWindow = nullptr;
        FStatusLinked = false;
    }
    if (FGetFilesThread) {
        if (FGetFilesThread->isRunning()) {
            FGetFilesThread->Terminate();
            FGetFilesThread->WaitFor();
        }
        FGetFilesThread.reset();
    }
}

QString TOfficeThread::normalizedStartFolder(const QString& folder)
{
    QString result = folder;
    // The quotes are stripped independently: one leading quote and one trailing quote, each only
    // when present.
    if (result.startsWith(QLatin1Char('"')))
        result.remove(0, 1);
    if (result.endsWith(QLatin1Char('"')))
        result.chop(1);
    if (!result.endsWith(QLatin1Char('\\')) && !result.endsWith(QLatin1Char('/')))
        result += result.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    return result;
}

// A stable sort keeps equal-length lines in their order, and a line without a TSearchLine counts
// as length 0 and goes last. The list is rebuilt with ownership switched off, so that Clear does
// not free the objects that are added back.
void TOfficeThread::sortLongestFirst(TSettingsBaseWithList& settings)
{
    TStringList& lines = *settings.SearchLines();
    struct Entry {
        QString text;
        QObject* line;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < lines.Count(); ++i)
        entries.push_back({lines.Strings(i), lines.Objects(i)});
    auto length = [](const Entry& e) {
        const auto* line = qobject_cast<const TSearchLine*>(e.line);
        return line ? line->Search_Box().size() : qsizetype(0);
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&length](const Entry& a, const Entry& b) { return length(a) > length(b); });
    const bool owns = lines.OwnsObjects();
    lines.SetOwnsObjects(false);
    lines.Clear();
    for (const Entry& e : entries)
        lines.AddObject(e.text, e.line);
    lines.SetOwnsObjects(owns);
}

void TOfficeThread::dropEmptySearchLines(TSettingsBaseWithList& settings)
{
    TStringList& lines = *settings.SearchLines();
    // The loop walks backwards, so Delete(i) never shifts an index it has yet to visit. An entry
    // without a TSearchLine is kept.
    for (int i = lines.Count() - 1; i >= 0; --i) {
        const TSearchLine* line = settings.SearchLine(i);
        if (line && line->findsNothing())
            lines.Delete(i);
    }
}

// --- the hand-offs ---------------------------------------------------------

bool TOfficeThread::toWindowHere(const std::function<void(IJobStatusWindow&)>& body)
{
    // Once unlinked, every report is dropped and counts as handled. From another thread the caller
    // must hand the body off. In the main thread the body runs at once, without FReportLock.
    if (!FStatusLinked)
        return true;
    if (!isMainThread())
        return false;
    // Main-thread work is one at a time already (and may run inside a
    // worker's report, which holds the lock).
    if (FStatusWindow)
        body(*FStatusWindow);
    return true;
}

void TOfficeThread::toWindow(std::function<void(IJobStatusWindow&)> body)
{
    if (toWindowHere(body))
        return;
    // The lock keeps the job's and the scan's reports from interleaving. Because
    // SynchronizeAndWait returns only after the body has run, `body` can be captured by reference.
    QMutexLocker hold(&FReportLock);
    SynchronizeAndWait(TThreadMethod{SyncTargetOf(this), [this, &body] {
                                         // The window may have been unlinked between the queuing
                                         // and the running, so it is checked again here.
                                         if (FStatusWindow)
                                             body(*FStatusWindow);
                                     }});
}

void TOfficeThread::toWindowLater(std::function<void(IJobStatusWindow&)> body)
{
    if (toWindowHere(body))
        return;
    // Queued behind every hand-off made before it and ahead of every one
    // after it; dropped with them when the thread is terminated.
    Helper()->Synchronize(TThreadMethod{SyncTargetOf(this),
                                        [this, body = std::move(body)] {
                                            if (FStatusWindow)
                                                body(*FStatusWindow);
                                        }},
                          false);
}

// Each row pushed here queues exactly one show-one hand-off, so the Nth such hand-off shows the
// Nth row. Once requestTerminate has emptied the deque, the later hand-offs find nothing to show.
void TOfficeThread::toWindowRow(std::function<void(IJobStatusWindow&)> body)
{
    if (toWindowHere(body))
        return;
    {
        QMutexLocker hold(&FRowsLock);
        FQueuedRows.push_back(std::move(body));
    }
    // Each hand-off shows one row, the oldest: rows keep their place among
    // the other hand-offs (unless a stop has shown them all already).
    toWindowLater([this](IJobStatusWindow& window) { showQueuedRows(window, 1); });
}

// Rows are moved out under FRowsLock and run after it is released, so window code never holds the
// lock that the job's toWindowRow waits on. SIZE_MAX shows every row.
void TOfficeThread::showQueuedRows(IJobStatusWindow& window, std::size_t most)
{
    std::vector<std::function<void(IJobStatusWindow&)>> rows;
    {
        QMutexLocker hold(&FRowsLock);
        for (; !FQueuedRows.empty() && rows.size() < most; FQueuedRows.pop_front())
            rows.push_back(std::move(FQueuedRows.front()));
    }
    for (const auto& row : rows)
        row(window);
}

QString TOfficeThread::currentShownName() const
{
    // The scan thread reads this name while the job thread sets it in documentTaken.
    QMutexLocker hold(&FNamesLock);
    return FCurrentShownName;
}

TOfficeThread::TRowDocument TOfficeThread::currentRowDocument() const
{
    // The number is the count of documents taken so far. Together with the two names, it is copied
    // now so a later row is not affected by the next document.
    return {FDocumentsProcessed, currentShownName(), FDocumentFile->sharePointUrlNoCredentials()};
}

void TOfficeThread::takingDocument(const QString& queuedName)
{
    // It is cleared first, so a name that is not a SharePoint path leaves no taking name at all.
    FTakingName.clear();
    // Only a SharePoint document has rows before it is taken; they name it
    // without user name and password.
    if (!IsSharePointPath(queuedName))
        return;
    try {
        // If the credentials cannot be stripped from the URL, the name falls back to hiding only
        // the password.
        FTakingName = UrlNoCredentials(queuedName);
    } catch (const Exception&) {
        FTakingName = UrlWithoutPassword(queuedName);
    }
}

void TOfficeThread::addErrorRow(const QString& text)
{
    // With no name being made ready, the row belongs to the current document; otherwise it is a
    // scan row about the queued name.
    if (FTakingName.isEmpty())
        addError(text);
    else
        addScanError(text, FTakingName);
}

void TOfficeThread::addFailedDocumentRow(const QString& text)
{
    if (FTakingName.isEmpty()) {
        addErrorRow(text);
        return;
    }
    // The failed name takes the next number: with 4 documents processed, its row is numbered 5.
    // The name is copied because FTakingName changes before the row is shown.
    const int number = ++FDocumentsProcessed;
    const QString name = FTakingName;
    toWindowRow([=](IJobStatusWindow& window) { window.addErrorFile(number, name, text, name); });
}

void TOfficeThread::documentTaken()
{
    // From here on rows belong to the new current document. Both names are set under FNamesLock
    // for the scan thread's reads.
    FTakingName.clear();
    QMutexLocker hold(&FNamesLock);
    FCurrentShownName = FDocumentFile->shownName();
    FCurrentDisplayName = FDocumentFile->sharePointUrlNoCredentials();
}

void TOfficeThread::setStatus(const QString& text)
{
    // A status line needs no answer: the job goes on while the window
    // shows it, in order with the rows.
    toWindowLater([text](IJobStatusWindow& window) { window.setStatus(text); });
}

void TOfficeThread::sharePointWork(const QString& work)
{
    // An empty `work` ends the SharePoint progress display, and any other text updates it. The
    // call waits for the main thread.
    toWindow([work](IJobStatusWindow& window) {
        if (work.isEmpty())
            window.sharePointFinishWork();
        else
            window.sharePointProgressWork(work);
    });
}

void TOfficeThread::setTaskProgressPercentage(int percent)
{
    toWindowLater([percent](IJobStatusWindow& window) { window.setTaskProgressPercentage(percent); });
}

void TOfficeThread::addInfo(const QString& info)
{
    const QString name = currentShownName();
    const QString text = name + QStringLiteral(": ") + info;
    // Info rows carry number 0 and the current document's shown name, which leads the text.
    toWindow([name, text](IJobStatusWindow& window) { window.addInfoFile(0, name, text, QString()); });
}

void TOfficeThread::addError(const QString& error)
{
    const QString name = currentShownName();
    // Before any document has been taken the text is led by "App", for example "App: <error>".
    const QString text = (name.isEmpty() ? QStringLiteral("App") : name) + QStringLiteral(": ") + error;
    toWindow([name, text](IJobStatusWindow& window) { window.addErrorFile(0, name, text, QString()); });
}

namespace {

// A scan row's text: led by its subject, unless it names it first already.
QString scanRowText(const QString& text, const QString& subject)
{
    // With subject "a.docx", the text "a.docx: locked" stays as it is and "locked" becomes
    // "a.docx: locked". With an empty subject it becomes "App: locked".
    if (!subject.isEmpty() && text.startsWith(subject))
        return text;
    return (subject.isEmpty() ? QStringLiteral("App") : subject) + QStringLiteral(": ") + text;
}

} // namespace

void TOfficeThread::addScanError(const QString& text, const QString& subject)
{
    const QString row = scanRowText(text, subject);
    toWindow([subject, row](IJobStatusWindow& window) { window.addErrorFile(0, subject, row, QString()); });
}

void TOfficeThread::addScanInfo(const QString& text, const QString& subject)
{
    const QString row = scanRowText(text, subject);
    toWindow([subject, row](IJobStatusWindow& window) { window.addInfoFile(0, subject, row, QString()); });
}

void TOfficeThread::addErrorRowFor(int fileNumber, const QString& fileName, const QString& text,
                                   const QString& displayName)
{
    toWindow([=](IJobStatusWindow& window) { window.addErrorFile(fileNumber, fileName, text, displayName); });
}

QList<TOfficeThread::TChildRow> TOfficeThread::takeChildRows(bool justFind)
{
    // In a find-only job the rows count occurrences found; otherwise they count changes made.
    const QString format = justFind ? TranslateString(10030, QStringLiteral("%s - At least %d occurrence(s) found"))
                                    : TranslateString(10040, QStringLiteral("%s - At least %d change(s) made"));
    QList<TChildRow> rows;
    TStringList& lines = *FSettings->SearchLines();
    for (int i = 0; i < lines.Count(); ++i) {
        const TSearchLine* line = FSettings->SearchLine(i);
        // A marker line's changes are its line's: they are counted there.
        if (!line || line->ChangesCount() == 0 || line->isOverlapMarkerLine())
            continue;
        QString text;
        try {
            // A format that fails to fill in leaves its text unfilled rather than losing the row.
            text = Format(format, {line->Search_Box(), int(line->ChangesCount())});
        } catch (const Exception&) {
            text = format;
        }
        rows.append({line->Search_Box(), int(line->ChangesCount()), text});
    }
    if (!FRevisionChange.isEmpty())
        rows.append({QString(), 0, std::exchange(FRevisionChange, QString())});
    return rows;
}

// A document's row is shown while the job goes on with the next document:
// what it shows is read here, before the next document changes it.
void TOfficeThread::addChangedFile(const QString& text, int changes)
{
    const TRowDocument row = currentRowDocument();
    // Taking the child rows also consumes the revision change kept for this document.
    const QList<TChildRow> children = takeChildRows(FSettings->justfind);
    toWindowRow([=](IJobStatusWindow& window) {
        window.addChangedFile(row.number, row.name, text, changes, row.display);
        for (const TChildRow& child : children)
            window.addChildRow(TResultList::changed, child.term, child.count, child.text);
    });
}

void TOfficeThread::addNotChangedFile()
{
    const TRowDocument row = currentRowDocument();
    toWindowRow([=](IJobStatusWindow& window) { window.addNotChangedFile(row.number, row.name, row.display); });
}

void TOfficeThread::addErrorFile(const QString& text)
{
    const TRowDocument row = currentRowDocument();
    toWindowRow([=](IJobStatusWindow& window) { window.addErrorFile(row.number, row.name, text, row.display); });
}

void TOfficeThread::addErrorFileWithCounts(const QString& text)
{
    const TRowDocument row = currentRowDocument();
    const QList<TChildRow> children = takeChildRows(FSettings->justfind);
    toWindowRow([=](IJobStatusWindow& window) {
        window.addErrorFile(row.number, row.name, text, row.display);
        for (const TChildRow& child : children)
            window.addChildRow(TResultList::errors, child.term, child.count, child.text);
    });
}

void TOfficeThread::addLinkReport(const QString& text)
{
    const TRowDocument row = currentRowDocument();
    toWindow([=](IJobStatusWindow& window) { window.addLinkReport(row.number, row.name, text, row.display); });
}

void TOfficeThread::showOfficeVersion(const QString& text)
{
    toWindow([text](IJobStatusWindow& window) { window.setVersionText(text); });
}

void TOfficeThread::setChangesMadeText(const QString& text)
{
    toWindowLater([text](IJobStatusWindow& window) { window.setChangesMadeText(text); });
}

void TOfficeThread::hideNotRespondingDialog()
{
    toWindow([](IJobStatusWindow& window) { window.hideNotRespondingDialog(); });
}

void TOfficeThread::setTimeoutTimerEnabled(bool enabled)
{
    toWindowLater([enabled](IJobStatusWindow& window) { window.setTimeoutTimerEnabled(enabled); });
}

void TOfficeThread::restartTimeoutTimer()
{
    toWindowLater([](IJobStatusWindow& window) { window.restartTimeoutTimer(); });
}

void TOfficeThread::setProgressTimerEnabled(bool enabled)
{
    toWindow([enabled](IJobStatusWindow& window) { window.setProgressTimerEnabled(enabled); });
}

void TOfficeThread::doWarning(const QString& text)
{
    askUser(text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

int TOfficeThread::askInMainThread(int failed, const std::function<int(IJobStatusWindow*)>& question)
{
    int result = failed;
    // Only a worker thread takes FReportLock. The main thread can be running inside a worker's
    // report that already holds the lock, and locking there would deadlock.
    std::unique_ptr<QMutexLocker<QMutex>> hold;
    if (!isMainThread())
        hold = std::make_unique<QMutexLocker<QMutex>>(&FReportLock);
    SynchronizeAndWait(TThreadMethod{SyncTargetOf(this), [&] {
                                         IJobStatusWindow* window = FStatusWindow;
                                         // The stall watch is restored to the state it had before
                                         // the question; the progress timer is always switched
                                         // back on.
                                         const bool timeoutWasOn = window && window->timeoutTimerEnabled();
                                         if (window) {
                                             window->setTimeoutTimerEnabled(false);
                                             window->setProgressTimerEnabled(false);
                                         }
                                         try {
                                             result = question(window);
                                         } catch (...) {
                                             // A question that throws answers `failed`, so the job
                                             // never sees an exception from the main thread.
                                             result = failed;
                                         }
                                         // The question may have unlinked the window meanwhile.
                                         if (FStatusWindow) {
                                             FStatusWindow->setTimeoutTimerEnabled(timeoutWasOn);
                                             FStatusWindow->setProgressTimerEnabled(true);
                                         }
                                     }});
    return result;
}

int TOfficeThread::askReplaceInWindow(const TReplaceQuestion& question, QString& replacement)
{
    return askInMainThread(raCancel, [&](IJobStatusWindow* window) {
        // With the window gone there is no one to ask, so the occurrence is cancelled.
        return window ? window->askReplace(question, replacement) : int(raCancel);
    });
}

int TOfficeThread::askUser(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons)
{
    // The message box needs no status window; mrCancel is returned if showing it throws.
    return askInMainThread(mrCancel, [&](IJobStatusWindow*) { return MessageDlg(text, type, buttons, 0); });
}

void TOfficeThread::HandleException(const Exception& e)
{
    // An abort is matched by its class name and not shown again.
    if (e.className() == QLatin1String("EAbort"))
        return;
    const QString message = e.message();
    // A free call: shown even when the thread was asked to stop.
    Helper()->Synchronize(
        [](const QString& text) {
            // A widget still grabbing the mouse would take the clicks meant for the error box.
            if (QWidget* grabber = QWidget::mouseGrabber())
                grabber->releaseMouse();
            ShowError(text);
        },
        message, true);
}

void TOfficeThread::saveReport(const QString& fileName)
{
    // Through the main thread: a window closed meanwhile is never reached.
    // An error cannot travel back through the hand-off, so it is carried
    // back and becomes the job's error row: one of the report, not of the
    // document processed last.
    QString failure;
    toWindow([fileName, &failure](IJobStatusWindow& window) {
        try {
            window.saveReport(fileName);
        } catch (const Exception& e) {
            failure = e.message();
        }
    });
    if (!failure.isEmpty())
        addScanError(failure, fileName);
}

QString TOfficeThread::backupFile(const QString& fileName, const QString& sharePointUrl)
{
    QString backup;
    // Without a linked window the body never runs and the result stays empty.
    toWindow([&](IJobStatusWindow& window) { backup = window.backupFile(fileName, sharePointUrl); });
    return backup;
}

// --- control ---------------------------------------------------------------

bool TOfficeThread::checkTerminated()
{
    // The main thread cannot block here, because the resume it waits for comes through its own
    // events, so it processes them instead. A worker sleeps until the job is resumed or the thread
    // is terminated.
    if (isMainThread()) {
        QCoreApplication::processEvents();
    } else {
        std::unique_lock<std::mutex> hold(FPauseLock);
        FPauseChanged.wait(hold, [this] { return !FPaused || Terminated(); });
    }
    // An unlinked window counts as a stop, as does the window's stop flag.
    return !FStatusLinked || FFlags->terminated || Terminated();
}

void TOfficeThread::pauseJob()
{
    std::lock_guard<std::mutex> hold(FPauseLock);
    // No wake-up is needed: waiters only sleep while FPaused is true.
    FPaused = true;
}

void TOfficeThread::resumeJob()
{
    {
        std::lock_guard<std::mutex> hold(FPauseLock);
        FPaused = false;
    }
    // The waiter is notified after the lock is released, so it can take the lock at once.
    FPauseChanged.notify_all();
}

void TOfficeThread::requestTerminate()
{
    // The rows of the documents done so far are shown, not dropped with the
    // hand-offs still queued.
    if (isMainThread() && FStatusWindow)
        showQueuedRows(*FStatusWindow, SIZE_MAX);
    Terminate();
    // This wakes a paused job, so it sees Terminated at its check.
    FPauseChanged.notify_all();
}

void TOfficeThread::terminateFilesThread()
{
    // This only asks the scan to stop; it does not wait for it.
    if (FGetFilesThread)
        FGetFilesThread->Terminate();
}

void TOfficeThread::unlinkStatusWindow()
{
    FStatusLinked = false;
    FStatusWindow = nullptr;
}

void TOfficeThread::restartOffice()
{
    // Before officeConnected has been reported there is no program to restart.
    if (!FOfficeConnected || !FConnection)
        return;
    FConnection->restartStuckApplication();
}

// --- the job ---------------------------------------------------------------

void TOfficeThread::Execute()
{
    DefaultLogger()->logDebug(QStringLiteral("office thread is starting execution"));
    // The counters are reset here, in the job thread, before the scan thread starts adding to the
    // queue's totals.
    documentsChanged = 0;
    globalChanges = 0;
    FQueue.totalFiles = 0;
    FQueue.totalFolders = 0;
    DefaultLogger()->logDebug(QStringLiteral("starting file search thread"));
    FGetFilesThread->start();
    // Brings Office's security notices to the front while the job runs.
    auto watcher = std::make_unique<TOfficeWatcherThread>();
    watcher->start();
    try {
        toWindow([](IJobStatusWindow& window) { window.showWindow(); });
        // Lines too long for Word are searched as shorter phrases: the
        // report says which.
        for (const QString& note : FSettings->shortenedLineNotes)
            addScanInfo(note, QString());
        DefaultLogger()->logDebug(QStringLiteral("cleaning up search lines"));
        // Empty lines are dropped after the notes about shortened lines have been reported.
        dropEmptySearchLines(*FSettings);
        FFlags->startTimeMs = QDateTime::currentMSecsSinceEpoch();
        startProgressTimer();
        setTaskProgressPercentage(0);
        DefaultLogger()->logDebug(QStringLiteral("starting process"));
        runProcess();
        finishJob();
    } catch (const Exception& e) {
        endedByError(e);
    } catch (const std::exception& e) {
        // A standard exception becomes an Exception, so both end through the same path.
        endedByError(Exception(QString::fromLocal8Bit(e.what())));
    }
    // However the job ended, the restart file names its last document.
    FDocumentFile->restartFileWritten();
    // Never dropped: the main window's count must come down however the job
    // ended.
    Helper()->Synchronize(
        [](const QString&) {
            if (IJobHost* host = jobHost())
                host->reduceThreadCount();
        },
        QString(), true);
    // The watcher stops before the Office program is closed.
    watcher.reset();
    try {
        // A failure while closing is ignored, so the thread still ends.
        FConnection->closeOfficeApplication(false);
    } catch (...) {
    }
    DefaultLogger()->logDebug(QStringLiteral("office thread finished execution"));
}

void TOfficeThread::endedByError(const Exception& e)
{
    try {
        DefaultLogger()->logError(QStringLiteral("error processing files"), &e);
        HandleException(e);
        // Without an Office program the job cannot go on, so the window is released and unlinked
        // in the main thread.
        if (FConnection->noOfficeApplication()) {
            toWindow([this](IJobStatusWindow& window) {
                window.release();
                unlinkStatusWindow();
            });
        }
    } catch (...) {
        // Reporting the error failed too; the job still ends in order.
    }
}

void TOfficeThread::finishJob()
{
    // A restart file that could not be written is a row of the job's
    // results (and of its report).
    FDocumentFile->restartFileWritten();
    const int totalFiles = FQueue.totalFiles;
    DefaultLogger()->logDebug(QStringLiteral("processed %d files and %d folders"), {totalFiles, int(FQueue.totalFolders)});
    // A resumed job whose restart document was the last one matched files:
    // it has nothing left to do, which is no error. A job that could not
    // start Word said so and took no document.
    const bool resumedAfterLast = FGetFilesThread && !FSettings->RestartFileName().isEmpty() &&
                                  !FGetFilesThread->waitingForRightFile();
    // A job that matched nothing shows the reason as an error row, a changed row with 0 changes
    // and a not-changed row.
    if (totalFiles == 0 && !FConnection->noOfficeApplication() && !resumedAfterLast) {
        QString text;
        switch (FSettings->FileMode()) {
        // Mode 0 names the start folder followed by the file type, with a note when a date or time
        // filter is set. Mode 1 names the list file. Any other mode names the list of files.
        case 0:
            text = QStringLiteral("No files matched your search path of ") + FSettings->StartFolder() +
                   FSettings->FileType();
            if (FSettings->HasStartDate() || FSettings->HasEndDate() || FSettings->HasStartTime() ||
                FSettings->HasEndTime())
                text += QStringLiteral(" with configured date/time filtering.");
            break;
        case 1:
            text = QStringLiteral("No files matched the contents of your list file ") + FSettings->ListFileName();
            break;
        default:
            text = QStringLiteral("No files matched your list of files");
            break;
        }
        addErrorFile(text);
        fileChanges = 0;
        addChangedFile(text, 0);
        addNotChangedFile();
    }
    setTaskProgressPercentage(100);
    const bool interrupted = FFlags->terminated;
    // A stopped job counts the documents it took; those still queued or not
    // yet found were never opened.
    const int processed = interrupted ? FDocumentsProcessed.load() : totalFiles;
    QString status;
    if (FSettings->justfind) {
        status = interrupted
                     ? TranslateFormat(5230,
                                       QStringLiteral("Interrupted by user. %d documents contained the search text (%d processed)"),
                                       {documentsChanged, processed})
                     : TranslateFormat(5220, QStringLiteral("Complete. %d documents contained the search text (%d processed)"),
                                       {documentsChanged, processed});
    } else {
        status = interrupted ? TranslateFormat(5120, QStringLiteral("Interrupted by user. %d documents changed (%d processed)"),
                                               {documentsChanged, processed})
                             : TranslateFormat(5110, QStringLiteral("Complete. %d documents changed (%d processed)"),
                                               {documentsChanged, processed});
    }
    setStatus(status);
    if (!FSettings->reportFilename.isEmpty())
        saveReport(FSettings->reportFilename);
    // The window may have been unlinked, for example by a confirmed cancel, so the completion step
    // is skipped.
    if (!FStatusLinked)
        return;
    // Completed or released, the window no longer knows the job, and the job
    // must not reach it again.
    toWindow([this](IJobStatusWindow& window) {
        // A visible window beeps and is marked complete; a hidden one is only released.
        if (window.windowVisible()) {
            QApplication::beep();
            window.complete();
        } else {
            window.release();
        }
        unlinkStatusWindow();
    });
}

} // namespace scribane
