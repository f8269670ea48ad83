// The quick edit of StoryText: plain text replacing part of one text element.

#include "platform/word/story/story_text.h"

#include "platform/word/story/story_xml.h"

#include <algorithm>

namespace scribane::word {

namespace {

// Text that becomes characters of a w:t as it stands: no view codes (marks,
// tabs, breaks, hyphens, objects) and no private view markers.
bool isPlainText(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= ViewChar::SectionMark && c.unicode() <= ViewChar::RowEnd);
    });
}

// True when a surrogate stands without its other half: written to the XML it
// would not read back as the same character, so the view would differ from
// a fresh reading.
bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate())
            ++k;
        else if (text[k].isSurrogate())
            return true;
    }
    return false;
}

// Run properties that record revisions: a new run would not take them.
bool recordsRevisions(const XmlNames& w, const pugi::xml_node& rPr)
{
    for (const char* revision : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
        if (w.child(rPr, revision))
            return true;
    return false;
}

} // namespace

bool StoryText::editInPlace(int start, int end, const std::vector<InsertedItem>& items, const FormattingEdit& formatting)
{
    // The general edit splits the runs at the span's ends, removes the span
    // and inserts new runs carrying the properties of the span's first
    // character. When the span lies inside one text element and the new text
    // is plain (no formatting to apply, no revisions to record, no codes
    // that become elements of their own), that edit would leave the same run
    // properties around the same characters: the first character's
    // properties are the element's run's. So the element's text is changed
    // where it is; no run is split, and nothing but this element's piece
    // and the offsets after it change. The element must keep at least one
    // character (an emptied run goes, which the general edit does), must
    // show all of its text (hidden edge blanks would come into view once
    // xml:space="preserve" is needed) and must not be so long that rewriting
    // it on every edit costs more than splitting it once.
    if (FRevisions.track || !formatting.isEmpty() || start >= end || items.size() > 1)
        return false;
    if (!items.empty() && items.front().isCopy())
        return false;
    const QString newText = items.empty() ? QString() : items.front().text;
    if (!isPlainText(newText))
        return false;
    int index = paragraphIndexAt(start);
    if (index < 0)
        return false;
    // Paragraphs without view characters share a start with the next one.
    while (index + 1 < static_cast<int>(FParagraphs.size()) && FParagraphs[index].start + FParagraphs[index].length <= start)
        ++index;
    deferShiftAfter(index);
    StoryParagraph& para = FParagraphs[index];
    const int found = pieceIndexAt(index, start);
    if (found < 0)
        return false;
    settlePieces(index, found + 1);
    Piece& piece = para.pieces[found];
    if (piece.kind != PieceKind::Text || end > piece.start + piece.length || piece.length > kLongText)
        return false;
    if (newText.isEmpty() && start == piece.start && end == piece.start + piece.length)
        return false;
    const pugi::xml_node element = piece.node;
    QString text = elementText(element);
    if (piece.nodeOffset != 0 || piece.length != text.size())
        return false;
    if (recordsRevisions(FNames, FNames.child(enclosingRun(FNames, element), "rPr")))
        return false;

    text.replace(start - piece.start, end - start, newText);
    if (hasLoneSurrogate(text))
        return false;
    setShownElementText(element, text);
    // Edits add no spelling marks: a paragraph cleared once stays clear.
    if (!para.proofingMarksRemoved) {
        removeProofingMarks(FNames, para.node);
        para.proofingMarksRemoved = true;
    }
    const int delta = static_cast<int>(newText.size()) - (end - start);
    FView.replace(start, end - start, newText);
    noteViewReplaced(start, static_cast<int>(newText.size()));
    piece.length += delta;
    para.length += delta;
    shiftPiecesFrom(index, found + 1, delta);
    addPendingShift(index + 1, delta);
    shiftLiveSpans(start, end, static_cast<int>(newText.size()));
    FModified = true;
    return true;
}

} // namespace scribane::word
