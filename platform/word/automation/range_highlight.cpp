/*
 * Converts between w:highlight names, highlight indexes 0–16 and colour values, and reads or sets
 * a span's highlight through StoryText. A read walks the paragraph pieces that overlap the span
 * and folds their indexes into one value, tracking paragraph, cell and row marks apart from other
 * pieces. A write validates the index, skips the edit when the span already has it, reformats
 * through a FormatCriteria edit, and syncs the document only when something changed.
 */
#include "platform/word/automation/range_highlight.h"

#include "platform/word/automation/range_object.h"
#include "platform/word/find/find_format.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

#include <optional>

namespace scribane::word {

namespace {

// Reads the val of the run properties' highlight child and matches it against highlightName for
// indexes 1–16; an empty value gives None.
int indexOfRunProperties(const XmlNames& names, const pugi::xml_node& rPr)
{
    const QString value = QString::fromUtf8(names.attr(names.child(rPr, "highlight"), "val").value());
    if (value.isEmpty())
        return HighlightIndex::None;
    for (int index = 1; index <= HighlightIndex::Last; ++index)
        if (highlightName(index) == value)
            return index;
    return HighlightIndex::None; // "none", or a value Word does not know
}

// The colours of highlight indexes 1–16 as 0xRRGGBB.
constexpr int kHighlightRgb[HighlightIndex::Last] = {
    0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
    0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0,
};

// 0xRRGGBB as a colour value, which holds red in its low byte.
constexpr int colorValue(int rgb)
{
    // Swaps the red and blue bytes. For example 0x0000FF becomes 0xFF0000 and 0x00FFFF becomes
    // 0xFFFF00; green keeps its place.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Paragraph ends, cell ends and row ends count as marks.
bool isMark(PieceKind kind)
{
    return kind == PieceKind::ParagraphMark || kind == PieceKind::CellEnd || kind == PieceKind::RowEnd;
}

} // namespace

// Index 2 gives colorValue(0x0000FF) = 0xFF0000. 0 gives Automatic, and any other value, Undefined
// included, gives HighlightColor::Undefined.
int highlightColorOfIndex(int index)
{
    if (index >= 1 && index <= HighlightIndex::Last)
        return colorValue(kHighlightRgb[index - 1]);
    return index == HighlightIndex::None ? HighlightColor::Automatic : HighlightColor::Undefined;
}

// A linear search over the 16 colours; a near miss returns -1 so the caller can raise.
int highlightIndexOfColor(int color)
{
    if (color == HighlightColor::Automatic)
        return HighlightIndex::None;
    for (int index = 1; index <= HighlightIndex::Last; ++index)
        if (colorValue(kHighlightRgb[index - 1]) == color)
            return index;
    return -1;
}

int highlightColorIndex(const StoryText& text, int start, int end)
{
    if (start >= end) {
        // At position 0 the first character itself is read; a position at or past the end reads as
        // no highlight.
        const int at = start > 0 ? start - 1 : start;
        return at < text.length() ? indexOfRunProperties(text.names(), text.runPropertiesAt(at)) : HighlightIndex::None;
    }
    std::optional<int> found;
    std::optional<int> marks;
    const std::vector<StoryParagraph>& paragraphs = text.paragraphs();
    // Starts at the paragraph holding start and stops at the first paragraph starting at or after
    // end.
    for (int p = text.paragraphIndexAt(start); p < static_cast<int>(paragraphs.size()) && paragraphs[p].start < end; ++p) {
        for (const Piece& piece : paragraphs[p].pieces) {
            // Pieces touching the span only at its edges are skipped.
            if (piece.start + piece.length <= start || piece.start >= end)
                continue;
            const int index = indexOfRunProperties(text.names(), text.runPropertiesAt(piece.start));
            // Marks fold into their own value, so a highlighted text next to an unhighlighted
            // paragraph mark still reads as one colour.
            std::optional<int>& seen = isMark(piece.kind) ? marks : found;
            if (seen && *seen != index)
                seen = HighlightIndex::Undefined;
            else if (!seen)
                seen = index;
        }
    }
    // Text pieces win; marks decide only when the span holds marks alone. For example, text pieces
    // at 7 and 7 plus a mark at 0 give 7, while text pieces at 7 and 0 give Undefined.
    return found.value_or(marks.value_or(HighlightIndex::None));
}

bool applyHighlightColorIndex(StoryText& text, int start, int end, int index)
{
    FormatCriteria criteria;
    // The Highlight flag is set for indexes 1–16 and cleared for None; the index itself goes to
    // formattingEditFor.
    criteria.setFlag(FormatMember::Highlight, index != HighlightIndex::None);
    return text.reformat(start, end, formattingEditFor(criteria, FormatSources(), text.names(), index));
}

int rangeHighlightColorIndex(RangeState& range)
{
    range.check();
    const LiveSpan span = range.current();
    // A range with no text, an empty header or footer, reads as no highlight.
    return range.text ? highlightColorIndex(*range.text, span.start, span.end) : HighlightIndex::None;
}

void setRangeHighlightColorIndex(RangeState& range, int index)
{
    range.check();
    // The index is validated before the text check, so a bad value raises even on a range with no
    // text.
    if (index < HighlightIndex::None || index > HighlightIndex::Last)
        raiseDocumentError(range.document->model().displayName(),
                           QStringLiteral(": %1 is not a highlight colour index (0 to 16).").arg(index));
    // A put on a range with no text is ignored.
    if (!range.text)
        return;
    checkEditAllowed(range);
    const LiveSpan span = range.current();
    // Nothing to change: the document stays as it is, Saved included.
    if (span.start < span.end && highlightColorIndex(*range.text, span.start, span.end) == index)
        return;
    // Syncs only when reformat reports a change.
    if (applyHighlightColorIndex(*range.text, span.start, span.end, index))
        range.document->syncChanges();
}

int rangeHighlightColor(RangeState& range)
{
    // A mixed highlight gives Undefined, which maps to HighlightColor::Undefined.
    return highlightColorOfIndex(rangeHighlightColorIndex(range));
}

void setRangeHighlightColor(RangeState& range, int color)
{
    range.check();
    const int index = highlightIndexOfColor(color);
    // The colour appears in the message as six hexadecimal digits.
    if (index < 0)
        raiseDocumentError(range.document->model().displayName(),
                           QStringLiteral(": the colour %1 is none of the 16 highlight colours.").arg(unsigned(color), 6, 16, QLatin1Char('0')));
    setRangeHighlightColorIndex(range, index);
}

} // namespace scribane::word
