// Editing a story: the span replacement of StoryText, done the way Word's own
// edit changes the XML (runs split at the span's ends, the span's content
// removed, new runs with the first character's properties at the edit point,
// paragraphs merged or split at deleted or inserted marks).

#include "platform/word/story_text.h"

#include "platform/word/story_revisions.h"
#include "platform/word/story_xml.h"

#include <algorithm>
#include <optional>
#include <cstring>

namespace scribane::word {

namespace {

// Name of the temporary element placeAnchor inserts at the edit point. New runs, rescued markers
// and floating objects go in just before it, and cleanup removes it again.
const char* const EditPointName = "scribane-edit-point";

// Character formatting on a run; a run left with empty properties loses them.
void applyCharacterFormatting(const XmlNames& w, pugi::xml_node run, const FormattingEdit& formatting)
{
    pugi::xml_node rPr = ensureRunProperties(w, run);
    formatting.character(rPr);
    // Empty means no child element and no attribute, so an rPr left with only an attribute stays
    // on the run.
    if (!rPr.first_child() && !rPr.first_attribute())
        run.remove_child(rPr);
}

} // namespace

// One edit's state and steps. replaceSpan uses it in order: captureFormatting on the unsplit view,
// splitAround, a view refresh so pieces match the split runs, then run or runTracked, each ending
// in cleanup. reformat uses only splitAround and itemOf.
struct StoryText::Editor {
    StoryText& story;
    const XmlNames& w;
    // Owns the copy of the captured rPr, so the copy stays valid after the run it came from is
    // removed by the edit.
    pugi::xml_document scratch;
    pugi::xml_node runProperties; // copy of the first character's rPr (may be null)
    // Set when the captured character is field code. Inserted text then goes into w:instrText, and
    // paragraph marks become w:br.
    bool inFieldCode = false;
    // The edit-point element. It is null until placeAnchor runs and removed by cleanup.
    pugi::xml_node anchor;
    // Containers the edit may have emptied, duplicates allowed. cleanup sorts and dedupes them,
    // then removes the empty removable ones, deepest first.
    std::vector<pugi::xml_node> cleanupCandidates;
    // Points to runTracked's local RevisionWriter while that method runs. Null means the edit is
    // not tracked.
    RevisionWriter* tracking = nullptr;
    // w:del elements this edit created. A run whose previous sibling is one of them joins it, so
    // consecutive deleted runs share one w:del.
    std::vector<pugi::xml_node> createdDeletions;
    // What replaces paragraphs [firstParagraph, lastParagraph] of the view.
    int firstParagraph = 0;
    // Last view paragraph the edit replaces. In run() it includes the following paragraph when the
    // last part's mark is deleted, because that paragraph receives the merged content.
    int lastParagraph = 0;
    // The paragraphs the view is rebuilt from for [firstParagraph, lastParagraph]: the first
    // halves of paragraphs split by inserted marks, then the anchor's paragraph (untracked) or
    // every paragraph of the parts (tracked).
    std::vector<pugi::xml_node> resultParagraphs;

    explicit Editor(StoryText& s) : story(s), w(s.FNames) {}

    // The node an edit removes for a piece: its run, or the whole simple field.
    pugi::xml_node itemOf(const Piece& piece) const
    {
        // Paragraph marks, cell ends and row ends have no node an edit removes; they are handled
        // through markDeleted or refused by canReplace. A field code attribute is its own node,
        // and a w:fldSimple goes whole.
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

    // For a collapsed span (an insertion) at a > 0, takes the formatting of the character before,
    // but only when it is in the same paragraph and is not a mark or cell/row end. Inserting at
    // position 5 of "Hello world" takes the rPr of the "o" at 4. Otherwise the formatting comes
    // from the character at a.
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
            // Revision children are stripped from the copy, so new runs do not claim to be
            // inserted, deleted or moved by an earlier revision.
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

    // Where the XML must be split so a run boundary falls at view position pos. Inside a text or
    // field code piece the text element is cut at nodeOffset + pos - piece.start (piece at 10,
    // nodeOffset 3, pos 12 gives offset 5). At a piece's start the split goes before its node,
    // except for marks, cell/row ends, field code attributes and simple fields.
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
        // A null node (no piece at pos, or a piece kind that takes no split) leaves the XML as it
        // is.
        if (!point.node)
            return;
        pugi::xml_node child = point.node;
        if (point.text)
            child = splitTextElement(child, point.offset);
        if (child)
            splitRunBefore(w, child);
    }

