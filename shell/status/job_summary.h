#pragma once
// The documents of a finished job as its status window lists them: changed,
// unchanged and failed (a document with at least one error row of its own
// that is neither changed nor unchanged), and the one line an unattended
// run ends with.

#include <QString>

namespace scribane {

class TTstatusForm;

struct TJobCounts {
    int changed = 0;
    int unchanged = 0;
    int failed = 0;
    // Rows of the error list that belong to no document (a scan's errors).
    int otherErrors = 0;

    int processed() const { return changed + unchanged + failed; }
    TJobCounts& operator+=(const TJobCounts& other);
};

TJobCounts CountDocuments(const TTstatusForm& window);

// "Scribane: 3 documents processed: 1 changed, 1 unchanged, 1 failed;
// report: <file>; log: <file>" ("report: none" without one), with
// ", <n> other errors" after "failed" when rows belong to no document.
QString SummaryLine(const TJobCounts& counts, const QString& report, const QString& log);

} // namespace scribane
