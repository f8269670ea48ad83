/*
 * Builds and maintains a flat UTF-16 view of a story's text over its WordprocessingML XML. Builder
 * walks the segments' blocks, tables, paragraphs, runs and fields, appends one view character per
 * shown unit, and records for each paragraph the pieces that map view offsets back to XML nodes.
 * After an edit, offsets are updated lazily: one delta is pending for every paragraph from
 * FPendingFrom on, and one lag applies to the pieces of a single paragraph from FPieceFrom on.
 * Lookups fold these in, and flushShift and settlePieces apply them. An edit either rebuilds
 * everything, re-reads whole paragraphs, or re-reads a window of one paragraph's inline children,
 * found by editWindow and applied by refreshWindow. Tracked LiveSpans follow each replacement.
 */
#include "platform/word/story/story_text.h"

#include "platform/word/story/story_revisions.h"
#include "platform/word/story/story_xml.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace scribane::word {

namespace {

} // namespace

// Reads XML into a local view string plus paragraph records. Piece starts are absolute (base plus
// the local offset), while indexes into `view` are local. `current` must point at the paragraph
// that receives pieces before addPiece or addChar is called.
struct StoryText::Builder {
    StoryText& story;
    const XmlNames& w;
    QString view;
    std::vector<StoryParagraph> paragraphs;
    std::vector<OpenFieldState> fields;
    StoryParagraph* current = nullptr;
    int segment = 0;
    int base = 0; // view offset of the first character built

    explicit Builder(StoryText& s) : story(s), w(s.FNames) {}

    // A character is hidden when any open field is in the part not shown. With field codes shown,
    // results are hidden; otherwise codes are hidden. For example, showing codes while inside a
    // field's result gives false.
    bool visible() const
    {
        for (const OpenFieldState& f : fields)
            if (f.inResult == story.FShowFieldCodes)
                return false;
        return true;
    }
    // Pieces record only the innermost field. For example, field 3 in its result gives key 7, and
    // in its code gives key 6.
    int fieldKey() const
    {
        if (fields.empty())
            return 0;
        return fields.back().id * 2 + (fields.back().inResult ? 1 : 0);
    }

    void addPiece(PieceKind kind, const pugi::xml_node& node, const QString& chars, int nodeOffset = 0)
    {
        // Empty text adds no piece, so every piece this adds holds at least one character.
        if (chars.isEmpty())
            return;
        Piece p;
        p.start = base + static_cast<int>(view.size());
        p.length = static_cast<int>(chars.size());
        p.kind = kind;
        p.node = node;
        p.nodeOffset = nodeOffset;
        p.fieldKey = fieldKey();
        view += chars;
        current->pieces.push_back(p);
    }
    void addChar(PieceKind kind, const pugi::xml_node& node, char16_t c)
    {
        Piece p;
        p.start = base + static_cast<int>(view.size());
        p.length = 1;
        p.kind = kind;
        p.node = node;
        p.fieldKey = fieldKey();
        view += QChar(c);
        current->pieces.push_back(p);
    }

