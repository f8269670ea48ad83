#pragma once
// The one-line summary of a search line's formatting that the grid shows
// under a Find or Replace text: every argument set's changed values, set
// after set, and the text cut at a word when the cell is too narrow.

#include <QString>

#include <functional>

class QFontMetrics;

namespace scribane {

namespace officedialogs {
class TOfficeDialogArgumentsList;
}

// Each set's ChangedAsString followed by "; ", in list order, without the
// trailing blanks: "Bold, Italic; Style: Heading 1;". A set without
// changes adds "; " alone; no list or an empty one gives "".
QString FormatSummary(const officedialogs::TOfficeDialogArgumentsList* list);

// The width of a text in whatever unit the caller draws in.
using TTextWidth = std::function<int(const QString& text)>;

// The text as it fits `width` on one line: unchanged when it fits, else
// cut after its last whole word that leaves room for an ellipsis ("…"),
// the blanks, commas, colons and semicolons before the cut dropped; a first word too long
// by itself is cut within it. Nothing fits: "".
QString ElideAtWord(const QString& text, int width, const TTextWidth& measure);
QString ElideAtWord(const QString& text, int width, const QFontMetrics& metrics);

} // namespace scribane
