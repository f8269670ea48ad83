#pragma once
// A replacement too long for Word's replace box goes in passes: the first
// replaces each hit with the first chunk and a continuation marker, each
// further pass replaces the marker with the next chunk (and a new marker
// while more follows). This unit cuts the chunks and chooses the marker.

#include <QString>

namespace scribane {

// The longest replacement Word takes in one pass.
constexpr qsizetype MaxSinglePassReplacement = 254;
// The longest chunk of a chained replacement (a marker follows it).
constexpr qsizetype MaxReplacementChunk = 115;

// The length of the next chunk of `remainder`: at most `limit`, never ending
// on "^" or a carriage return, and never cutting one of Word's codes ("^p",
// "^0151", "^u8212"), a "\" escape, an "@" macro or a surrogate pair in two.
// Only a remainder that allows no such cut gives a single character, or its
// first code whole.
qsizetype nextChunkLength(const QString& remainder, qsizetype limit = MaxReplacementChunk);

// Why the rest of a chained replacement (what follows its first chunk)
// cannot go in: the later passes find the marker as plain text, so "^&"
// (the found text) and, in a wildcard line, "\1" to "\9" (groups of the
// hit) would take the marker's text instead. "" when it can go in.
QString uncarriedReference(const QString& rest, bool wildcards);
// The rest of a wildcard line's replacement as plain text for those passes:
// each "\" escape stands for the character after it.
QString withoutWildcardEscapes(const QString& rest);

// The marker for chaining `replacement` (its macros expanded) into a range
// whose text is `rangeText`: "##!##" when its middle character can come from
// nowhere else (neither text holds "!" and the replacement holds no "^", so
// no code can write one), else "##" + a private-use character neither text
// holds. Every hit of such a marker is then a marker a pass inserted: any
// hit must hold the middle character, which only the markers hold, so hits
// cannot overlap text the job did not write.
QString continuationMarkerFor(const QString& rangeText, const QString& replacement);

} // namespace scribane
