#include "shell/status/job_summary.h"

#include "shell/status/result_node.h"
#include "shell/status/status_window.h"

#include <QSet>
#include <QTreeWidget>

namespace scribane {

namespace {

// The document numbers of a list's rows (0, no document, left out).
QSet<int> documentNumbers(const QTreeWidget& list)
{
    QSet<int> numbers;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (const TResultNodeData* data = TResultNodeItem::dataOf(list.topLevelItem(i)); data && data->fileNumber > 0)
            numbers.insert(data->fileNumber);
    return numbers;
}

// The rows of a list that stand for a document: the link to the
// troubleshooting guide a job without changes adds is none.
int documentRows(const QTreeWidget& list)
{
    int rows = 0;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (const TResultNodeData* data = TResultNodeItem::dataOf(list.topLevelItem(i)); data && data->fileNumber > 0)
            ++rows;
    return rows;
}

} // namespace

TJobCounts& TJobCounts::operator+=(const TJobCounts& other)
{
    changed += other.changed;
    unchanged += other.unchanged;
    failed += other.failed;
    otherErrors += other.otherErrors;
    return *this;
}

TJobCounts CountDocuments(const TTstatusForm& window)
{
    TJobCounts counts;
    const QTreeWidget& changed = *window.list(TResultList::changed);
    const QTreeWidget& unchanged = *window.list(TResultList::notChanged);
    const QTreeWidget& errors = *window.list(TResultList::errors);
    counts.changed = documentRows(changed);
    counts.unchanged = documentRows(unchanged);
    const QSet<int> done = documentNumbers(changed) + documentNumbers(unchanged);
    const QSet<int> failed = documentNumbers(errors) - done;
    counts.failed = int(failed.size());
    for (int i = 0; i < errors.topLevelItemCount(); ++i) {
        const TResultNodeData* data = TResultNodeItem::dataOf(errors.topLevelItem(i));
        if (!data || data->fileNumber <= 0)
            ++counts.otherErrors;
    }
    return counts;
}

QString SummaryLine(const TJobCounts& counts, const QString& report, const QString& log)
{
    // Files the scan skipped (read-only, unreadable) are no processed
    // documents, but an unattended run must not hide them behind "0 failed".
    const QString others = counts.otherErrors > 0 ? QStringLiteral(", %1 other errors").arg(counts.otherErrors) : QString();
    return QStringLiteral("Scribane: %1 documents processed: %2 changed, %3 unchanged, %4 failed%5; report: %6; log: %7")
        .arg(counts.processed())
        .arg(counts.changed)
        .arg(counts.unchanged)
        .arg(counts.failed)
        .arg(others, report.isEmpty() ? QStringLiteral("none") : report, log);
}

} // namespace scribane
