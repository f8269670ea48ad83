#pragma once
// The answers of the replace prompt, kept per search line for the job, and
// the question the job thread hands to the main thread for one occurrence.

#include <QString>

namespace scribane {

// The prompt's modal results. The file-wide answers (20, 21) end with their
// document; the job-wide ones (22, 23) last for the job.
enum TReplaceAnswer : int {
    raNone = 0,
    raCancel = 2,
    raReplace = 6,
    raSkip = 7,
    raReplaceInFile = 20,
    raSkipFile = 21,
    raReplaceAll = 22,
    raAlwaysSkip = 23,
};

// Whether an answer replaces the occurrence asked about.
inline bool replacesOccurrence(int answer)
{
    return answer == raReplace || answer == raReplaceInFile || answer == raReplaceAll;
}

// The search information a question shows: "Find what:" and "Replace with:"
// on two lines.
inline QString searchInformation(const QString& search, const QString& replace)
{
    return QStringLiteral("Find what:") + search + QStringLiteral("\r\n") + QStringLiteral("Replace with:") + replace;
}

struct TReplaceQuestion {
    // The text found (shown, and dumped in hexadecimal).
    QString found;
    // "Find what:" ... "Replace with:" ...
    QString extra;
    // The document's path.
    QString fileName;
    // The line's previous answer: its button takes the focus.
    int lastResponse = raNone;
    // Asked from a Word range: the prompt is sized to its buttons and the
    // main and status windows hide while it shows.
    bool fromRange = false;
};

} // namespace scribane