    // A w:t: its text decoded straight into the view (most hold one text
    // node), less the edge blanks that show only with xml:space="preserve".
    void addTextElement(const pugi::xml_node& element)
    {
        // The fast path needs exactly one text or CDATA child. Anything else goes through
        // elementText and shownTextSpan, which cost a temporary string.
        const pugi::xml_node only = element.first_child();
        if (!only || only.next_sibling() || (only.type() != pugi::node_pcdata && only.type() != pugi::node_cdata)) {
            const QString text = elementText(element);
            int shown = 0;
            const int first = shownTextSpan(element, text, shown);
            // nodeOffset records where the shown part starts inside the element's text, so that
            // offset 0 means no leading blanks were hidden.
            addPiece(PieceKind::Text, element, shown == text.size() ? text : text.mid(first, shown), first);
            return;
        }
        const char* value = only.value();
        const qsizetype bytes = static_cast<qsizetype>(std::strlen(value));
        if (bytes == 0)
            return;
        const qsizetype at = view.size();
        // The view is grown by the byte count and then trimmed to what was decoded. For example,
        // "é" is 2 bytes but 1 UTF-16 unit.
        view.resize(at + bytes); // UTF-16 takes no more units than UTF-8 bytes
        const QChar* end = utf8.appendToBuffer(view.data() + at, QByteArrayView(value, bytes));
        view.truncate(end - view.constData());
        const qsizetype decoded = view.size() - at;
        int shown = 0;
        const int first = shownTextSpan(element, QStringView(view).mid(at, decoded), shown);
        // Only [first, first + shown) of the decoded text stays. The tail is cut first, then the
        // head is removed. For example, "  ab " with first 2 and shown 2 keeps "ab".
        if (shown != decoded) {
            view.truncate(at + first + shown);
            view.remove(at, first);
        }
        // When every character is a hidden edge blank, the view is already back to its old size
        // and no piece is added.
        if (shown == 0)
            return;
        Piece p;
        p.start = base + static_cast<int>(at);
        p.length = shown;
        p.kind = PieceKind::Text;
        p.node = element;
        p.nodeOffset = first;
        p.fieldKey = fieldKey();
        current->pieces.push_back(p);
    }
    // The decoder is stateless, so each element is decoded on its own. A leading byte order mark
    // is kept as a character instead of being dropped.
    QStringDecoder utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};

    // How many paragraphs and row ends the blocks under `parent` hold, as
    // walkBlocks() goes through them (less those in alternate content). The
    // list is made that long before the walk: grown as it goes, a long
    // story's list would be moved, and held twice, many times over.
    size_t countParagraphs(const pugi::xml_node& parent) const
    {
        // The counting follows the same element names walkBlocks enters. The result only sizes the
        // reserve, so a miscount costs growth, not correctness.
        size_t count = 0;
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
            const char* local = w.wordLocalName(c);
            if (!local)
                continue;
            auto is = [local](const char* name) { return std::strcmp(local, name) == 0; };
            switch (local[0]) {
            case 'p': count += local[1] == 0 ? 1 : 0; break;
            case 't':
                // A row adds one record for its row end, plus whatever its cells hold.
                if (is("tr"))
                    count += 1 + countParagraphs(c);
                else if (is("tbl") || is("tc"))
                    count += countParagraphs(c);
                break;
            case 's':
                if (is("sdt") || is("sdtContent") || is("smartTag"))
                    count += countParagraphs(c);
                break;
            case 'c': count += is("customXml") ? countParagraphs(c) : 0; break;
            case 'i': count += is("ins") ? countParagraphs(c) : 0; break;
            case 'm': count += is("moveTo") ? countParagraphs(c) : 0; break;
            default: break;
            }
        }
        return count;
    }

    void build()
    {
        size_t expected = 0;
        for (const pugi::xml_node& segment : story.FSegments)
            expected += countParagraphs(segment);
        // Reserved so that `current`, a pointer into this vector, is not left dangling by growth
        // during the walk in the usual case.
        paragraphs.reserve(expected);
        for (size_t i = 0; i < story.FSegments.size(); ++i) {
            segment = static_cast<int>(i);
            size_t before = paragraphs.size();
            walkBlocks(story.FSegments[i]);
            // The flag goes on the segment's last paragraph, and only if the segment produced any
            // paragraph at all.
            if (paragraphs.size() > before)
                paragraphs.back().lastOfSegment = true;
        }
        // Everything lazy is reset: no pending paragraph shift (FPendingFrom equals the size), no
        // lagging piece paragraph, and the surrogate check is left unknown until next asked.
        story.FView.assign(std::move(view));
        story.FUtf16.reset();
        story.FParagraphs = std::move(paragraphs);
        story.FStretchEnds.clear();
        story.FStretchEndsKnown = false;
        story.FPendingFrom = static_cast<int>(story.FParagraphs.size());
        story.FPendingDelta = 0;
        story.FPieceParagraph = -1;
        story.FPieceDelta = 0;
    }

    // Elements are told apart by the first letter of their local name, then
    // the name itself: nearly every node of a story passes here.
    void walkBlocks(const pugi::xml_node& container)
    {
        for (pugi::xml_node c : container.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (const char* n = w.wordLocalName(c)) {
                auto is = [n](const char* local) { return std::strcmp(n, local) == 0; };
                switch (n[0]) {
                case 'p':
                    if (n[1] == 0) {
                        addParagraph(c);
                        continue;
                    }
                    break;
                case 't':
                    if (is("tbl")) {
                        // The paragraph just before a table is flagged, unless the previous record
                        // is another table's row end.
                        if (!paragraphs.empty() && !paragraphs.back().isRowEnd)
                            paragraphs.back().beforeTable = true;
                        walkTable(c);
                        continue;
                    }
                    break;
                case 's':
                    if (is("sdt")) {
                        // Only an sdt's content is walked; its properties add nothing to the view.
                        walkBlocks(w.child(c, "sdtContent"));
                        continue;
                    }
                    if (is("smartTag")) {
                        walkBlocks(c);
                        continue;
                    }
                    break;
                case 'c':
                case 'i':
                case 'm':
                    if (is("customXml") || is("ins") || is("moveTo")) {
                        walkBlocks(c);
                        continue;
                    }
                    break;
                default: break;
                }
            }
            // For mc:AlternateContent, only the branch chosenBranch picks is read.
            if (w.is(c, Ns::Mc, "AlternateContent"))
                walkBlocks(w.chosenBranch(c));
        }
    }

    void walkTable(const pugi::xml_node& table)
    {
        for (pugi::xml_node c : table.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (w.is(c, "tr"))
                walkRow(c);
            else if (w.is(c, "sdt"))
                walkTable(w.child(c, "sdtContent"));
            else if (w.is(c, "customXml"))
                walkTable(c);
        }
    }

    void walkCells(const pugi::xml_node& container)
    {
        for (pugi::xml_node c : container.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (w.is(c, "tc")) {
                size_t before = paragraphs.size();
                walkBlocks(c);
                // The cell's last paragraph mark becomes a cell end in the view, at the local
                // index mark.start - base. This is skipped when the cell ends in a nested row end
                // or when the mark is deleted.
                if (paragraphs.size() > before && !paragraphs.back().isRowEnd) {
                    StoryParagraph& last = paragraphs.back();
                    last.lastOfCell = true;
                    if (last.markInView && !last.pieces.empty()) {
                        Piece& mark = last.pieces.back();
                        mark.kind = PieceKind::CellEnd;
                        view[mark.start - base] = QChar(ViewChar::CellEnd);
                    }
                }
            } else if (w.is(c, "sdt")) {
                walkCells(w.child(c, "sdtContent"));
            } else if (w.is(c, "customXml")) {
                walkCells(c);
            }
        }
    }

    void walkRow(const pugi::xml_node& row)
    {
        // A row end is a one-character record pointing at the w:tr. It carries the open fields, so
        // a later re-read can restart with the same field state.
        walkCells(row);
        StoryParagraph end;
        end.node = row;
        end.start = base + static_cast<int>(view.size());
        end.segment = segment;
        end.isRowEnd = true;
        end.fieldsAtStart = fields;
        paragraphs.push_back(std::move(end));
        current = &paragraphs.back();
        addChar(PieceKind::RowEnd, row, ViewChar::RowEnd);
        current->length = 1;
        current = nullptr;
    }

    void addParagraph(const pugi::xml_node& p)
    {
        StoryParagraph para;
        para.node = p;
        para.start = base + static_cast<int>(view.size());
        para.segment = segment;
        // The open fields are copied so that refreshParagraphs can restart from this paragraph
        // with the same field state.
        para.fieldsAtStart = fields;
        paragraphs.push_back(std::move(para));
        current = &paragraphs.back();
        // The paragraph's properties (its first w:pPr) are noted on the way:
        // the walk reads nothing in them.
        pugi::xml_node pPr;
        for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
            if (!pPr) {
                const char* n = w.wordLocalName(c);
                if (n && n[0] == 'p' && std::strcmp(n, "pPr") == 0) {
                    pPr = c;
                    continue;
                }
            }
            // Later w:pPr elements, if any, also reach walkInlineItem, which ignores them.
            walkInlineItem(c);
        }
        // The mark's run properties (the first w:rPr) and the section
        // properties, in one look at the paragraph's properties.
        pugi::xml_node markProps;
        bool section = false;
        // With no pPr the node is null, so this loop and the next do not run: the mark shows as a
        // plain paragraph mark.
        for (pugi::xml_node c = pPr.first_child(); c; c = c.next_sibling()) {
            const char* n = w.wordLocalName(c);
            if (!n)
                continue;
            if (!markProps && std::strcmp(n, "rPr") == 0)
                markProps = c;
            else if (std::strcmp(n, "sectPr") == 0)
                section = true;
        }
        bool deleted = false;
        // A mark whose rPr holds w:del or w:moveFrom is not shown. Such a paragraph can then have
        // length 0 and share its start with the next one.
        for (pugi::xml_node c = markProps.first_child(); c && !deleted; c = c.next_sibling()) {
            const char* n = w.wordLocalName(c);
            deleted = n && (std::strcmp(n, "del") == 0 || std::strcmp(n, "moveFrom") == 0);
        }
        current->markInView = !deleted;
        if (!deleted)
            addChar(PieceKind::ParagraphMark, p, section ? ViewChar::SectionMark : ViewChar::ParagraphMark);
        // The length counts everything added since the paragraph's start, the mark included.
        current->length = base + static_cast<int>(view.size()) - current->start;
        current = nullptr;
    }

    void walkInline(const pugi::xml_node& parent)
    {
        for (pugi::xml_node c : parent.children())
            walkInlineItem(c);
    }

    // Only the listed containers are entered. w:del and w:moveFrom are not on the list, so deleted
    // text adds nothing to the view.
    void walkInlineItem(const pugi::xml_node& c)
    {
        if (c.type() != pugi::node_element)
            return;
        if (const char* n = w.wordLocalName(c)) {
            auto is = [n](const char* local) { return std::strcmp(n, local) == 0; };
            switch (n[0]) {
            case 'r':
                if (n[1] == 0) {
                    walkRun(c, c);
                    return;
                }
                break;
            case 'h':
            case 'c':
            case 'i':
            case 'm':
            case 'd':
            case 'b':
                if (is("hyperlink") || is("customXml") || is("ins") || is("moveTo") || is("dir") || is("bdo")) {
                    walkInline(c);
                    return;
                }
                break;
            case 's':
                if (is("smartTag")) {
                    walkInline(c);
                    return;
                }
                if (is("sdt")) {
                    walkInline(w.child(c, "sdtContent"));
                    return;
                }
                break;
            case 'f':
                if (is("fldSimple")) {
                    walkSimpleField(c);
                    return;
                }
                break;
            default: break;
            }
        }
        if (w.is(c, Ns::Mc, "AlternateContent"))
            walkInline(w.chosenBranch(c));
    }

    // A simple field's code is its instr attribute, shown as one piece while codes are visible.
    // Its inner runs are then read as the result. `outside` is taken before the push, so the begin
    // and end marks appear only when the field itself is visible.
    void walkSimpleField(const pugi::xml_node& field)
    {
        current->hasFields = true;
        bool outside = visible();
        if (story.FShowFieldCodes && outside)
            addChar(PieceKind::FieldBegin, field, ViewChar::FieldBegin);
        fields.push_back({story.FNextFieldId++, false, outside});
        if (visible())
            addPiece(PieceKind::FieldCodeAttribute, field, QString::fromUtf8(w.attr(field, "instr").value()));
        fields.back().inResult = true;
        walkInline(field);
        fields.pop_back();
        if (story.FShowFieldCodes && outside)
            addChar(PieceKind::FieldEnd, field, ViewChar::FieldEnd);
    }

    // contentParent differs from run when the run's content lies in an AlternateContent branch.
    // w:t, w:instrText and w:fldChar are handled before the visibility test, because fldChar must
    // update the field state even where nothing shows.
    void walkRun(const pugi::xml_node& run, const pugi::xml_node& contentParent)
    {
        for (pugi::xml_node c : contentParent.children()) {
            if (c.type() != pugi::node_element)
                continue;
            const char* n = w.wordLocalName(c);
            if (!n) {
                if (w.is(c, Ns::Mc, "AlternateContent"))
                    if (pugi::xml_node branch = w.chosenBranch(c))
                        walkRun(run, branch);
                continue;
            }
            auto is = [n](const char* local) { return std::strcmp(n, local) == 0; };
            if (is("t")) {
                if (visible())
                    addTextElement(c);
                continue;
            }
            if (is("rPr"))
                continue;
            if (is("instrText")) {
                if (visible())
                    addPiece(PieceKind::FieldCode, c, elementText(c));
                continue;
            }
            if (is("fldChar")) {
                fieldChar(c);
                continue;
            }
            if (!visible())
                continue;
            // A zero here means the element adds no view character; this covers unknown names.
            char16_t ch = 0;
            switch (n[0]) {
            case 't': ch = is("tab") ? ViewChar::Tab : 0; break;
            case 'p':
                if (is("ptab"))
                    ch = ViewChar::Tab;
                else if (is("pict") && !isFloatingVml(c))
                    ch = ViewChar::Object;
                break;
            case 'b':
                if (is("br")) {
                    const char* type = w.attr(c, "type").value();
                    ch = std::strcmp(type, "page") == 0     ? ViewChar::PageBreak
                         : std::strcmp(type, "column") == 0 ? ViewChar::ColumnBreak
                                                            : ViewChar::LineBreak;
                }
                break;
            case 'c':
                if (is("cr"))
                    ch = ViewChar::LineBreak;
                else if (is("commentReference"))
                    ch = ViewChar::CommentMark;
                break;
            case 'n': ch = is("noBreakHyphen") ? ViewChar::NoBreakHyphen : 0; break;
            case 's':
                if (is("softHyphen"))
                    ch = ViewChar::OptionalHyphen;
                else if (is("sym"))
                    ch = u'(';
                break;
            case 'd': ch = is("drawing") && isInlineDrawing(c) ? ViewChar::Object : 0; break;
            case 'o': ch = is("object") ? ViewChar::Object : 0; break;
            case 'f': ch = is("footnoteReference") || is("footnoteRef") ? ViewChar::FootnoteMark : 0; break;
            case 'e': ch = is("endnoteReference") || is("endnoteRef") ? ViewChar::EndnoteMark : 0; break;
            case 'a': ch = is("annotationRef") ? ViewChar::CommentMark : 0; break;
            default: break;
            }
            if (ch)
                addChar(PieceKind::Element, c, ch);
        }
    }

    // A begin pushes a field, a separate switches it to its result, and an end pops it. An end
    // with no open field is ignored. The end mark uses the visibility saved at begin, because
    // visible() has changed once the field is popped.
    void fieldChar(const pugi::xml_node& c)
    {
        current->hasFields = true;
        const char* type = w.attr(c, "fldCharType").value();
        if (std::strcmp(type, "begin") == 0) {
            bool outside = visible();
            if (story.FShowFieldCodes && outside)
                addChar(PieceKind::FieldBegin, c, ViewChar::FieldBegin);
            fields.push_back({story.FNextFieldId++, false, outside});
        } else if (std::strcmp(type, "separate") == 0) {
            if (!fields.empty())
                fields.back().inResult = true;
        } else if (std::strcmp(type, "end") == 0) {
            if (fields.empty())
                return;
            bool outside = fields.back().visibleOutside;
            fields.pop_back();
            if (story.FShowFieldCodes && outside)
                addChar(PieceKind::FieldEnd, c, ViewChar::FieldEnd);
        }
    }
};