    // Runs split so that [start, end) begins and ends at run boundaries. The
    // start goes first, so a text element split at both ends never carries
    // the white space of the other half.
    void splitAround(int start, int end)
    {
        SplitPoint atStart = splitPointAt(start);
        SplitPoint atEnd = splitPointAt(end);
        // Both offsets refer to the same, still unsplit element, so it is cut at both in one call.
        // If that does not give three parts, each end is split on its own.
        if (atStart.text && atEnd.text && atStart.node == atEnd.node) {
            std::vector<pugi::xml_node> parts = splitTextElementAt(atStart.node, {atStart.offset, atEnd.offset});
            if (parts.size() == 3) {
                splitRunBefore(w, parts[1]);
                splitRunBefore(w, parts[2]);
                return;
            }
        }
        applySplit(atStart);
        applySplit(atEnd);
    }

    struct Part {
        pugi::xml_node paragraph;
        pugi::xml_node next; // the following paragraph (for a deleted mark)
        pugi::xml_node start, end;
        bool markDeleted = false;
    };

    // The paragraphs are those of the current view; the XML has been split.
    std::vector<Part> partsOf(int a, int b) const
    {
        int first = story.paragraphIndexAt(a);
        // A collapsed span touches only the paragraph at a.
        int last = a < b ? story.paragraphIndexAt(b - 1) : first;
        const std::vector<StoryParagraph>& paragraphs = story.FParagraphs;
        std::vector<Part> parts;
        for (int m = first; m <= last; ++m) {
            const StoryParagraph& para = paragraphs[m];
            // The mark, when it is in the view, is the paragraph's last character and is not
            // content.
            int contentEnd = para.start + para.length - (para.markInView ? 1 : 0);
            int lo = std::max(a, para.start);
            int hi = std::min(b, para.start + para.length);
            Part part;
            part.paragraph = para.node;
            if (m + 1 < static_cast<int>(paragraphs.size()))
                part.next = paragraphs[m + 1].node;
            int contentHi = std::min(hi, contentEnd);
            // When only the mark (or nothing) of this paragraph is in the span, start and end stay
            // null and nothing is removed from it.
            if (lo < contentHi) {
                part.start = itemOf(*story.pieceAt(lo));
                part.end = itemOf(*story.pieceAt(contentHi - 1));
            }
            part.markDeleted = para.markInView && hi > contentEnd;
            parts.push_back(part);
        }
        return parts;
    }

