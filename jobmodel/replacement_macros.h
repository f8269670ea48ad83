#pragma once
// The "@" macros of a replacement text ("@INPUTFILE", "@DATE", "@CLIPBOARD",
// "@ENV_HOME", ...), expanded for one document. The clock, the environment
// variables and the clipboard come from replaceable sources, so the
// expansion can be checked with fixed values.
//
// Expanded values may hold private text (clipboard, environment): they are
// never written to the log.

#include <QDateTime>
#include <QString>

#include <functional>

namespace scribane {

struct TReplacementMacroSources {
    // The local date and time now.
    std::function<QDateTime()> now;
    // An environment variable; empty when it is not set.
    std::function<QString(const QString& name)> variable;
    // The text on the clipboard; empty when there is none.
    std::function<QString()> clipboardText;
    // A number from 0 to bound - 1.
    std::function<int(int bound)> random;
};

// The sources of a running program: the environment service's clock and
// variables, the clipboard read in the main thread (a worker waits for it),
// the process's pseudo-random generator.
TReplacementMacroSources defaultReplacementMacroSources();

// Whether `text` holds a macro, which its expansion then reads (it may read
// the document's name).
bool HoldsReplacementMacros(const QString& text);

// `text` with every macro expanded for the document `fileName` (full path).
// Never fails: an unknown name comes back as "@" and the name in upper case.
QString ExpandReplacementMacros(const QString& text, const QString& fileName,
                                const TReplacementMacroSources& sources);
QString ExpandReplacementMacros(const QString& text, const QString& fileName);
// The same; `fileAlone` tells whether the result came of the text and the
// file name alone (no clock, variable, clipboard or random macro), so that
// every expansion for the same document gives it again.
QString ExpandReplacementMacros(const QString& text, const QString& fileName,
                                const TReplacementMacroSources& sources, bool& fileAlone);
QString ExpandReplacementMacros(const QString& text, const QString& fileName, bool& fileAlone);

} // namespace scribane
