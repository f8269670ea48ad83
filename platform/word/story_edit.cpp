// Editing a story: the span replacement of StoryText, done the way Word's own
// edit changes the XML (runs split at the span's ends, the span's content
// removed, new runs with the first character's properties at the edit point,
// paragraphs merged or split at deleted or inserted marks).

#include "platform/word/story_text.h"

#include "platform/word/story_xml.h"

#include <algorithm>
#include <cstring>

namespace scribane::word {

namespace {

const char* const EditPointName = "scribane-edit-point";

} // namespace

struct StoryText::Editor {
    StoryText& story;
    const WmlNames& w;
    pugi::xml_document scratch;
    pugi::xml_node runProperties; // copy of the first character's rPr (may be null)
    bool inFieldCode = false;
    pugi::xml_node anchor;
    std::vector<pugi::xml_node> cleanupCandidates;

    explicit Editor(StoryText& s) : story(s), w(s.FNames) {}

    // The node an edit removes for a piece: its run, or the whole simple field.
    pugi::xml_node itemOf(const Piece& piece) const
    {
        switch (piece.kind) {
        case PieceKind::ParagraphMark:
        case PieceKind::CellEnd:
        case PieceKind::RowEnd: return {};
        case PieceKind::FieldCodeAttribute: return piece.node;
        case PieceKind::FieldBegin:
        case PieceKind::FieldEnd:
            if (w.is(piece.node, "fldSimple"))
                return piece.node;
            break;
        default: break;
        }
        return enclosingRun(w, piece.node);
    }

    void captureFormatting(int a, int b)
    {
        int pos = a;
        if (a == b && a > 0) {
            const Piece* before = story.pieceAt(a - 1);
            if (before && before->kind != PieceKind::ParagraphMark && before->kind != PieceKind::CellEnd
                && before->kind != PieceKind::RowEnd && story.paragraphIndexAt(a - 1) == story.paragraphIndexAt(a))
                pos = a - 1;
        }
        const Piece* piece = story.pieceAt(pos);
        inFieldCode = piece && piece->kind == PieceKind::FieldCode;
        pugi::xml_node rPr = story.runPropertiesAt(pos);
        if (rPr) {
            runProperties = scratch.append_copy(rPr);
            runProperties.set_name(w.q("rPr").c_str());
            for (const char* revision : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
                while (pugi::xml_node r = w.child(runProperties, revision))
                    runProperties.remove_child(r);
        }
    }

    struct SplitPoint {
        pugi::xml_node node;
        int offset = 0;
        bool text = false;
    };

    SplitPoint splitPointAt(int pos) const
    {
        SplitPoint point;
        const Piece* piece = story.pieceAt(pos);
        if (!piece)
            return point;
        if ((piece->kind == PieceKind::Text || piece->kind == PieceKind::FieldCode) && pos > piece->start) {
            point.node = piece->node;
            point.offset = piece->nodeOffset + pos - piece->start;
            point.text = true;
        } else if (pos == piece->start && piece->kind != PieceKind::ParagraphMark && piece->kind != PieceKind::CellEnd
                   && piece->kind != PieceKind::RowEnd && piece->kind != PieceKind::FieldCodeAttribute
                   && !w.is(piece->node, "fldSimple")) {
            point.node = piece->node;
        }
        return point;
    }

    void applySplit(const SplitPoint& point)
    {
        if (!point.node)
            return;
        pugi::xml_node child = point.node;
        if (point.text)
            child = splitTextElement(child, point.offset);
        if (child)
            splitRunBefore(w, child);
    }

    // The paragraphs are those of the current view; the XML has been split.
    bool run(int a, int b, const QString& text, const FormattingEdit& formatting)
    {
        int first = story.paragraphIndexAt(a);
        int last = a < b ? story.paragraphIndexAt(b - 1) : first;
        std::vector<StoryParagraph>& paragraphs = story.FParagraphs;

        struct Part {
            pugi::xml_node start, end;
            bool markDeleted = false;
        };
        std::vector<Part> parts;
        for (int m = first; m <= last; ++m) {
            const StoryParagraph& para = paragraphs[m];
            int contentEnd = para.start + para.length - (para.markInView ? 1 : 0);
            int lo = std::max(a, para.start);
            int hi = std::min(b, para.start + para.length);
            Part part;
            int contentHi = std::min(hi, contentEnd);
            if (lo < contentHi) {
                part.start = itemOf(*story.pieceAt(lo));
                part.end = itemOf(*story.pieceAt(contentHi - 1));
            }
            part.markDeleted = para.markInView && hi > contentEnd;
            parts.push_back(part);
        }

        // The edit point, before the first removed node.
        pugi::xml_node firstPara = paragraphs[first].node;
        if (parts.front().start) {
            anchor = parts.front().start.parent().insert_child_before(EditPointName, parts.front().start);
        } else if (a == b) {
            const Piece* piece = story.pieceAt(a);
            pugi::xml_node item = piece ? itemOf(*piece) : pugi::xml_node();
            if (item)
                anchor = item.parent().insert_child_before(EditPointName, item);
            else
                anchor = firstPara.append_child(EditPointName);
        } else {
            anchor = firstPara.append_child(EditPointName);
        }
        for (pugi::xml_node n = anchor.parent(); n && n != firstPara; n = n.parent())
            cleanupCandidates.push_back(n);
        for (const Part& part : parts) {
            for (pugi::xml_node end : {part.start, part.end})
                for (pugi::xml_node n = end.parent(); n && !w.is(n, "p"); n = n.parent())
                    cleanupCandidates.push_back(n);
        }

        for (size_t k = 0; k < parts.size(); ++k)
            if (parts[k].start)
                removeBetween(parts[k].start, parts[k].end, paragraphs[first + static_cast<int>(k)].node);

        for (size_t k = 0; k < parts.size(); ++k) {
            if (!parts[k].markDeleted)
                continue;
            pugi::xml_node from = paragraphs[first + static_cast<int>(k)].node;
            pugi::xml_node into = paragraphs[first + static_cast<int>(k) + 1].node;
            mergeParagraphInto(from, into);
        }

        insertText(text, formatting);
        cleanup();
        return true;
    }

    bool isMarker(const pugi::xml_node& n) const
    {
        static const char* const markers[] = {"bookmarkStart", "bookmarkEnd", "commentRangeStart", "commentRangeEnd",
                                              "permStart", "permEnd", "moveFromRangeStart", "moveFromRangeEnd",
                                              "moveToRangeStart", "moveToRangeEnd"};
        for (const char* m : markers)
            if (w.is(n, m))
                return true;
        return false;
    }

    void moveToEditPoint(const pugi::xml_node& n) { anchor.parent().insert_move_before(n, anchor); }

    void noteRemovedObjects(const pugi::xml_node& n)
    {
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (w.is(c, "footnoteReference"))
                story.FRemoved.footnoteIds.push_back(QString::fromUtf8(w.attr(c, "id").value()));
            else if (w.is(c, "endnoteReference"))
                story.FRemoved.endnoteIds.push_back(QString::fromUtf8(w.attr(c, "id").value()));
            else if (w.is(c, "commentReference"))
                story.FRemoved.commentIds.push_back(QString::fromUtf8(w.attr(c, "id").value()));
            else
                noteRemovedObjects(c);
        }
    }

