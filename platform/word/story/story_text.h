#pragma once
// The text of one story (the body, the notes, the comments, a header or
// footer part, a text box): its segments' paragraphs flattened to one UTF-16
// string, with a character map from every view offset back to the XML node it
// came from. Find searches the view; Range offsets index it; edits go through
// replace(), which changes the XML the way Word's own edit would and keeps the
// live ranges of the story in step.

#include "platform/word/package/xml_names.h"
#include "platform/word/story/view_buffer.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace scribane::word {

// The characters of the search view that stand for something other than text.
namespace ViewChar {
inline constexpr char16_t Object = 1;          // inline picture, inline VML, embedded object
inline constexpr char16_t FootnoteMark = 2;    // footnote reference (and footnoteRef in the note)
inline constexpr char16_t CommentMark = 5;     // comment reference, annotationRef
inline constexpr char16_t Tab = 9;
inline constexpr char16_t LineBreak = 11;
inline constexpr char16_t PageBreak = 12;
inline constexpr char16_t ParagraphMark = 13;
inline constexpr char16_t ColumnBreak = 14;
inline constexpr char16_t FieldBegin = 19;
inline constexpr char16_t FieldSeparator = 20;
inline constexpr char16_t FieldEnd = 21;
inline constexpr char16_t NoBreakHyphen = 30;
inline constexpr char16_t OptionalHyphen = 31;
inline constexpr char16_t SectionMark = 0xFDD0; // mark of a paragraph holding w:sectPr (12 in Range.Text)
inline constexpr char16_t EndnoteMark = 0xFDD1; // endnote reference (2 in Range.Text)
inline constexpr char16_t CellEnd = 0xFDD2;     // "\r\a" in Range.Text
inline constexpr char16_t RowEnd = 0xFDD3;      // "\r\a" in Range.Text
} // namespace ViewChar

enum class PieceKind {
    Text,               // part of a w:t; nodeOffset is the offset in its text
    FieldCode,          // part of a w:instrText (codes shown)
    FieldCodeAttribute, // part of a w:fldSimple/@w:instr (codes shown); node is the fldSimple
    Element,            // one control element: tab, break, hyphen, picture, note or comment mark
    FieldBegin,         // 19 (codes shown): a begin w:fldChar, or a w:fldSimple
    FieldEnd,           // 21 (codes shown): an end w:fldChar, or a w:fldSimple
    ParagraphMark,      // 13 or U+FDD0; node is the w:p
    CellEnd,            // U+FDD2; node is the w:p whose mark ends the cell
    RowEnd,             // U+FDD3; node is the w:tr
};

struct Piece {
    int start = 0;  // view offset
    int length = 0; // view characters
    PieceKind kind = PieceKind::Text;
    pugi::xml_node node;
    int nodeOffset = 0; // offset inside the node's text (Text, FieldCode, FieldCodeAttribute)
    int fieldKey = 0;   // the field region the piece lies in (0: outside every field)
};

// A field open where a paragraph starts (kept so one paragraph can be read
// again without the ones before it).
struct OpenFieldState {
    int id = 0;
    bool inResult = false;
    bool visibleOutside = true;
    bool operator==(const OpenFieldState&) const = default;
};

// One paragraph of the story, or the end of a table row (node is then a w:tr).
struct StoryParagraph {
    pugi::xml_node node;
    int start = 0;
    int length = 0; // including the mark when it is in the view
    int segment = 0;
    std::vector<Piece> pieces;
    bool isRowEnd = false;
    bool markInView = true;   // false for a deleted (tracked) mark
    bool lastOfSegment = false;
    bool lastOfCell = false;
    bool beforeTable = false;
    std::vector<OpenFieldState> fieldsAtStart;
    bool hasFields = false;            // a field begins, separates or ends in it
    bool proofingMarksRemoved = false; // the editor dropped its spelling marks already
};

// A position pair that follows the story's edits (a Range's Start and End).
struct LiveSpan {
    int start = 0;
    int end = 0;
};

class RevisionIds;

// How a replacement is recorded when the document tracks revisions.
struct RevisionSettings {
    bool track = false;
    QString author;
    QDateTime date; // written as UTC with zero seconds
    // The document's revision ids; without them the story numbers its
    // revisions above the ids of its own part.
    std::shared_ptr<RevisionIds> ids;
};

// Adjusts the run properties of inserted or reformatted text and the paragraph
// properties of touched paragraphs (Replacement formatting). Either may be empty.
struct FormattingEdit {
    std::function<void(pugi::xml_node rPr)> character;
    std::function<void(pugi::xml_node pPr)> paragraph;
    bool isEmpty() const { return !character && !paragraph; }
};

// Objects that went with deleted text and live in other parts: the caller
// removes the notes and comments these ids name.
struct RemovedObjects {
    std::vector<QString> footnoteIds;
    std::vector<QString> endnoteIds;
    std::vector<QString> commentIds;
};