StoryText::StoryText(std::vector<pugi::xml_node> segments, XmlNames names, bool showFieldCodes)
    : FSegments(std::move(segments)), FNames(std::move(names)), FShowFieldCodes(showFieldCodes)
{
    // The view is complete as soon as the object exists.
    rebuild();
}

StoryText::~StoryText() = default;

void StoryText::rebuild()
{
    Builder builder(*this);
    builder.build();
}

// Re-reads paragraphs from..to from `nodes`, which may be more or fewer. It falls back to a full
// rebuild on a bad range, on no nodes, on a node that is not a w:p, or when the field state after
// the new paragraphs differs from what the next paragraph recorded. Later offsets shift lazily: if
// the old range spanned view 10..30 and the new text is 25 characters, the delta is +5.
void StoryText::refreshParagraphs(int from, int to, const std::vector<pugi::xml_node>& nodes)
{
    // Lagging pieces are settled first, because whole piece lists are about to be replaced.
    settleAllPieces();
    if (from < 0 || to >= static_cast<int>(FParagraphs.size()) || from > to || nodes.empty()) {
        rebuild();
        return;
    }
    // This brings from..to+1 up to date, so the old starts read below are current.
    deferShiftAfter(to);
    const StoryParagraph& oldFirst = FParagraphs[from];
    const StoryParagraph& oldLast = FParagraphs[to];
    int start = oldFirst.start;
    int oldEnd = oldLast.start + oldLast.length;
    Builder builder(*this);
    // With base set to the old start, the new piece starts come out absolute and fit into the
    // view.
    builder.base = start;
    builder.fields = oldFirst.fieldsAtStart;
    builder.segment = oldFirst.segment;
    for (const pugi::xml_node& node : nodes) {
        if (!node || !FNames.is(node, "p")) {
            rebuild();
            return;
        }
        builder.addParagraph(node);
    }
    StoryParagraph& last = builder.paragraphs.back();
    // The new nodes are read without their surroundings, so the flags that depend on them come
    // from the old last paragraph.
    last.lastOfSegment = oldLast.lastOfSegment;
    last.lastOfCell = oldLast.lastOfCell;
    last.beforeTable = oldLast.beforeTable;
    if (last.lastOfCell && last.markInView && !last.pieces.empty()) {
        Piece& mark = last.pieces.back();
        mark.kind = PieceKind::CellEnd;
        builder.view[mark.start - start] = QChar(ViewChar::CellEnd);
    }
    // If the next paragraph expected other open fields, it and every later piece would carry stale
    // field keys, so the whole story is read again.
    if (to + 1 < static_cast<int>(FParagraphs.size()) && FParagraphs[to + 1].fieldsAtStart != builder.fields) {
        rebuild();
        return;
    }
    int delta = static_cast<int>(builder.view.size()) - (oldEnd - start);
    FView.replace(start, oldEnd - start, builder.view);
    noteViewReplaced(start, static_cast<int>(builder.view.size()));
    int count = static_cast<int>(builder.paragraphs.size());
    // Equal counts are moved in place; otherwise the old records are erased and the new ones
    // inserted.
    if (count == to - from + 1) {
        std::move(builder.paragraphs.begin(), builder.paragraphs.end(), FParagraphs.begin() + from);
    } else {
        FParagraphs.erase(FParagraphs.begin() + from, FParagraphs.begin() + to + 1);
        FParagraphs.insert(FParagraphs.begin() + from, std::make_move_iterator(builder.paragraphs.begin()),
                           std::make_move_iterator(builder.paragraphs.end()));
    }
    // Paragraphs after the new ones take the delta lazily.
    addPendingShift(from + count, delta);
    restretch(from, to - from + 1, count);
}

