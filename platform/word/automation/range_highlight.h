#pragma once
// Range.HighlightColorIndex and Range.HighlightColor: the w:highlight of a
// span's runs, read and set through the story text (runs are split at the
// span's ends, every other property stays, and live ranges stay where they
// were). A highlight is one of 16 named colours, so a colour value is taken
// only when it is exactly one of them.

namespace scribane::word {

class StoryText;
struct RangeState;

namespace HighlightIndex {
inline constexpr int None = 0;
inline constexpr int Last = 16;          // WdColorIndex 1–16 are the highlight colours
inline constexpr int Undefined = 9999999; // mixed highlight
} // namespace HighlightIndex

// WdColor values (0x00BBGGRR): automatic stands for no highlight, undefined
// for a mixed one.
namespace HighlightColor {
inline constexpr int Automatic = int(0xFF000000);
inline constexpr int Undefined = 9999999;
} // namespace HighlightColor

// The colour value of highlight index 1–16; Automatic for 0 and Undefined
// for a mixed highlight.
int highlightColorOfIndex(int index);
// The highlight index of a colour value: 0 for Automatic, else the index
// whose colour it is exactly; -1 for any other colour.
int highlightIndexOfColor(int color);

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
// Range.HighlightColor: the colour value of the range's highlight; a put of
// a colour no highlight has raises, naming the colour.
int rangeHighlightColor(RangeState& range);
void setRangeHighlightColor(RangeState& range, int color);

} // namespace scribane::word