// One part of a replacement: literal view text, or a copy of the story's view
// span [copyStart, copyEnd) with everything in it (runs with their own
// properties, pictures, note references, whole fields, paragraph marks).
struct InsertedItem {
    QString text;
    int copyStart = -1;
    int copyEnd = -1;
    bool isCopy() const { return copyStart >= 0; }
    static InsertedItem literal(QString viewText) { return {std::move(viewText), -1, -1}; }
    static InsertedItem copyOf(int start, int end) { return {QString(), start, end}; }
};

class StoryText {
public:
    // `segments` are the story's containers in order (w:body; each w:footnote;
    // each w:comment; a w:hdr; a w:txbxContent...), all of one part.
    StoryText(std::vector<pugi::xml_node> segments, XmlNames names, bool showFieldCodes = false);
    ~StoryText();
    StoryText(const StoryText&) = delete;
    StoryText& operator=(const StoryText&) = delete;

    // The search view (private markers U+FDD0–U+FDD3 included), as one
    // string. Searches and edits read it by position instead (at(), mid(),
    // searchSubject()), which costs nothing after an edit.
    const QString& view() const { return FView.whole(); }
    int length() const { return FView.size(); }
    QChar at(int pos) const { return FView.at(pos); }
    // View characters [start, start + n).
    QString mid(int start, int n) const { return FView.mid(start, n); }
    // The view as a subject for PCRE2 (p[i] is the view's character i for
    // every i from `first` on), valid until the next edit.
    const char16_t* searchSubject(int first) const { return FView.subjectFrom(first); }
    // True when the view is well-formed UTF-16 (no lone surrogate); checked
    // once, then kept up to date around each edit.
    bool viewIsUtf16() const;
    // Range.Text of [start, end): markers as Word shows them.
    QString text(int start, int end) const;
    static QString rangeTextOf(const QString& viewText);

    bool showFieldCodes() const { return FShowFieldCodes; }
    // Rebuilds the view when the flag changes.
    void setShowFieldCodes(bool show);

    const XmlNames& names() const { return FNames; }
    const std::vector<pugi::xml_node>& segments() const { return FSegments; }
    const std::vector<StoryParagraph>& paragraphs() const
    {
        flushShift(static_cast<int>(FParagraphs.size()));
        settleAllPieces();
        return FParagraphs;
    }
    // The paragraph holding view offset `pos` (the last one for pos == length()).
    int paragraphIndexAt(int pos) const;
    // The piece holding view offset `pos`, or null past the end.
    const Piece* pieceAt(int pos) const;
    // The run properties of the character at `pos` (from its run, or from the
    // mark's w:pPr/w:rPr); null when there are none.
    pugi::xml_node runPropertiesAt(int pos) const;
    // The w:p of the paragraph holding `pos` (null for a row end).
    pugi::xml_node paragraphNodeAt(int pos) const;

    // Registers a live range; the story shifts it on every edit while the
    // caller holds it.
    std::shared_ptr<LiveSpan> track(int start, int end);

    // False when replacing [start, end) would split a field's markers, remove a
    // cell or row end, the mark before a table or the last mark of a segment,
    // or join paragraphs of different containers.
    bool canReplace(int start, int end) const;
    // How far spans starting at `start` can reach: every span [start, e)
    // with e > end is refused by canReplace() for a reason no longer span
    // escapes (a cell or row end, a mark that must stay, a paragraph whose
    // mark is deleted); shorter spans may still be refused (field markers).
    // `next` is the first start past that barrier. Looks no further than
    // `limit`: without a barrier before it, end and next are `limit`.
    struct Extent {
        int end = 0;
        int next = 0;
        bool barrier = false;
    };
    Extent replaceableExtent(int start, int limit) const;

    // Replaces view span [start, end) with `viewText`, written in view codes
    // (13 paragraph mark, 9 tab, 11 line break, 12 page break, 14 column
    // break, 30 and 31 hyphens; other control characters are dropped). New runs
    // take the run properties of the span's first character. Returns false,
    // changing nothing, when canReplace() is false. Text equal to the span and
    // no formatting leaves the XML untouched.
    bool replace(int start, int end, const QString& viewText, const FormattingEdit& formatting = {});
    // The same with a replacement made of literal texts and copies of spans
    // (Find's "^&" and "\1"...). A copy keeps what its span holds: text with
    // its own run properties, objects, note and comment references (their
    // notes stay), fields wholly inside it, and marks with their paragraph
    // properties; private view markers never reach the XML. Copied spans
    // must not hold cell or row ends.
    bool replace(int start, int end, std::vector<InsertedItem> items, const FormattingEdit& formatting = {});
    // Applies formatting to [start, end) without changing the text.
    bool reformat(int start, int end, const FormattingEdit& formatting);
    // Range.Text put: "\r", "\n" and "\r\n" become paragraph marks; a span
    // reaching over a segment's last mark or a cell end keeps it.
    bool setText(int start, int end, const QString& rangeText);

    // Revision tracking of later edits.
    void setRevisions(const RevisionSettings& revisions) { FRevisions = revisions; }
    const RevisionSettings& revisions() const { return FRevisions; }
    RevisionIds& revisionIds();