    // The edit point: before the hit's first node, or where a collapsed span is.
    void placeAnchor(int a, int b, const std::vector<Part>& parts, bool afterHit)
    {
        pugi::xml_node firstPara = parts.front().paragraph;
        if (parts.front().start) {
            if (afterHit)
                anchor = parts.front().end.parent().insert_child_after(EditPointName, parts.front().end);
            else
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
        // Containers between the anchor and the paragraph, and the ancestors of each part's ends,
        // may end up empty. A null end adds nothing, since a null node has no parent.
        for (pugi::xml_node n = anchor.parent(); n && n != firstPara; n = n.parent())
            cleanupCandidates.push_back(n);
        for (const Part& part : parts) {
            for (pugi::xml_node end : {part.start, part.end})
                for (pugi::xml_node n = end.parent(); n && !w.is(n, "p"); n = n.parent())
                    cleanupCandidates.push_back(n);
        }
    }

    void run(int a, int b, const QString& text, const FormattingEdit& formatting)
    {
        // The anchor is placed before anything is removed, so it keeps the edit point's place in
        // the tree.
        std::vector<Part> parts = partsOf(a, b);
        firstParagraph = story.paragraphIndexAt(a);
        lastParagraph = firstParagraph + static_cast<int>(parts.size()) - 1 + (parts.back().markDeleted ? 1 : 0);
        placeAnchor(a, b, parts, false);
        for (const Part& part : parts)
            if (part.start)
                removeBetween(part.start, part.end, part.paragraph);
        // Merges run in order: part k merges into part k+1's paragraph, which then merges into the
        // next. All content ends in the paragraph after the last deleted mark, and the anchor
        // travels with it.
        for (const Part& part : parts)
            if (part.markDeleted)
                mergeParagraphInto(part.paragraph, part.next);
        insertText(text, formatting);
        // The anchor's paragraph holds the rest of the edit after any merges and splits.
        resultParagraphs.push_back(enclosingParagraph(w, anchor));
        cleanup();
    }

    // The same edit recorded as revisions: the hit goes into w:del, deleted
    // marks are flagged, the new text follows in w:ins.
    void runTracked(int a, int b, const QString& text, const FormattingEdit& formatting)
    {
        // tracking points to this local, so deleteTracked and insertText must only run within this
        // call.
        RevisionWriter revisions(w, story.revisionIds(), story.FRevisions.author, story.FRevisions.date);
        tracking = &revisions;
        std::vector<Part> parts = partsOf(a, b);
        firstParagraph = story.paragraphIndexAt(a);
        // Tracked, no paragraph is merged away: a deleted mark is only flagged, so the parts' own
        // paragraphs are the result.
        lastParagraph = firstParagraph + static_cast<int>(parts.size()) - 1;
        placeAnchor(a, b, parts, true);
        for (const Part& part : parts) {
            if (part.start)
                for (const pugi::xml_node& node : collectBetween(part.start, part.end, part.paragraph))
                    deleteTracked(node);
            if (part.markDeleted)
                revisions.flag(ensureMarkRunProperties(w, part.paragraph), "del");
        }
        if (!text.isEmpty()) {
            // Revisions do not nest: an enclosing one is split at the edit point.
            while (w.is(anchor.parent(), "ins") || w.is(anchor.parent(), "moveTo") || w.is(anchor.parent(), "del")) {
                pugi::xml_node container = anchor.parent();
                pugi::xml_node before = container.parent().insert_child_before(container.name(), container);
                for (pugi::xml_attribute attribute : container.attributes())
                    before.append_attribute(attribute.name()) = attribute.value();
                std::vector<pugi::xml_node> moving;
                for (pugi::xml_node c = container.first_child(); c && c != anchor; c = c.next_sibling())
                    moving.push_back(c);
                for (const pugi::xml_node& c : moving)
                    before.append_move(c);
                container.parent().insert_move_before(anchor, container);
                // Only when both halves keep content would they share an id, so only then does the
                // second one get a new one.
                if (hasContent(before) && hasContent(container))
                    revisions.assignNewId(container);
                cleanupCandidates.push_back(before);
                cleanupCandidates.push_back(container);
            }
            // The anchor moves into the new w:ins, so runs made before it land inside the
            // insertion.
            pugi::xml_node ins = revisions.create(anchor.parent(), anchor, "ins");
            ins.append_move(anchor);
            cleanupCandidates.push_back(ins);
        }
        insertText(text, formatting);
        for (const Part& part : parts)
            resultParagraphs.push_back(part.paragraph);
        cleanup();
    }

    void deleteTracked(pugi::xml_node node)
    {
        // Markers, already deleted content and the anchor stay as they are; pPr is never part of
        // the hit.
        if (node.type() != pugi::node_element || node == anchor || isMarker(node) || w.is(node, "pPr")
            || w.is(node, "del") || w.is(node, "moveFrom"))
            return;
        if (w.is(node, "proofErr")) {
            node.parent().remove_child(node);
            return;
        }
        if (!w.is(node, "r")) {
            // Children are listed first, because deleting one moves it into a w:del and would
            // break the iteration.
            std::vector<pugi::xml_node> children;
            for (pugi::xml_node c : node.children())
                children.push_back(c);
            for (const pugi::xml_node& c : children)
                deleteTracked(c);
            return;
        }
        pugi::xml_node parent = node.parent();
        // A run inside a w:ins by the same author is taken out rather than marked deleted; its
        // note and comment references are recorded as removed.
        if (w.is(parent, "ins") && QString::fromUtf8(w.attr(parent, "author").value()) == tracking->author()) {
            noteRemovedObjects(node);
            parent.remove_child(node);
            cleanupCandidates.push_back(parent);
            return;
        }
        pugi::xml_node previous = node.previous_sibling();
        pugi::xml_node deletion;
        if (previous && std::find(createdDeletions.begin(), createdDeletions.end(), previous) != createdDeletions.end())
            deletion = previous;
        else {
            deletion = tracking->create(parent, node, "del");
            createdDeletions.push_back(deletion);
        }
        deletion.append_move(node);
        tracking->markTextDeleted(node);
    }

    // The elements that mark a range but have no character in the view.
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

    // Collects the ids of footnote, endnote and comment references anywhere below n, so the
    // removed notes and comments can be dealt with once the edit is done. n itself is not tested.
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

    // Markers and floating objects inside removed content survive at the
    // edit point: they have no character in the view, so the hit did not
    // ask for them.
    void rescueMarkers(const pugi::xml_node& n)
    {
        // Runs have no markers inside; only their floating objects are rescued.
        if (w.is(n, "r")) {
            rescueFloatingObjects(n);
            return;
        }
        std::vector<pugi::xml_node> found;
        std::vector<pugi::xml_node> runs;
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (isMarker(c))
                found.push_back(c);
            else
                runs.push_back(c);
        }
        for (const pugi::xml_node& m : found)
            moveToEditPoint(m);
        for (const pugi::xml_node& c : runs)
            rescueMarkers(c);
    }

