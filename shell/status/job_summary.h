#pragma once
// The documents of a finished job as its status window lists them: changed,
// unchanged and failed (a document with at least one error row of its own,
// whatever other row it has), and the one line an unattended run ends with.

#include <QString>

namespace scribane {

class TTstatusForm;

struct TJobCounts {
    // Changed (search only: with hits) and unchanged (without hits)
    // documents that have no error row.
    int changed = 0;
    int unchanged = 0;
    int failed = 0;
    // Rows of the error list that belong to no document (a scan's errors).
    int otherErrors = 0;
    // The job only searched: its documents have hits or none, never changes.
    bool searchOnly = false;

    int processed() const { return changed + unchanged + failed; }
    TJobCounts& operator+=(const TJobCounts& other);
};

// An error row belongs to the document of its number, or, numbered 0, to the
// document whose rows carry the same file name (the rows the job adds while
// it works on a document); any other error row is one of no document.
TJobCounts CountDocuments(const TTstatusForm& window);

// "Scribane: 3 documents processed: 1 changed, 1 unchanged, 1 failed;
// report: <file>; log: <file>" ("report: none" without one), with
// ", <n> other errors" after "failed" when rows belong to no document. A
// search-only job says "<n> with hits, <n> without" instead of changed and
// unchanged.
QString SummaryLine(const TJobCounts& counts, const QString& report, const QString& log);

} // namespace scribane
