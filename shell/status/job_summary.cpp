#include "shell/status/job_summary.h"

#include "shell/status/result_node.h"
#include "shell/status/status_window.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>

namespace scribane {

namespace {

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
    unchanged += other.unchanged;
    failed += other.failed;
    otherErrors += other.otherErrors;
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
    const auto note = [&documents](const TResultNodeData& row) {
        if (!row.filename.isEmpty())
            documents.insert(row.filename, row.fileNumber);
    };
    eachDocumentRow(changed, note);
    eachDocumentRow(unchanged, note);
    eachDocumentRow(errors, note);

    QSet<int> failed;
    for (int i = 0; i < errors.topLevelItemCount(); ++i) {
        const TResultNodeData* data = TResultNodeItem::dataOf(errors.topLevelItem(i));
        if (!data)
            continue;
        if (data->fileNumber > 0)
            failed.insert(data->fileNumber);
        else if (!data->filename.isEmpty() && documents.contains(data->filename))
            failed.insert(documents.value(data->filename));
        else
            ++counts.otherErrors;
    }
    counts.failed = int(failed.size());
    QSet<int> counted = failed;
    const auto countIn = [&counted](const QTreeWidget& list, int& total) {
        eachDocumentRow(list, [&](const TResultNodeData& row) {
            if (!counted.contains(row.fileNumber)) {
                counted.insert(row.fileNumber);
                ++total;
            }
        });
    };
    countIn(changed, counts.changed);
    countIn(unchanged, counts.unchanged);
    return counts;
}

QString SummaryLine(const TJobCounts& counts, const QString& report, const QString& log)
{
    // Files the scan skipped (read-only, unreadable) are no processed
    // documents, but an unattended run must not hide them behind "0 failed".
    const QString others = counts.otherErrors > 0 ? QStringLiteral(", %1 other errors").arg(counts.otherErrors) : QString();
    const QString kinds = counts.searchOnly ? QStringLiteral("%1 with hits, %2 without") : QStringLiteral("%1 changed, %2 unchanged");
    return QStringLiteral("Scribane: %1 documents processed: %2, %3 failed%4; report: %5; log: %6")
        .arg(counts.processed())
        .arg(kinds.arg(counts.changed).arg(counts.unchanged))
        .arg(counts.failed)
        .arg(others, report.isEmpty() ? QStringLiteral("none") : report, log);
}

} // namespace scribane