// Afterwards, paragraphs up to index are current and every later one lies under the pending delta.
// For example, with pending from 3, delta +4 and index 5: flushShift(7) adds 4 to 3..6, then 6
// gets 4 back, and pending starts at 6. Paragraphs that were already current beyond index+1 have
// the delta taken off for the same reason.
void StoryText::deferShiftAfter(int index)
{
    // Bring the paragraph and the next one up to date, and put every later
    // paragraph under the pending shift.
    flushShift(index + 2);
    for (int k = index + 1; FPendingDelta != 0 && k < FPendingFrom; ++k) {
        StoryParagraph& para = FParagraphs[k];
        para.start -= FPendingDelta;
        for (Piece& piece : para.pieces)
            piece.start -= FPendingDelta;
    }
    FPendingFrom = std::min(FPendingFrom, index + 1);
}

// Expects the state deferShiftAfter leaves: paragraphs before firstShifted current, the rest under
// FPendingDelta. The new delta adds to it. With no paragraph after, nothing is pending and the
// delta is dropped.
void StoryText::addPendingShift(int firstShifted, int delta)
{
    FPendingFrom = firstShifted;
    FPendingDelta += delta;
    if (FPendingFrom >= static_cast<int>(FParagraphs.size()))
        FPendingDelta = 0;
}

