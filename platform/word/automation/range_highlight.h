#pragma once
// Range.HighlightColorIndex: the w:highlight of a span's runs, read and set
// through the story text (runs are split at the span's ends, every other
// property stays, and live ranges stay where they were).

namespace scribane::word {

class StoryText;
struct RangeState;

namespace HighlightIndex {
inline constexpr int None = 0;
inline constexpr int Last = 16;          // WdColorIndex 1–16 are the highlight colours
inline constexpr int Undefined = 9999999; // mixed highlight
} // namespace HighlightIndex

// The WdColorIndex of the highlight over [start, end): 0 none, 1–16 a
// colour, Undefined when its characters differ. Paragraph marks count only
// when the span holds nothing else; a collapsed span reads the character
// before it.
int highlightColorIndex(const StoryText& text, int start, int end);

// Highlights every run of [start, end) with colour `index` (1–16), or
// removes the highlight (0). False when the span is empty.
bool applyHighlightColorIndex(StoryText& text, int start, int end, int index);

// Range.HighlightColorIndex of a range, and its put: an index outside 0–16
// raises, and so does an edit the document's protection forbids.
int rangeHighlightColorIndex(RangeState& range);
void setRangeHighlightColorIndex(RangeState& range, int index);

} // namespace scribane::word