    void rescueMarkers(const pugi::xml_node& n)
    {
        std::vector<pugi::xml_node> found;
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (isMarker(c))
                found.push_back(c);
            else
                rescueMarkers(c);
        }
        for (const pugi::xml_node& m : found)
            moveToEditPoint(m);
    }

    // Removes the nodes from `start` to `end` (document order, both inside
    // `paragraph`); markers move to the edit point, tracked deletions stay.
    void removeBetween(pugi::xml_node start, pugi::xml_node end, const pugi::xml_node& paragraph)
    {
        std::vector<pugi::xml_node> nodes;
        pugi::xml_node n = start;
        while (n && n != paragraph) {
            if (n != end && isAncestor(n, end)) {
                n = n.first_child();
                continue;
            }
            nodes.push_back(n);
            if (n == end)
                break;
            while (n && n != paragraph && !n.next_sibling())
                n = n.parent();
            if (!n || n == paragraph)
                break;
            n = n.next_sibling();
        }
        for (const pugi::xml_node& node : nodes) {
            if (node == anchor || w.is(node, "pPr"))
                continue;
            if (node.type() == pugi::node_element) {
                if (isMarker(node)) {
                    moveToEditPoint(node);
                    continue;
                }
                if (w.is(node, "del") || w.is(node, "moveFrom"))
                    continue;
                noteRemovedObjects(node);
                rescueMarkers(node);
            }
            node.parent().remove_child(node);
        }
    }

    static bool isAncestor(const pugi::xml_node& candidate, pugi::xml_node node)
    {
        for (node = node.parent(); node; node = node.parent())
            if (node == candidate)
                return true;
        return false;
    }