namespace {

// The child of `paragraph` that holds `node` (null for the paragraph itself).
pugi::xml_node inlineChildHolding(pugi::xml_node node, const pugi::xml_node& paragraph)
{
    while (node && node.parent() != paragraph)
        node = node.parent();
    return node;
}

} // namespace

// Finds the inline children of one paragraph that an edit of [start, end) touches. It returns the
// pieces [firstPiece, endPiece) and view [viewStart, viewEnd) covering them, bounded by the
// untouched siblings `before` and `after`. There is no window when the text holds a paragraph
// mark, the span runs past the mark, or the paragraph is a row end, has fields or hides its mark.
std::optional<StoryText::EditWindow> StoryText::editWindow(int start, int end, const QString& viewText) const
{
    settleAllPieces();
    if (viewText.contains(QChar(ViewChar::ParagraphMark)) || start > end)
        return std::nullopt;
    const int index = paragraphIndexAt(start);
    if (index < 0)
        return std::nullopt;
    const StoryParagraph& para = FParagraphs[index];
    if (para.isRowEnd || para.hasFields || !para.markInView || para.pieces.empty())
        return std::nullopt;
    const int markStart = para.start + para.length - 1;
    if (start < para.start || end > markStart)
        return std::nullopt;
    const std::vector<Piece>& pieces = para.pieces;
    const int mark = static_cast<int>(pieces.size()) - 1;
    auto pieceIndex = [&pieces](int pos) {
        auto it = std::upper_bound(pieces.begin(), pieces.end(), pos, [](int p, const Piece& piece) { return p < piece.start; });
        return static_cast<int>(it - pieces.begin()) - 1;
    };
    // The children holding the characters on either side of each end of the
    // span may be split or merged; the ones beyond them stay as they are.
    EditWindow window;
    window.paragraph = index;
    // The window reaches one character back, so the child holding the character before the span is
    // re-read too. For example, start 12 in a paragraph starting at 10 looks up 11.
    int first = pieceIndex(start > para.start ? start - 1 : start);
    if (first >= 0 && first < mark) {
        const pugi::xml_node top = inlineChildHolding(pieces[first].node, para.node);
        while (first > 0 && inlineChildHolding(pieces[first - 1].node, para.node) == top)
            --first;
        if (first > 0)
            window.before = inlineChildHolding(pieces[first - 1].node, para.node);
    } else {
        // When the first piece is the mark or there is none, the window starts at the paragraph's
        // first piece.
        first = std::max(first, 0);
    }
    int last = pieceIndex(end);
    if (last < mark) {
        const pugi::xml_node top = inlineChildHolding(pieces[last].node, para.node);
        while (last + 1 < mark && inlineChildHolding(pieces[last + 1].node, para.node) == top)
            ++last;
        if (last + 1 < mark)
            window.after = inlineChildHolding(pieces[last + 1].node, para.node);
        // last becomes exclusive here. When end falls on the mark, it stays at the mark, so the
        // mark is never in the window.
        ++last;
    }
    // When pieces lie beyond a side but no child bounds it, the re-read could not be limited
    // there, so there is no window.
    if ((first > 0 && !window.before) || (last < mark && !window.after))
        return std::nullopt;
    window.firstPiece = first;
    window.endPiece = last;
    window.viewStart = pieces[first].start;
    window.viewEnd = pieces[last].start;
    return window;
}