    // The floating objects of a removed run move to a new run before the anchor. The new run has
    // the old run's attributes and a copy of its rPr, so they keep their formatting.
    void rescueFloatingObjects(const pugi::xml_node& run)
    {
        std::vector<pugi::xml_node> objects;
        for (pugi::xml_node c : run.children())
            if (c.type() == pugi::node_element && isFloatingObject(w, c))
                objects.push_back(c);
        if (objects.empty())
            return;
        pugi::xml_node holder = anchor.parent().insert_child_before(run.name(), anchor);
        for (pugi::xml_attribute a : run.attributes())
            holder.append_attribute(a.name()) = a.value();
        if (pugi::xml_node rPr = w.child(run, "rPr"))
            holder.append_copy(rPr);
        for (const pugi::xml_node& o : objects)
            holder.append_move(o);
    }

    // The nodes from `start` to `end` in document order (both inside
    // `paragraph`), each container only when it lies wholly inside.
    static std::vector<pugi::xml_node> collectBetween(pugi::xml_node start, pugi::xml_node end,
                                                      const pugi::xml_node& paragraph)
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
        return nodes;
    }

    // Removes the nodes from `start` to `end`; markers move to the edit
    // point, tracked deletions stay.
    void removeBetween(pugi::xml_node start, pugi::xml_node end, const pugi::xml_node& paragraph)
    {
        for (const pugi::xml_node& node : collectBetween(start, end, paragraph)) {
            // Skipping the anchor matters when it was inserted inside the range being removed.
            if (node == anchor || w.is(node, "pPr"))
                continue;
            if (node.type() == pugi::node_element) {
                if (isMarker(node)) {
                    moveToEditPoint(node);
                    continue;
                }
                if (w.is(node, "del") || w.is(node, "moveFrom"))
                    continue;
                // References are recorded and markers rescued before the node is removed, since
                // removal takes its subtree with it.
                noteRemovedObjects(node);
                rescueMarkers(node);
            }
            node.parent().remove_child(node);
        }
    }

    // Strict: a node is not its own ancestor.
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
        // The moved content goes before the first child that is not pPr, ahead of the next
        // paragraph's own content. The deleted paragraph's pPr goes with it.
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

    // Inside a run-level content control or a simple field a paragraph
    // cannot be split: a mark becomes a line break there.
    bool insideRunContentControl() const
    {
        // Only the levels between the anchor and its paragraph are looked at.
        for (pugi::xml_node n = anchor.parent(); n && !w.is(n, "p"); n = n.parent())
            if (w.is(n, "sdtContent") || w.is(n, "fldSimple"))
                return true;
        return false;
    }

    // The new run goes before the anchor with the captured rPr, then any requested character
    // formatting.
    pugi::xml_node newRun(const FormattingEdit& formatting)
    {
        pugi::xml_node run = anchor.parent().insert_child_before(w.q("r").c_str(), anchor);
        if (runProperties)
            run.append_copy(runProperties);
        if (formatting.character)
            applyCharacterFormatting(w, run, formatting);
        return run;
    }

