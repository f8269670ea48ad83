#pragma once
// The documents of a finished job as its status window lists them, by what
// happened to their files: changed (written; a search-only job: with hits),
// unchanged (not written, no error row) and failed (not written, with an
// error row of its own); and the one line an unattended run ends with.

#include <QString>

namespace scribane {

class TTstatusForm;

struct TJobCounts {
    // Documents the job wrote (search only: with hits), with or without
    // error rows; changedWithErrors of them have error rows of their own.
    int changed = 0;
    int changedWithErrors = 0;
    // Documents not written: without error rows, and with them.
    int unchanged = 0;
    int failed = 0;
    // Rows of the error list that belong to no document (the scan's rows,
    // which name what they are about: a file, a folder, a library).
    int otherErrors = 0;
    // The job only searched: its documents have hits or none, never changes.
    bool searchOnly = false;

    int processed() const { return changed + unchanged + failed; }
    TJobCounts& operator+=(const TJobCounts& other);
};

// A document is changed when it has a top-level row in the changed list. An
// error row belongs to the document of its number, or, numbered 0, to the
// document whose rows carry the same file name (the rows the job adds while
// it works on a document); any other error row is one of no document.
TJobCounts CountDocuments(const TTstatusForm& window);

// "Scribane: 12 documents processed: 10 changed (2 with errors), 1 unchanged,
// 1 failed; report: <file>; log: <file>" ("report: none" without one; the
// part in brackets only when a changed document has errors), with ", <n>
// other errors" after "failed" when rows belong to no document. A
// search-only job says "<n> with hits, <n> without" instead of changed and
// unchanged.
QString SummaryLine(const TJobCounts& counts, const QString& report, const QString& log);

// What the window's title adds to the job's own end text ("Complete. 10
// documents changed (12 processed)"): ", 2 of them with errors, 1 failed,
// 3 other errors", each part only when its number is not 0.
QString EndingCounts(const TJobCounts& counts);

} // namespace scribane