// Before the window is sought, any text piece longer than kLongText at either end is split into
// kTextChunk parts and re-read. This keeps later window re-reads small. The window around the long
// piece is found before the split, because the split changes the XML it describes.
std::optional<StoryText::EditWindow> StoryText::prepareLocalEdit(int start, int end, const QString& viewText)
{
    for (int pos : {start, end}) {
        const Piece* piece = pieceAt(pos);
        if (!piece || piece->kind != PieceKind::Text || piece->length <= kLongText)
            continue;
        const int index = paragraphIndexAt(pos);
        const pugi::xml_node paragraph = FParagraphs[index].node;
        const pugi::xml_node text = piece->node;
        std::optional<EditWindow> around = editWindow(piece->start, piece->start + piece->length, QString());
        splitLongText(FNames, text, kTextChunk);
        if (around)
            refreshWindow(*around);
        else
            refreshParagraphs(index, index, {paragraph});
    }
    return editWindow(start, end, viewText);
}

// Re-reads the children strictly between `before` and `after` (from the first child when `before`
// is null) into a scratch paragraph, then splices its pieces in. Finding a field turns on
// readWhole, so this and later calls re-read the whole paragraph. For example, 3 old pieces over
// 40..52 replaced by 2 over 40..47 give delta -5: one piece is erased, and later pieces and the
// paragraph length drop by 5.
void StoryText::refreshWindow(EditWindow& window)
{
    settleAllPieces();
    const int index = window.paragraph;
    if (window.readWhole) {
        refreshParagraphs(index, index, {FParagraphs[index].node});
        return;
    }
    deferShiftAfter(index);
    StoryParagraph& para = FParagraphs[index];
    StoryParagraph read;
    Builder builder(*this);
    builder.base = window.viewStart;
    builder.fields = para.fieldsAtStart;
    builder.segment = para.segment;
    // Pieces of the re-read land in the scratch paragraph, not in the stored one.
    builder.current = &read;
    for (pugi::xml_node n = window.before ? window.before.next_sibling() : para.node.first_child(); n && n != window.after;
         n = n.next_sibling())
        builder.walkInlineItem(n);
    if (read.hasFields) {
        window.readWhole = true;
        refreshParagraphs(index, index, {para.node});
        return;
    }
    const int oldLength = window.viewEnd - window.viewStart;
    const int delta = static_cast<int>(builder.view.size()) - oldLength;
    FView.replace(window.viewStart, oldLength, builder.view);
    noteViewReplaced(window.viewStart, static_cast<int>(builder.view.size()));
    std::vector<Piece>& pieces = para.pieces;
    const int oldCount = window.endPiece - window.firstPiece;
    const int newCount = static_cast<int>(read.pieces.size());
    const int common = std::min(oldCount, newCount);
    std::move(read.pieces.begin(), read.pieces.begin() + common, pieces.begin() + window.firstPiece);
    if (newCount < oldCount)
        pieces.erase(pieces.begin() + window.firstPiece + newCount, pieces.begin() + window.endPiece);
    else if (newCount > oldCount)
        pieces.insert(pieces.begin() + window.endPiece, std::make_move_iterator(read.pieces.begin() + common),
                      std::make_move_iterator(read.pieces.end()));
    // The window now describes the new pieces, so it can be refreshed again after a further
    // change.
    window.endPiece = window.firstPiece + newCount;
    window.viewEnd = window.viewStart + static_cast<int>(builder.view.size());
    if (delta != 0) {
        for (auto it = pieces.begin() + window.endPiece; it != pieces.end(); ++it)
            it->start += delta;
        para.length += delta;
    }
    addPendingShift(index + 1, delta);
    restretch(index, 1, 1);
}

// Applies the pending delta to paragraphs [FPendingFrom, upTo), which then count as current. It is
// const because it only brings cached offsets up to date. Once nothing lies beyond, the delta is
// cleared.
void StoryText::flushShift(int upTo) const
{
    int size = static_cast<int>(FParagraphs.size());
    upTo = std::min(upTo, size);
    if (FPendingDelta != 0) {
        for (int k = FPendingFrom; k < upTo; ++k) {
            StoryParagraph& para = FParagraphs[k];
            para.start += FPendingDelta;
            for (Piece& piece : para.pieces)
                piece.start += FPendingDelta;
        }
    }
    FPendingFrom = std::max(FPendingFrom, upTo);
    if (FPendingFrom >= size)
        FPendingDelta = 0;
}