    // A deleted mark: the paragraph's content moves to the start of the next
    // paragraph, which keeps its own properties.
    void mergeParagraphInto(const pugi::xml_node& from, pugi::xml_node into)
    {
        pugi::xml_node before = into.first_child();
        while (before && w.is(before, "pPr"))
            before = before.next_sibling();
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node c : from.children())
            if (!w.is(c, "pPr"))
                children.push_back(c);
        for (const pugi::xml_node& c : children) {
            if (before)
                into.insert_move_before(c, before);
            else
                into.append_move(c);
        }
        from.parent().remove_child(from);
    }

    bool insideRunContentControl() const
    {
        for (pugi::xml_node n = anchor.parent(); n && !w.is(n, "p"); n = n.parent())
            if (w.is(n, "sdtContent"))
                return true;
        return false;
    }

    pugi::xml_node newRun(const FormattingEdit& formatting)
    {
        pugi::xml_node run = anchor.parent().insert_child_before(w.q("r").c_str(), anchor);
        if (runProperties)
            run.append_copy(runProperties);
        if (formatting.character)
            formatting.character(ensureRunProperties(w, run));
        return run;
    }

    void insertText(const QString& text, const FormattingEdit& formatting)
    {
        pugi::xml_node run;
        QString pending;
        auto flushText = [&]() {
            if (pending.isEmpty())
                return;
            if (!run)
                run = newRun(formatting);
            pugi::xml_node t = run.append_child(w.q(inFieldCode ? "instrText" : "t").c_str());
            setElementText(t, pending);
            pending.clear();
        };
        auto addElement = [&](const char* local, const char* type) {
            flushText();
            if (!run)
                run = newRun(formatting);
            pugi::xml_node e = run.append_child(w.q(local).c_str());
            if (type)
                e.append_attribute(w.q("type").c_str()) = type;
        };
        bool marksAsBreaks = inFieldCode || insideRunContentControl();
        for (QChar c : text) {
            switch (c.unicode()) {
            case ViewChar::Tab: addElement("tab", nullptr); break;
            case ViewChar::LineBreak: addElement("br", nullptr); break;
            case ViewChar::PageBreak: addElement("br", "page"); break;
            case ViewChar::ColumnBreak: addElement("br", "column"); break;
            case ViewChar::NoBreakHyphen: addElement("noBreakHyphen", nullptr); break;
            case ViewChar::OptionalHyphen: addElement("softHyphen", nullptr); break;
            case ViewChar::ParagraphMark:
                if (marksAsBreaks) {
                    addElement("br", nullptr);
                } else {
                    flushText();
                    run = pugi::xml_node();
                    pugi::xml_node newParagraph = splitParagraphAt(w, anchor);
                    if (formatting.paragraph)
                        formatting.paragraph(ensureParagraphProperties(w, newParagraph));
                }
                break;
            default:
                if (c.unicode() < 0x20)
                    break;
                pending += c;
            }
        }
        flushText();
        if (formatting.paragraph)
            formatting.paragraph(ensureParagraphProperties(w, enclosingParagraph(w, anchor)));
    }

    void cleanup()
    {
        pugi::xml_node paragraph = enclosingParagraph(w, anchor);
        anchor.parent().remove_child(anchor);
        std::sort(cleanupCandidates.begin(), cleanupCandidates.end());
        cleanupCandidates.erase(std::unique(cleanupCandidates.begin(), cleanupCandidates.end()), cleanupCandidates.end());
        std::sort(cleanupCandidates.begin(), cleanupCandidates.end(),
                  [](const pugi::xml_node& x, const pugi::xml_node& y) { return depth(x) > depth(y); });
        for (const pugi::xml_node& c : cleanupCandidates)
            if (isRemovableWhenEmpty(w, c) && !hasContent(c))
                c.parent().remove_child(c);
        if (paragraph)
            removeProofingMarks(w, paragraph);
    }

    static int depth(pugi::xml_node n)
    {
        int d = 0;
        for (; n; n = n.parent())
            ++d;
        return d;
    }
};

void StoryText::splitAt(int pos)
{
    Editor editor(*this);
    editor.applySplit(editor.splitPointAt(pos));
}

bool StoryText::canReplace(int start, int end) const
{
    if (start < 0 || end > length() || start > end || FParagraphs.empty())
        return false;
    if (start == end) {
        const Piece* piece = pieceAt(start);
        return !piece || piece->kind != PieceKind::RowEnd;
    }
    for (int k = start; k < end; ++k) {
        char16_t c = FView[k].unicode();
        if (c == ViewChar::CellEnd || c == ViewChar::RowEnd)
            return false;
    }
    const Piece* first = pieceAt(start);
    const Piece* last = pieceAt(end - 1);
    if (!first || !last || first->fieldKey != last->fieldKey)
        return false;
    int i = paragraphIndexAt(start);
    int j = paragraphIndexAt(end - 1);
    for (int m = i; m <= j; ++m) {
        const StoryParagraph& para = FParagraphs[m];
        if (para.isRowEnd)
            return false;
        bool markInSpan = para.markInView && para.start + para.length - 1 < end;
        if (m < j && !para.markInView)
            return false;
        if (!markInSpan)
            continue;
        if (para.lastOfSegment || para.lastOfCell || para.beforeTable)
            return false;
        if (m + 1 >= static_cast<int>(FParagraphs.size()))
            return false;
        const StoryParagraph& next = FParagraphs[m + 1];
        if (next.isRowEnd || next.segment != para.segment || next.node.parent() != para.node.parent())
            return false;
    }
    return true;
}

