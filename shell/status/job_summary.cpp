/*
 * Counts the documents of a finished job from the status window's three result lists, and turns
 * those counts into the unattended run's last line and the window title's tail. CountDocuments
 * collects the numbered top-level rows of each list into sets of document numbers. It ties each
 * error row to a document by its number or by its file name, and takes the counts from differences
 * and intersections of those sets. SummaryLine and EndingCounts only format a TJobCounts, which
 * operator+= can sum over several jobs beforehand.
 */
#include "shell/status/job_summary.h"

#include "shell/status/result_node.h"
#include "shell/status/status_window.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>

namespace scribane {

namespace {

// Calls visit only for top-level rows that carry a record with a document number above 0; child
// rows, rows of another kind and unnumbered rows are skipped.
template <class Visit>
void eachDocumentRow(const QTreeWidget& list, Visit visit)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (const TResultNodeData* data = TResultNodeItem::dataOf(list.topLevelItem(i)); data && data->fileNumber > 0)
            visit(*data);
}

} // namespace

TJobCounts& TJobCounts::operator+=(const TJobCounts& other)
{
    changed += other.changed;
    changedWithErrors += other.changedWithErrors;
    unchanged += other.unchanged;
    failed += other.failed;
    otherErrors += other.otherErrors;
    // A sum is search-only as soon as any of its parts is.
    searchOnly = searchOnly || other.searchOnly;
    return *this;
}

TJobCounts CountDocuments(const TTstatusForm& window)
{
    TJobCounts counts;
    counts.searchOnly = window.searchOnly();
    const QTreeWidget& changed = *window.list(TResultList::changed);
    const QTreeWidget& unchanged = *window.list(TResultList::notChanged);
    const QTreeWidget& errors = *window.list(TResultList::errors);
    // The documents, by the file name their rows carry. The link to the
    // troubleshooting guide a job without changes adds is none.
    QHash<QString, int> documents;
    // Sets, so a document listed twice counts once; a number found both under changed and under
    // another list ends up counted as changed, by the subtraction further down.
    QSet<int> written;
    QSet<int> notWritten;
    const auto note = [&documents](const TResultNodeData& row) {
        if (!row.filename.isEmpty())
            documents.insert(row.filename, row.fileNumber);
    };
    eachDocumentRow(changed, [&](const TResultNodeData& row) {
        note(row);
        written.insert(row.fileNumber);
    });
    eachDocumentRow(unchanged, [&](const TResultNodeData& row) {
        note(row);
        notWritten.insert(row.fileNumber);
    });
    eachDocumentRow(errors, [&](const TResultNodeData& row) {
        note(row);
        notWritten.insert(row.fileNumber);
    });

    QSet<int> withErrors;
    for (int i = 0; i < errors.topLevelItemCount(); ++i) {
        const TResultNodeData* data = TResultNodeItem::dataOf(errors.topLevelItem(i));
        if (!data)
            continue;
        // Numbered error rows are already in notWritten from the pass above; a row numbered 0
        // takes the number of the document whose rows carry its file name, and only a row matching
        // neither is counted as another error.
        if (data->fileNumber > 0)
            withErrors.insert(data->fileNumber);
        else if (!data->filename.isEmpty() && documents.contains(data->filename))
            withErrors.insert(documents.value(data->filename));
        else
            ++counts.otherErrors;
    }
    // Example: changed {1,2}, unchanged {3}, error rows #2, #4, an unnumbered row with document
    // 3's file and an unnumbered row without a file give written {1,2}, notWritten {3,4},
    // withErrors {2,3,4} and otherErrors 1; so changed 2, changedWithErrors 1, failed 2, unchanged
    // 0.
    notWritten -= written;
    counts.changed = int(written.size());
    counts.changedWithErrors = int(QSet<int>(written).intersect(withErrors).size());
    counts.failed = int(QSet<int>(notWritten).intersect(withErrors).size());
    counts.unchanged = int(notWritten.size()) - counts.failed;
    return counts;
}

QString SummaryLine(const TJobCounts& counts, const QString& report, const QString& log)
{
    // Files the scan skipped (read-only, unreadable) are no processed
    // documents, but an unattended run must not hide them behind "0 failed".
    const QString others = counts.otherErrors > 0 ? QStringLiteral(", %1 other errors").arg(counts.otherErrors) : QString();
    const QString withErrors =
        counts.changedWithErrors > 0 ? QStringLiteral(" (%1 with errors)").arg(counts.changedWithErrors) : QString();
    const QString kinds = counts.searchOnly ? QStringLiteral("%1 with hits%2, %3 without") : QStringLiteral("%1 changed%2, %3 unchanged");
    // The last arg fills %4, %5 and %6 in a single pass, so a percent sign followed by digits in
    // the report or log path is not treated as another marker.
    return QStringLiteral("Scribane: %1 documents processed: %2, %3 failed%4; report: %5; log: %6")
        .arg(counts.processed())
        .arg(kinds.arg(counts.changed).arg(withErrors).arg(counts.unchanged))
        .arg(counts.failed)
        .arg(others, report.isEmpty() ? QStringLiteral("none") : report, log);
}

QString EndingCounts(const TJobCounts& counts)
{
    QString ending;
    if (counts.changedWithErrors > 0)
        ending += QStringLiteral(", %1 of them with errors").arg(counts.changedWithErrors);
    if (counts.failed > 0)
        ending += QStringLiteral(", %1 failed").arg(counts.failed);
    if (counts.otherErrors > 0)
        ending += QStringLiteral(", %1 other errors").arg(counts.otherErrors);
    return ending;
}

} // namespace scribane