// Only one paragraph's pieces may lag: from FPieceFrom on, by FPieceDelta. A shift in another
// paragraph settles the old lag and starts a new one. For example, with a lag of +2 from piece 5
// and a +1 shift from piece 3, pieces 3 and 4 get +1 now and the lag from 5 becomes +3.
void StoryText::shiftPiecesFrom(int paragraph, int from, int delta)
{
    if (delta == 0)
        return;
    if (paragraph != FPieceParagraph) {
        settleAllPieces();
        FPieceParagraph = paragraph;
        FPieceFrom = from;
        FPieceDelta = delta;
        return;
    }
    if (from >= FPieceFrom) {
        // Pieces before `from` are brought up to date, so only those from `from` on keep lagging
        // by the grown delta.
        settlePieces(paragraph, from);
    } else {
        // Pieces a lookup settled beyond the edit take this shift now.
        std::vector<Piece>& pieces = FParagraphs[paragraph].pieces;
        for (int k = from; k < FPieceFrom && k < static_cast<int>(pieces.size()); ++k)
            pieces[k].start += delta;
    }
    FPieceDelta += delta;
}

// Applies the lag to pieces [FPieceFrom, upTo) and moves FPieceFrom past them. For example, a lag
// of +2 from piece 4 settled up to 6 adds 2 to pieces 4 and 5.
void StoryText::settlePieces(int paragraph, int upTo) const
{
    if (paragraph != FPieceParagraph || upTo <= FPieceFrom)
        return;
    std::vector<Piece>& pieces = FParagraphs[paragraph].pieces;
    upTo = std::min(upTo, static_cast<int>(pieces.size()));
    for (int k = FPieceFrom; k < upTo; ++k)
        pieces[k].start += FPieceDelta;
    FPieceFrom = std::max(FPieceFrom, upTo);
}

void StoryText::settleAllPieces() const
{
    if (FPieceParagraph < 0)
        return;
    settlePieces(FPieceParagraph, static_cast<int>(FParagraphs[FPieceParagraph].pieces.size()));
    FPieceParagraph = -1;
    FPieceDelta = 0;
}

// A binary search that adds the lag to pieces at or after FPieceFrom without settling them. It
// returns the last piece starting at or before pos, or -1 when pos lies before the first piece. It
// expects the paragraph's own pending shift to be flushed already, as paragraphIndexAt does.
int StoryText::pieceIndexAt(int paragraph, int pos) const
{
    const std::vector<Piece>& pieces = FParagraphs[paragraph].pieces;
    const bool lagging = paragraph == FPieceParagraph;
    int low = 0;
    int high = static_cast<int>(pieces.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        const int start = pieces[middle].start + (lagging && middle >= FPieceFrom ? FPieceDelta : 0);
        if (pos < start)
            high = middle;
        else
            low = middle + 1;
    }
    return low - 1;
}

void StoryText::setShowFieldCodes(bool show)
{
    if (show == FShowFieldCodes)
        return;
    FShowFieldCodes = show;
    // Visibility changes for every field, so the whole story is read again.
    rebuild();
}

// Maps view-only marks to the characters a range's text uses: a section mark becomes a page break,
// an endnote mark a footnote mark, and a cell or row end becomes "\r\a". One cell end adds two
// characters, so the reserve is only a lower bound.
QString StoryText::rangeTextOf(const QString& viewText)
{
    QString out;
    out.reserve(viewText.size());
    for (QChar c : viewText) {
        switch (c.unicode()) {
        case ViewChar::SectionMark: out += QChar(ViewChar::PageBreak); break;
        case ViewChar::EndnoteMark: out += QChar(ViewChar::FootnoteMark); break;
        case ViewChar::CellEnd:
        case ViewChar::RowEnd: out += QStringLiteral("\r\a"); break;
        default: out += c;
        }
    }
    return out;
}

bool StoryText::viewIsUtf16() const
{
    // The check scans the whole view once after every reset and is cached after that.
    if (!FUtf16)
        FUtf16 = pairedSurrogates(0, length());
    return *FUtf16;
}

void StoryText::noteViewReplaced(int start, int newLength)
{
    // An edit can break a pair only at its own edges or inside its text.
    if (FUtf16 && *FUtf16)
        FUtf16 = pairedSurrogates(start - 1, start + newLength + 1);
    else
        FUtf16.reset();
}

// The range is clamped, but a high surrogate at the end is checked against the character after it,
// and a low surrogate at the start against the one before. Halves on the edges are judged with
// their neighbours.
bool StoryText::pairedSurrogates(int from, int to) const
{
    from = std::max(from, 0);
    to = std::min(to, length());
    for (int k = from; k < to; ++k) {
        QChar c = FView.at(k);
        if (c.isHighSurrogate()) {
            if (k + 1 >= length() || !FView.at(k + 1).isLowSurrogate())
                return false;
            ++k;
        } else if (c.isLowSurrogate() && (k == 0 || !FView.at(k - 1).isHighSurrogate())) {
            return false;
        }
    }
    return true;
}