bool StoryText::replace(int start, int end, const QString& viewText, const FormattingEdit& formatting)
{
    if (start == end && start == length() && start > 0)
        start = end = length() - 1;
    if (!canReplace(start, end))
        return false;
    if (formatting.isEmpty() && QStringView(FView).mid(start, end - start) == viewText)
        return true;
    if (FRevisions.track)
        return trackedReplace(start, end, viewText, formatting);

    int oldLength = length();
    const Piece* first = pieceAt(start);
    if (first && first->kind == PieceKind::FieldCodeAttribute && start < end
        && end <= first->start + first->length) {
        pugi::xml_attribute instr = FNames.attr(first->node, "instr");
        QString code = QString::fromUtf8(instr.value());
        int offset = first->nodeOffset + start - first->start;
        code.replace(offset, end - start, viewText);
        instr.set_value(code.toUtf8().constData());
    } else {
        Editor editor(*this);
        editor.captureFormatting(start, end);
        Editor::SplitPoint atEnd = editor.splitPointAt(end);
        Editor::SplitPoint atStart = editor.splitPointAt(start);
        editor.applySplit(atEnd);
        editor.applySplit(atStart);
        rebuild();
        editor.run(start, end, viewText, formatting);
    }
    rebuild();
    removeOrphanCommentRanges();
    shiftLiveSpans(start, end, (end - start) + length() - oldLength);
    FModified = true;
    return true;
}

bool StoryText::reformat(int start, int end, const FormattingEdit& formatting)
{
    if (start < 0 || end > length() || start >= end || formatting.isEmpty())
        return false;
    Editor editor(*this);
    Editor::SplitPoint atEnd = editor.splitPointAt(end);
    Editor::SplitPoint atStart = editor.splitPointAt(start);
    editor.applySplit(atEnd);
    editor.applySplit(atStart);
    rebuild();
    int first = paragraphIndexAt(start);
    int last = paragraphIndexAt(end - 1);
    for (int m = first; m <= last; ++m) {
        const StoryParagraph& para = FParagraphs[m];
        if (para.isRowEnd)
            continue;
        pugi::xml_node previous;
        for (const Piece& piece : para.pieces) {
            if (piece.start + piece.length <= start || piece.start >= end)
                continue;
            if (piece.kind == PieceKind::ParagraphMark || piece.kind == PieceKind::CellEnd) {
                if (formatting.character)
                    formatting.character(ensureMarkRunProperties(FNames, para.node));
                continue;
            }
            pugi::xml_node item = editor.itemOf(piece);
            if (!item || item == previous || !FNames.is(item, "r"))
                continue;
            previous = item;
            if (formatting.character)
                formatting.character(ensureRunProperties(FNames, item));
        }
        if (formatting.paragraph)
            formatting.paragraph(ensureParagraphProperties(FNames, para.node));
    }
    rebuild();
    FModified = true;
    return true;
}

bool StoryText::setText(int start, int end, const QString& rangeText)
{
    start = std::clamp(start, 0, length());
    end = std::clamp(end, start, length());
    // The last mark of a segment and cell ends stay.
    while (end > start) {
        char16_t c = FView[end - 1].unicode();
        const Piece* piece = pieceAt(end - 1);
        bool keep = c == ViewChar::CellEnd || c == ViewChar::RowEnd;
        if (!keep && piece && piece->kind == PieceKind::ParagraphMark) {
            const StoryParagraph& para = FParagraphs[paragraphIndexAt(end - 1)];
            keep = para.lastOfSegment || para.beforeTable;
        }
        if (!keep)
            break;
        --end;
    }
    QString converted;
    converted.reserve(rangeText.size());
    for (int k = 0; k < rangeText.size(); ++k) {
        QChar c = rangeText[k];
        if (c == u'\r') {
            if (k + 1 < rangeText.size() && rangeText[k + 1] == u'\n')
                ++k;
            converted += QChar(ViewChar::ParagraphMark);
        } else if (c == u'\n') {
            converted += QChar(ViewChar::ParagraphMark);
        } else {
            converted += c;
        }
    }
    return replace(start, end, converted);
}

void StoryText::removeOrphanCommentRanges()
{
    if (FRemoved.commentIds.empty())
        return;
    for (const pugi::xml_node& segment : FSegments)
        removeCommentRanges(FNames, segment, FRemoved.commentIds);
}

} // namespace scribane::word