    // Maps view characters to run content. Plain characters gather in pending, so each stretch
    // becomes one text element. Each break, tab or hyphen character becomes its own element, and a
    // paragraph mark splits the paragraph at the anchor.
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
        // Decided once: the anchor does not leave its field code or content control while text
        // goes in.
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
                    // After a split the next text needs a new run, before the anchor in the second
                    // half.
                    run = pugi::xml_node();
                    pugi::xml_node newParagraph = splitParagraphAt(w, anchor);
                    // splitParagraphAt gives the new first half, which gets the paragraph
                    // formatting and, when tracked, an inserted mark.
                    resultParagraphs.push_back(newParagraph);
                    if (tracking)
                        trackSplit(newParagraph);
                    if (formatting.paragraph)
                        formatting.paragraph(ensureParagraphProperties(w, newParagraph));
                }
                break;
            default:
                // Other control characters below U+0020 have no XML form here and are dropped.
                if (c.unicode() < 0x20)
                    break;
                pending += c;
            }
        }
        flushText();
        // The paragraph the text ends in also gets the paragraph formatting.
        if (formatting.paragraph)
            formatting.paragraph(ensureParagraphProperties(w, enclosingParagraph(w, anchor)));
    }

    // The first half of a paragraph split by an inserted mark: its mark is
    // an insertion, and the copy of the w:ins around the point gets its own id.
    void trackSplit(const pugi::xml_node& newParagraph)
    {
        // The copy of the w:ins left at the end of the first half shares its id with the one
        // around the anchor, so it is renumbered.
        tracking->flag(ensureMarkRunProperties(w, newParagraph), "ins");
        pugi::xml_node lastChild = newParagraph.last_child();
        if (lastChild && w.is(lastChild, "ins"))
            tracking->renumber(lastChild);
    }

    void cleanup()
    {
        pugi::xml_node paragraph = enclosingParagraph(w, anchor);
        // The anchor goes first, so it does not count as content when containers are checked.
        anchor.parent().remove_child(anchor);
        std::sort(cleanupCandidates.begin(), cleanupCandidates.end());
        cleanupCandidates.erase(std::unique(cleanupCandidates.begin(), cleanupCandidates.end()), cleanupCandidates.end());
        // Deepest first: a container emptied by removing its child is checked after that child.
        std::sort(cleanupCandidates.begin(), cleanupCandidates.end(),
                  [](const pugi::xml_node& x, const pugi::xml_node& y) { return depth(x) > depth(y); });
        for (const pugi::xml_node& c : cleanupCandidates)
            if (isRemovableWhenEmpty(w, c) && !hasContent(c))
                c.parent().remove_child(c);
        if (paragraph) {
            // Edits add no spelling marks: a paragraph cleared once stays clear.
            StoryParagraph& first = story.FParagraphs[firstParagraph];
            // Proofing marks are removed only once for a paragraph still recorded first in the
            // view; any other paragraph is cleaned each time.
            if (first.node != paragraph || !first.proofingMarksRemoved)
                removeProofingMarks(w, paragraph);
            if (first.node == paragraph)
                first.proofingMarksRemoved = true;
        }
    }

    static int depth(pugi::xml_node n)
    {
        int d = 0;
        for (; n; n = n.parent())
            ++d;
        return d;
    }
};

// Rules a span must keep to be replaced. A collapsed span must not sit at a row end. Otherwise it
// must hold no cell or row end, start and end in the same field, and every mark it deletes must
// have a following paragraph in the same segment and parent to merge into.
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
        // The mark is at start + length - 1, so it is in the span when that position is below end.
        bool markInSpan = para.markInView && para.start + para.length - 1 < end;
        // A paragraph with no mark in the view cannot be passed through.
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

