/*
 * Records what the engine sends to its status window, so tests can check it afterwards. Each entry
 * point first counts in offMainThread any call made off the main thread, then stores its arguments
 * in public fields or counters. Result rows of every kind go through add, which calls the optional
 * onRow hook and then appends under FLock; statuses go the same way through onStatus and
 * FStatuses. The accessors at the end copy these lists under the same lock.
 */
#include "tests/engine/recording_status_window.h"

#include "foundation/threads/main_thread.h"

#include <QFile>

namespace scribane::testing {

namespace {
// Builds one result row. Callers that have no count pass -1.
RecordedRow makeRow(TResultList list, int fileNumber, const QString& fileName, const QString& text, int count,
                    const QString& displayName)
{
    RecordedRow row;
    row.list = list;
    row.fileNumber = fileNumber;
    row.fileName = fileName;
    row.text = text;
    row.count = count;
    row.displayName = displayName;
    return row;
}
} // namespace

void RecordingStatusWindow::mainThreadOnly()
{
    // Off-thread calls are only counted, not rejected, so a test checks offMainThread once the job
    // is done.
    if (!isMainThread())
        ++offMainThread;
}

void RecordingStatusWindow::linkJob(IJobControl* linked)
{
    mainThreadOnly();
    ++linkCalls;
    job = linked;
}

void RecordingStatusWindow::setOfficeProgram(const QString& program, const QString& process, int)
{
    mainThreadOnly();
    msapp = program;
    processName = process;
}

void RecordingStatusWindow::setJobType(bool find, bool backup)
{
    mainThreadOnly();
    justFind = find;
    backupMode = backup;
}

void RecordingStatusWindow::setStatus(const QString& text)
{
    mainThreadOnly();
    // The hook runs before the lock is taken. std::mutex is not recursive, so a hook that calls
    // statuses() would otherwise deadlock.
    if (onStatus)
        onStatus(text);
    std::lock_guard<std::mutex> hold(FLock);
    FStatuses << text;
}

void RecordingStatusWindow::setTaskProgressPercentage(int percent)
{
    mainThreadOnly();
    percentages.push_back(percent);
}

void RecordingStatusWindow::add(RecordedRow row)
{
    mainThreadOnly();
    if (onRow)
        onRow(row);
    std::lock_guard<std::mutex> hold(FLock);
    FRows.push_back(std::move(row));
}

void RecordingStatusWindow::addChangedFile(int fileNumber, const QString& fileName, const QString& text, int count,
                                           const QString& displayName)
{
    add(makeRow(TResultList::changed, fileNumber, fileName, text, count, displayName));
}

void RecordingStatusWindow::addNotChangedFile(int fileNumber, const QString& fileName, const QString& displayName)
{
    add(makeRow(TResultList::notChanged, fileNumber, fileName, QString(), -1, displayName));
}

void RecordingStatusWindow::addErrorFile(int fileNumber, const QString& fileName, const QString& text,
                                         const QString& displayName)
{
    add(makeRow(TResultList::errors, fileNumber, fileName, text, -1, displayName));
}

void RecordingStatusWindow::addInfoFile(int fileNumber, const QString& fileName, const QString& text,
                                        const QString& displayName)
{
    add(makeRow(TResultList::infos, fileNumber, fileName, text, -1, displayName));
}

void RecordingStatusWindow::addLinkReport(int fileNumber, const QString& fileName, const QString& text,
                                          const QString& displayName)
{
    // A link row's text starts with the file name: "a.docx" and "broken" give "a.docx:broken".
    add(makeRow(TResultList::links, fileNumber, fileName, fileName + QStringLiteral(":") + text, -1, displayName));
}

void RecordingStatusWindow::addChildRow(TResultList list, const QString& term, int count, const QString& text)
{
    // Child rows carry file number 0, no file name and a term, which tells them apart from file
    // rows.
    RecordedRow row = makeRow(list, 0, QString(), text, count, QString());
    row.child = true;
    row.term = term;
    add(std::move(row));
}

void RecordingStatusWindow::setVersionText(const QString& text)
{
    mainThreadOnly();
    versionText = text;
}

int RecordingStatusWindow::askReplace(const TReplaceQuestion& question, QString& replacement)
{
    mainThreadOnly();
    // FLock stays held for the whole question, so add, statuses() and the other accessors wait on
    // any other thread until the prompt answers.
    std::lock_guard hold(FLock);
    return replacePrompt.ask(question, replacement);
}

void RecordingStatusWindow::setChangesMadeText(const QString&)
{
    mainThreadOnly();
}

void RecordingStatusWindow::setTimeoutTimerEnabled(bool enabled)
{
    mainThreadOnly();
    FTimeoutTimer = enabled;
}

void RecordingStatusWindow::restartTimeoutTimer()
{
    mainThreadOnly();
    ++timeoutRestarts;
    FTimeoutTimer = true;
}

void RecordingStatusWindow::setProgressTimerEnabled(bool enabled)
{
    mainThreadOnly();
    progressTimer = enabled;
}

void RecordingStatusWindow::showWindow()
{
    mainThreadOnly();
    FVisible = visible;
}

void RecordingStatusWindow::complete()
{
    mainThreadOnly();
    ++completed;
    // Both ending calls drop the job pointer that linkJob set.
    job = nullptr;
}

void RecordingStatusWindow::release()
{
    mainThreadOnly();
    ++released;
    job = nullptr;
}

QString RecordingStatusWindow::backupFile(const QString& fileName, const QString&)
{
    mainThreadOnly();
    backups << fileName;
    // The extension is replaced only when the last dot comes after the last slash: "/t/a.docx"
    // gives "/t/a.bak", and "/t/d.v2/f" gives "/t/d.v2/f.bak".
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString target = (dot > slash ? fileName.left(dot) : fileName) + QStringLiteral(".bak");
    // QFile::copy does not overwrite an existing file, so any earlier backup is removed first.
    QFile::remove(target);
    QFile::copy(fileName, target);
    return target;
}

void RecordingStatusWindow::saveReport(const QString& fileName)
{
    mainThreadOnly();
    reportsSaved << fileName;
    // Counts reports saved after complete or release, so a test can tell reports written after the
    // job's end.
    if (completed || released)
        ++reportsAfterEnd;
}

// Returns a copy of the rows of one list, in the order they were added.
std::vector<RecordedRow> RecordingStatusWindow::rows(TResultList list) const
{
    std::lock_guard<std::mutex> hold(FLock);
    std::vector<RecordedRow> result;
    for (const RecordedRow& row : FRows)
        if (row.list == list)
            result.push_back(row);
    return result;
}

std::vector<RecordedRow> RecordingStatusWindow::allRows() const
{
    std::lock_guard<std::mutex> hold(FLock);
    return FRows;
}

QStringList RecordingStatusWindow::statuses() const
{
    std::lock_guard<std::mutex> hold(FLock);
    return FStatuses;
}

QString RecordingStatusWindow::lastStatus() const
{
    std::lock_guard<std::mutex> hold(FLock);
    return FStatuses.isEmpty() ? QString() : FStatuses.last();
}

} // namespace scribane::testing