    // True once an edit changed the XML; the document's Saved reads it.
    bool modified() const { return FModified; }
    void setModified(bool modified) { FModified = modified; }
    // Notes and comments deleted with text since the last take.
    RemovedObjects takeRemovedObjects();

    // Re-reads the XML (after someone else changed it).
    void rebuild();

private:
    struct Builder;
    struct Editor;

    // The part of one paragraph an edit can change: its inline children
    // between `before` and `after` (null: from the first, to the last), over
    // view [viewStart, viewEnd) and pieces [firstPiece, endPiece).
    struct EditWindow {
        int paragraph = 0;
        pugi::xml_node before;
        pugi::xml_node after;
        int viewStart = 0;
        int viewEnd = 0;
        int firstPiece = 0;
        int endPiece = 0;
        bool readWhole = false; // an edit brought a field in: the paragraph is read whole
    };

    // Text elements longer than this are split into runs of about kTextChunk
    // characters before an edit touches them, so an edit never rewrites more
    // than a chunk of text.
    static constexpr int kLongText = 4096;
    static constexpr int kTextChunk = 1024;

    void shiftLiveSpans(int start, int end, int newLength);
    // The view's [start, start + newLength) was just replaced.
    void noteViewReplaced(int start, int newLength);
    bool pairedSurrogates(int from, int to) const;
    // Reads paragraphs [from, to] again as `nodes` (the same nodes, or those
    // an edit left in their place) and splices the view.
    void refreshParagraphs(int from, int to, const std::vector<pugi::xml_node>& nodes);
    void refreshSpan(int start, int end);
    // An edit of [start, end) into `viewText` that stays inside one paragraph
    // without fields changes only a few of its inline children: the window
    // the edit can touch, so only that part is read again (a long paragraph
    // then costs no more per edit than a short one). Text elements too long
    // to rewrite on every edit are first split into runs of moderate length.
    std::optional<EditWindow> prepareLocalEdit(int start, int end, const QString& viewText);
    std::optional<EditWindow> editWindow(int start, int end, const QString& viewText) const;
    // Reads the window again after an edit inside it and splices the view.
    void refreshWindow(EditWindow& window);
    // Puts the paragraphs after `index` under the pending shift, and adds
    // `delta` to it once paragraph `index` changed length.
    void deferShiftAfter(int index);
    void addPendingShift(int firstShifted, int delta);
    void flushShift(int upTo) const;
    // The same within one paragraph: an edit inside it shifts the pieces
    // after it lazily, so edits moving through a paragraph of many pieces
    // touch each piece about once. Pieces are settled as lookups reach them;
    // code reading a paragraph's pieces otherwise settles them all first.
    void shiftPiecesFrom(int paragraph, int from, int delta);
    void settlePieces(int paragraph, int upTo) const;
    void settleAllPieces() const;
    // The index of the piece of paragraph `paragraph` holding `pos` (the last
    // starting at or before it; -1 when none does), read with the lag.
    int pieceIndexAt(int paragraph, int pos) const;
    bool replaceSpan(int start, int end, const std::vector<InsertedItem>& items, const FormattingEdit& formatting);
    // A replacement of plain text inside one shown text element, done by
    // changing that element's text; false (nothing changed) when the edit
    // needs the general path.
    bool editInPlace(int start, int end, const std::vector<InsertedItem>& items, const FormattingEdit& formatting);
    void removeOrphanCommentRanges();

    std::vector<pugi::xml_node> FSegments;
    XmlNames FNames;
    bool FShowFieldCodes;
    ViewBuffer FView;
    // Paragraphs from FPendingFrom on start FPendingDelta later than their
    // stored offsets (and their pieces'): an edit shifts the rest of the
    // story lazily, and lookups bring paragraphs up to date as they reach them.
    mutable std::vector<StoryParagraph> FParagraphs;
    mutable std::optional<bool> FUtf16; // unknown until asked
    mutable int FPendingFrom = 0;
    mutable int FPendingDelta = 0;
    // Pieces [FPieceFrom, end) of paragraph FPieceParagraph (none when -1)
    // start FPieceDelta later than stored.
    mutable int FPieceParagraph = -1;
    mutable int FPieceFrom = 0;
    mutable int FPieceDelta = 0;
    // The paragraphs that end a stretch of replaceable text, in order:
    // worked out when first asked (FStretchEndsKnown), then kept up to date
    // where paragraphs are read anew (restretch), so an edit that adds
    // paragraphs costs no walk over the whole story.
    mutable std::vector<int> FStretchEnds;
    mutable bool FStretchEndsKnown = false;
    bool endsStretch(int m) const;
    // Paragraphs [from, from + oldCount) were read anew as `newCount`
    // paragraphs: the stretch ends in and just before them are worked out
    // again, and the ones after them move.
    void restretch(int from, int oldCount, int newCount);
    std::vector<std::weak_ptr<LiveSpan>> FLiveSpans;
    RevisionSettings FRevisions;
    RemovedObjects FRemoved;
    bool FModified = false;
    int FNextFieldId = 1;
};

} // namespace scribane::word