QString StoryText::text(int start, int end) const
{
    // Both ends are clamped to the view, and end never comes before start, so bad input gives a
    // shorter or empty text.
    start = std::clamp(start, 0, length());
    end = std::clamp(end, start, length());
    return rangeTextOf(FView.mid(start, end - start));
}

// A binary search over paragraph starts that folds in the pending delta. A pos before the first
// start gives 0, and -1 comes only with no paragraphs. It then flushes through index+1, so callers
// can read that paragraph and the next without lag.
int StoryText::paragraphIndexAt(int pos) const
{
    if (FParagraphs.empty())
        return -1;
    // The last paragraph starting at or before pos.
    int low = 0;
    int high = static_cast<int>(FParagraphs.size());
    while (low < high) {
        int middle = (low + high) / 2;
        int start = FParagraphs[middle].start + (middle >= FPendingFrom ? FPendingDelta : 0);
        if (pos < start)
            high = middle;
        else
            low = middle + 1;
    }
    int index = std::max(low - 1, 0);
    flushShift(index + 2);
    return index;
}

const Piece* StoryText::pieceAt(int pos) const
{
    if (pos < 0 || pos >= length())
        return nullptr;
    int index = paragraphIndexAt(pos);
    // Paragraphs without view characters share a start with the next one.
    while (index + 1 < static_cast<int>(FParagraphs.size()) && FParagraphs[index].start + FParagraphs[index].length <= pos)
        ++index;
    const int found = pieceIndexAt(index, pos);
    if (found < 0)
        return nullptr;
    // Pieces up to the found one are settled, so the returned pointer holds a current start.
    settlePieces(index, found + 1);
    const Piece& piece = FParagraphs[index].pieces[found];
    // A pos past the end of the found piece, in a gap the piece list leaves, gives null.
    return pos < piece.start + piece.length ? &piece : nullptr;
}

pugi::xml_node StoryText::runPropertiesAt(int pos) const
{
    const Piece* piece = pieceAt(pos);
    if (!piece)
        return {};
    // Paragraph marks and cell ends point at the w:p and take the mark's rPr. A simple field's own
    // pieces take its first run's rPr. Other pieces, fldChar marks included, climb to their
    // enclosing w:r.
    switch (piece->kind) {
    case PieceKind::ParagraphMark:
    case PieceKind::CellEnd: return FNames.child(FNames.child(piece->node, "pPr"), "rPr");
    case PieceKind::RowEnd: return {};
    case PieceKind::FieldCodeAttribute:
    case PieceKind::FieldBegin:
    case PieceKind::FieldEnd:
        if (FNames.is(piece->node, "fldSimple"))
            return FNames.child(FNames.child(piece->node, "r"), "rPr");
        break;
    default: break;
    }
    pugi::xml_node run = piece->node.parent();
    while (run && !FNames.is(run, "r"))
        run = run.parent();
    return FNames.child(run, "rPr");
}

pugi::xml_node StoryText::paragraphNodeAt(int pos) const
{
    int index = paragraphIndexAt(pos);
    if (index < 0)
        return {};
    while (index + 1 < static_cast<int>(FParagraphs.size()) && FParagraphs[index].start + FParagraphs[index].length <= pos)
        ++index;
    const StoryParagraph& para = FParagraphs[index];
    // A row end belongs to no paragraph, so it gives a null node.
    return para.isRowEnd ? pugi::xml_node() : para.node;
}

// The story holds only weak references. The span lives as long as the caller keeps the returned
// pointer, and expired entries are pruned whenever a new span is tracked.
std::shared_ptr<LiveSpan> StoryText::track(int start, int end)
{
    auto span = std::make_shared<LiveSpan>();
    span->start = start;
    span->end = end;
    FLiveSpans.erase(std::remove_if(FLiveSpans.begin(), FLiveSpans.end(),
                                    [](const std::weak_ptr<LiveSpan>& s) { return s.expired(); }),
                     FLiveSpans.end());
    FLiveSpans.push_back(span);
    return span;
}

void StoryText::shiftLiveSpans(int start, int end, int newLength)
{
    // For example, replacing [10, 15) with 2 characters gives delta -3. Position 8 stays, 20
    // becomes 17, a start at 12 moves to 10 and an end at 12 moves to 12. An end is never left
    // before its start.
    int delta = newLength - (end - start);
    auto move = [&](int pos, bool isEnd) {
        if (pos <= start)
            return pos;
        if (pos >= end)
            return pos + delta;
        return isEnd ? start + newLength : start;
    };
    for (const std::weak_ptr<LiveSpan>& weak : FLiveSpans) {
        if (std::shared_ptr<LiveSpan> span = weak.lock()) {
            span->start = move(span->start, false);
            span->end = std::max(span->start, move(span->end, true));
        }
    }
}

RevisionIds& StoryText::revisionIds()
{
    // Created on first use and scanning from the document root of the first segment, so ids stay
    // unique across all parts the tree holds. The scan itself waits for the first take.
    if (!FRevisions.ids) {
        const pugi::xml_node root = FSegments.empty() ? pugi::xml_node() : FSegments.front().root();
        FRevisions.ids = std::make_shared<RevisionIds>([names = FNames, root] { return highestWordId(names, root); });
    }
    return *FRevisions.ids;
}

RemovedObjects StoryText::takeRemovedObjects()
{
    RemovedObjects out = std::move(FRemoved);
    // The moved-from member is reset explicitly, so the next take starts from an empty set.
    FRemoved = {};
    return out;
}

} // namespace scribane::word