// Walks paragraphs from start and returns the first stretch a span from start cannot cross, with
// true. A row-end paragraph gives its bounds, a markless paragraph gives its end, and a mark that
// must stay gives {mark, mark + 1}. When nothing is found before limit it returns {limit, limit,
// false}.
StoryText::Extent StoryText::replaceableExtent(int start, int limit) const
{
    const int size = static_cast<int>(FParagraphs.size());
    // No paragraphs, or start at or past the end: the one position at start stops the span.
    if (size == 0 || start >= length())
        return {start, start + 1, true};
    // The same rules as canReplace(), walked paragraph by paragraph.
    for (int m = paragraphIndexAt(start); m < size; ++m) {
        flushShift(m + 2);
        const StoryParagraph& para = FParagraphs[m];
        if (para.start >= limit)
            break;
        const int paraEnd = para.start + para.length;
        if (para.isRowEnd) {
            int end = std::max(para.start, start);
            return {end, std::max(paraEnd, end + 1), true};
        }
        if (!para.markInView) {
            // A span may end in this paragraph but not run on into the next.
            int end = std::max(paraEnd, start);
            // Any span can end here but not go on, so the stretch from the paragraph's end on is
            // reported.
            return {end, std::max(end, start + 1), true};
        }
        const int mark = paraEnd - 1;
        if (mark >= limit)
            break;
        bool stays = para.lastOfSegment || para.lastOfCell || para.beforeTable || m + 1 >= size
                     || FView[mark] == QChar(ViewChar::CellEnd) || FView[mark] == QChar(ViewChar::RowEnd);
        if (!stays) {
            const StoryParagraph& next = FParagraphs[m + 1];
            stays = next.isRowEnd || next.segment != para.segment || next.node.parent() != para.node.parent();
        }
        if (stays) {
            int end = std::max(mark, start);
            return {end, end + 1, true};
        }
    }
    return {limit, limit, false};
}

// Rebuilds the view paragraphs [start, end) touches from their current nodes, after splitAround
// changed their runs.
void StoryText::refreshSpan(int start, int end)
{
    int first = paragraphIndexAt(start);
    int last = end > start ? paragraphIndexAt(end - 1) : first;
    std::vector<pugi::xml_node> nodes;
    for (int m = first; m <= last; ++m)
        nodes.push_back(FParagraphs[m].node);
    refreshParagraphs(first, last, nodes);
}

bool StoryText::replace(int start, int end, const QString& viewText, const FormattingEdit& formatting)
{
    // An insertion at the very end of a non-empty view goes before its last character, the final
    // mark, which canReplace never lets a span pass.
    if (start == end && start == length() && start > 0)
        start = end = length() - 1;
    if (!canReplace(start, end))
        return false;
    // With no formatting, text equal to the hit changes nothing and is done without touching the
    // XML.
    if (formatting.isEmpty() && QStringView(FView).mid(start, end - start) == viewText)
        return true;
    // Paragraph marks the hit and the replacement share at either end stay
    // (with the formatting they own): "^p^p" -> "^p" removes one empty
    // paragraph and leaves the paragraph before it as it was.
    QString text = viewText;
    // Trimming is done only without formatting, since a formatting edit must reach the shared
    // marks too.
    if (formatting.isEmpty()) {
        while (start < end && !text.isEmpty() && FView[start] == QChar(ViewChar::ParagraphMark)
               && text.front() == QChar(ViewChar::ParagraphMark)) {
            ++start;
            text.remove(0, 1);
        }
        while (start < end && !text.isEmpty() && FView[end - 1] == QChar(ViewChar::ParagraphMark)
               && text.back() == QChar(ViewChar::ParagraphMark)) {
            --end;
            text.chop(1);
        }
        // Everything was shared marks, so nothing changes.
        if (start == end && text.isEmpty())
            return true;
    }
    return replaceSpan(start, end, text, formatting);
}

