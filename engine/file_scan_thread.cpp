/*
 * Fills the job's document queue from the list setting. Each non-empty line is trimmed, made
 * absolute, and queued only when it names an existing file. The end of the list publishes
 * noMoreFiles and then a final filesAvailable, also when the thread was terminated early.
 */
#include "engine/file_scan_thread.h"

#include "engine/document_queue.h"
#include "jobmodel/office_base.h"

#include <QDir>
#include <QFileInfo>

// First cut: the list of files only (one path a line). The full scan replaces
// this file.

namespace scribane {

TGetFilesThread::TGetFilesThread(IScanReporter& parent, TOfficeBase& settings, TDocumentQueue& queue)
    : FParent(parent), FSettings(settings), FQueue(queue)
{
    FWaitingForRightFile = !FSettings.RestartFileName().isEmpty();
}

TGetFilesThread::~TGetFilesThread()
{
    FQueue.clear();
    WaitFor();
}

void TGetFilesThread::addFile(const QString& fileName)
{
    // Upper-casing makes "A.doc" and "a.DOC" one entry; the spelling met first is the one queued.
    const QString upper = fileName.toUpper();
    if (FAllFoundFiles.contains(upper))
        return;
    FAllFoundFiles.insert(upper);
    FQueue.add(fileName);
    FQueue.filesAvailable.set();
    ++FQueue.totalFiles;
}

void TGetFilesThread::Execute()
{
    const QStringList entries = FSettings.ListOfFiles().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (Terminated())
            break;
        const QString path = QFileInfo(entry.trimmed()).absoluteFilePath();
        if (QFileInfo(path).isFile())
            addFile(path);
    }
    FQueue.noMoreFiles = true;
    FQueue.filesAvailable.set();
}

} // namespace scribane