bool StoryText::replaceSpan(int start, int end, const QString& viewText, const FormattingEdit& formatting)
{
    int oldLength = length();
    const Piece* first = pieceAt(start);
    // An edit inside one field code attribute is made in the instr string itself. Replacing view
    // [12, 14) of a piece at 10 with nodeOffset 3 edits characters 5 and 6 of the code.
    if (first && first->kind == PieceKind::FieldCodeAttribute && start < end
        && end <= first->start + first->length) {
        pugi::xml_attribute instr = FNames.attr(first->node, "instr");
        QString code = QString::fromUtf8(instr.value());
        int offset = first->nodeOffset + start - first->start;
        code.replace(offset, end - start, viewText);
        instr.set_value(code.toUtf8().constData());
        int index = paragraphIndexAt(start);
        refreshParagraphs(index, index, {FParagraphs[index].node});
    } else {
        Editor editor(*this);
        // Formatting is captured before the split, while the pieces still describe the unsplit
        // XML.
        editor.captureFormatting(start, end);
        std::optional<EditWindow> window = prepareLocalEdit(start, end, viewText);
        editor.splitAround(start, end);
        // partsOf and placeAnchor read pieces, so the view is refreshed to match the split runs
        // before the edit.
        if (window)
            refreshWindow(*window);
        else
            refreshSpan(start, end);
        if (FRevisions.track)
            editor.runTracked(start, end, viewText, formatting);
        else
            editor.run(start, end, viewText, formatting);
        if (window)
            refreshWindow(*window);
        else
            refreshParagraphs(editor.firstParagraph, editor.lastParagraph, editor.resultParagraphs);
    }
    removeOrphanCommentRanges();
    // The third value is the span's new length: replacing [10, 13) with five characters gives 3 +
    // (L + 2 - L) = 5.
    shiftLiveSpans(start, end, (end - start) + length() - oldLength);
    FModified = true;
    return true;
}

// Applies requested formatting to the runs, marks and paragraphs of [start, end), after splitting
// runs at its ends. When tracked, each callback first records the properties as they were, then
// applies the request.
bool StoryText::reformat(int start, int end, const FormattingEdit& requested)
{
    if (start < 0 || end > length() || start >= end || requested.isEmpty())
        return false;
    // Tracked, the properties as they were are kept in w:rPrChange/w:pPrChange.
    std::optional<RevisionWriter> revisions;
    FormattingEdit formatting = requested;
    if (FRevisions.track) {
        revisions.emplace(FNames, revisionIds(), FRevisions.author, FRevisions.date);
        if (requested.character)
            formatting.character = [&](pugi::xml_node rPr) {
                revisions->recordPropertyChange(rPr);
                requested.character(rPr);
            };
        if (requested.paragraph)
            formatting.paragraph = [&](pugi::xml_node pPr) {
                revisions->recordPropertyChange(pPr);
                requested.paragraph(pPr);
            };
    }
    Editor editor(*this);
    std::optional<EditWindow> window = prepareLocalEdit(start, end, QString());
    editor.splitAround(start, end);
    if (window)
        refreshWindow(*window);
    else
        refreshSpan(start, end);
    int first = paragraphIndexAt(start);
    int last = paragraphIndexAt(end - 1);
    for (int m = first; m <= last; ++m) {
        const StoryParagraph& para = FParagraphs[m];
        if (para.isRowEnd)
            continue;
        pugi::xml_node previous;
        // Only the pieces from the span's start on are looked at.
        auto from = std::upper_bound(para.pieces.begin(), para.pieces.end(), start,
                                     [](int pos, const Piece& piece) { return pos < piece.start; });
        if (from != para.pieces.begin())
            --from;
        for (auto it = from; it != para.pieces.end() && it->start < end; ++it) {
            const Piece& piece = *it;
            if (piece.start + piece.length <= start)
                continue;
            // A mark's character formatting goes on the mark's run properties; row ends are
            // skipped above.
            if (piece.kind == PieceKind::ParagraphMark || piece.kind == PieceKind::CellEnd) {
                if (formatting.character)
                    formatting.character(ensureMarkRunProperties(FNames, para.node));
                continue;
            }
            pugi::xml_node item = editor.itemOf(piece);
            // Several pieces can share one run, and only the first of a consecutive stretch
            // formats it. Items that are not w:r, such as simple fields, are skipped.
            if (!item || item == previous || !FNames.is(item, "r"))
                continue;
            previous = item;
            if (formatting.character)
                applyCharacterFormatting(FNames, item, formatting);
        }
        if (formatting.paragraph)
            formatting.paragraph(ensureParagraphProperties(FNames, para.node));
    }
    // Properties are not text: the view and its pieces stay as they are.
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
    // CR LF, a lone CR and a lone LF each become one paragraph mark: "a\r\nb\nc" gives a, mark, b,
    // mark, c.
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
    // Only comments whose references were removed have their ranges looked for, in every segment
    // of the story.
    if (FRemoved.commentIds.empty())
        return;
    for (const pugi::xml_node& segment : FSegments)
        removeCommentRanges(FNames, segment, FRemoved.commentIds);
}

} // namespace scribane::word
