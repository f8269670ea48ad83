// Editing a story: the span replacement of StoryText, done the way Word's own
// edit changes the XML (runs split at the span's ends, the span's content
// removed, new runs with the first character's properties at the edit point,
// paragraphs merged or split at deleted or inserted marks).

#include "platform/word/story/story_text.h"

#include "platform/word/story/story_revisions.h"
#include "platform/word/story/story_xml.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>

namespace scribane::word {

namespace {

// Name of the temporary element that marks the edit point. New runs, copies and rescued markers
// are placed before it, and cleanup removes it after the edit.
const char* const EditPointName = "scribane-edit-point";

// Character formatting on a run; a run left with empty properties loses them.
void applyCharacterFormatting(const XmlNames& w, pugi::xml_node run, const FormattingEdit& formatting)
{
    // Takes the run's w:rPr, creating it if needed, so the formatting callback always has a node
    // to change; an empty one is then dropped again.
    pugi::xml_node rPr = ensureRunProperties(w, run);
    formatting.character(rPr);
    if (!rPr.first_child() && !rPr.first_attribute())
        run.remove_child(rPr);
}

} // namespace

// Holds the state of one edit. captureFormatting and splitAt run first, then run or runTracked do
// the rest in this order: partsOf, placeAnchor, prepareInsertions, removal, insertItems, cleanup.
// replaceSpan then reads firstParagraph, lastParagraph and resultParagraphs to re-read the changed
// paragraphs.
struct StoryText::Editor {
    StoryText& story;
    const XmlNames& w;
    // Owns the copied rPr and every copied fragment. Nodes held by runProperties and
    // Fragment::holder stay valid only while this Editor lives.
    pugi::xml_document scratch;
    pugi::xml_node runProperties; // copy of the first character's rPr (may be null)
    // Set by captureFormatting when the edit point lies in field code. Literal text then goes into
    // w:instrText, and paragraph marks become line breaks.
    bool inFieldCode = false;
    // The edit point element, named EditPointName. Every insertion goes directly before it, so
    // content keeps its order.
    pugi::xml_node anchor;
    // Containers that may be left empty by the edit. cleanup removes the empty, removable ones,
    // deepest first.
    std::vector<pugi::xml_node> cleanupCandidates;
    // Non-null only inside runTracked, where it points to that call's local RevisionWriter.
    // copyNode and insertMark test it to choose the tracked behaviour.
    RevisionWriter* tracking = nullptr;
    // w:del wrappers created in this edit. A deleted run whose previous sibling is one of them
    // joins it instead of getting a wrapper and id of its own.
    std::vector<pugi::xml_node> createdDeletions;
    // What replaces paragraphs [firstParagraph, lastParagraph] of the view.
    int firstParagraph = 0;
    // Counts one more paragraph in an untracked edit when the last mark goes, because the
    // following paragraph takes the merged content.
    int lastParagraph = 0;
    // Paragraphs to read again after the edit: the paragraph of the edit point, or the tracked
    // parts, plus every first half that insertMark split off.
    std::vector<pugi::xml_node> resultParagraphs;

    // A replacement ready to insert: literal text, or a copied span as
    // fragments of copied XML (content of one paragraph, or a mark).
    struct Fragment {
        // A child of scratch named "content" or "mark". Nothing is inserted from it until
        // insertCopy.
        pugi::xml_node holder; // scratch element: copied nodes, or the mark's w:pPr
        // True when the fragment stands for a copied paragraph mark. Only its w:pPr is then used.
        bool mark = false;
    };
    // Literal text when copy is false. When it is true, only fragments are used.
    struct Insertion {
        QString text;
        std::vector<Fragment> fragments;
        // prepareInsertions appends literal text only to an insertion whose copy flag is false.
        bool copy = false;
    };
    // Insertions in the order of the items. Neighbouring literal items are merged into one, so
    // their text can share a run.
    std::vector<Insertion> insertions;
    // Field runs a copied span took beyond its ends (so that no other span
    // takes them too).
    struct ClaimedRun {
        // A run that holds only field structure, taken into copy span [start, end) by widening. A
        // span with other bounds stops widening when it meets this run.
        pugi::xml_node run;
        int start = 0, end = 0;
    };
    std::vector<ClaimedRun> claimedRuns;
    // Content controls that copyNode took as a whole. removeNode then removes such a control
    // entirely instead of emptying its content and keeping the control.
    std::vector<pugi::xml_node> copiedControls; // content controls a copy holds whole
    // hitStart and hitEnd are the bounds of the replaced span. copyParts compares copy bounds with
    // them to decide whether to widen backwards or forwards.
    int hitStart = 0;
    int hitEnd = 0;
    // Reset by insertItems, insertCopy and insertMark, so text after a copy or a mark starts a new
    // run.
    pugi::xml_node literalRun; // the run literal text goes on filling
    // Note and comment references the copies hold: their notes stay.
    std::vector<QString> copiedFootnotes, copiedEndnotes, copiedComments;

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

    // At a collapsed point, the formatting of the character before is used if it lies in the same
    // paragraph and is not a mark. Inserting at 5 in "Hello world" takes the run of the 'o' at 4;
    // at a paragraph's start it takes the character at a.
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
            // Copies the rPr into scratch, so it stays unchanged when the original run is removed
            // by the edit.
            runProperties = scratch.append_copy(rPr);
            runProperties.set_name(w.q("rPr").c_str());
            // Revision children are removed, so new runs do not inherit an insertion or deletion
            // mark from the text they were formatted after.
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

    // Inside a text or field-code piece, the split point is an offset into the piece's text
    // element. For a piece that starts at 10 with nodeOffset 3, position 12 gives offset 5. At the
    // start of a split-able piece, the split point is the node itself. Otherwise the node is null,
    // meaning nothing needs to be split there.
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

    // Runs split so that [start, end) begins and ends at run boundaries.
    void splitAround(int start, int end) { splitAt({start, end}); }

    // Runs split at every view position of `positions`. A text element cut
    // at several positions is split once, so no part carries the white space
    // of another.
    void splitAt(std::vector<int> positions)
    {
        std::sort(positions.begin(), positions.end());
        // Duplicate positions are removed, so an edit whose copy ends equal the hit ends asks for
        // each cut only once.
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        std::vector<SplitPoint> points;
        for (int pos : positions)
            if (SplitPoint point = splitPointAt(pos); point.node)
                points.push_back(point);
        std::vector<pugi::xml_node> runStarts;
        // Consecutive text points on the same element are collected together, and
        // splitTextElementAt gets all their offsets in one call.
        for (size_t k = 0; k < points.size();) {
            if (!points[k].text) {
                runStarts.push_back(points[k].node);
                ++k;
                continue;
            }
            std::vector<int> offsets;
            size_t next = k;
            for (; next < points.size() && points[next].text && points[next].node == points[k].node; ++next)
                offsets.push_back(points[next].offset);
            std::vector<pugi::xml_node> parts = splitTextElementAt(points[k].node, offsets);
            // parts[0] stays where it was; each later part begins a new run.
            for (size_t p = 1; p < parts.size(); ++p)
                runStarts.push_back(parts[p]);
            k = next;
        }
        // Each collected node becomes the first child of a new run, so [start, end) now begins and
        // ends at run boundaries.
        for (const pugi::xml_node& child : runStarts)
            splitRunBefore(w, child);
    }

    // start and end are null when the part holds no content to remove. markDeleted is set when the
    // span covers the paragraph's mark.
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
        // b is exclusive, so the last paragraph is the one holding b - 1. A collapsed span has
        // exactly one part.
        int last = a < b ? story.paragraphIndexAt(b - 1) : first;
        const std::vector<StoryParagraph>& paragraphs = story.FParagraphs;
        std::vector<Part> parts;
        for (int m = first; m <= last; ++m) {
            const StoryParagraph& para = paragraphs[m];
            int contentEnd = para.start + para.length - (para.markInView ? 1 : 0);
            int lo = std::max(a, para.start);
            int hi = std::min(b, para.start + para.length);
            Part part;
            part.paragraph = para.node;
            if (m + 1 < static_cast<int>(paragraphs.size()))
                part.next = paragraphs[m + 1].node;
            int contentHi = std::min(hi, contentEnd);
            part.markDeleted = para.markInView && hi > contentEnd;
            // Only when the span holds visible content of the paragraph. A span that only reaches
            // the mark leaves start null.
            if (lo < contentHi) {
                part.start = itemOf(*story.pieceAt(lo));
                part.end = itemOf(*story.pieceAt(contentHi - 1));
            }
            // What shows nothing (field markers and code, empty runs) at the
            // paragraph's start or before its mark is in the span when the
            // span holds that start or that mark.
            if (m > first) {
                // Later paragraphs are entered at their start, so their content begins at the
                // first child that is not w:pPr. If no view piece gave an end and the mark stays,
                // the part is cleared.
                part.start = firstContent(para.node);
                if (!part.end)
                    part.end = part.markDeleted ? lastContent(para.node) : pugi::xml_node();
                if (!part.end)
                    part.start = pugi::xml_node();
            }
            // When the mark goes, nodes after the last visible character go with it, since the
            // content is merged into the next paragraph.
            if (part.markDeleted && part.start)
                part.end = lastContent(para.node);
            parts.push_back(part);
        }
        return parts;
    }

    pugi::xml_node firstContent(const pugi::xml_node& paragraph) const
    {
        for (pugi::xml_node c = paragraph.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && !w.is(c, "pPr"))
                return c;
        return {};
    }

    pugi::xml_node lastContent(const pugi::xml_node& paragraph) const
    {
        for (pugi::xml_node c = paragraph.last_child(); c; c = c.previous_sibling())
            if (c.type() == pugi::node_element && !w.is(c, "pPr"))
                return c;
        return {};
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
        // The anchor's containers, and those of every part's ends up to the w:p, may be emptied by
        // the edit and are handed to cleanup.
        for (pugi::xml_node n = anchor.parent(); n && n != firstPara; n = n.parent())
            cleanupCandidates.push_back(n);
        for (const Part& part : parts) {
            for (pugi::xml_node end : {part.start, part.end})
                for (pugi::xml_node n = end.parent(); n && !w.is(n, "p"); n = n.parent())
                    cleanupCandidates.push_back(n);
        }
    }

    // The anchor is placed before anything is removed, so removeNode can skip it and move markers
    // before it. Insertions are prepared before removal because a copied span may lie inside the
    // hit. removedBefore marks where this edit's removed references begin in the FRemoved lists.
    void run(int a, int b, const std::vector<InsertedItem>& items, const FormattingEdit& formatting)
    {
        std::vector<Part> parts = partsOf(a, b);
        firstParagraph = story.paragraphIndexAt(a);
        // Example: paragraphs 4 and 5 in the span with paragraph 5's mark deleted give
        // lastParagraph 6.
        lastParagraph = firstParagraph + static_cast<int>(parts.size()) - 1 + (parts.back().markDeleted ? 1 : 0);
        placeAnchor(a, b, parts, false);
        hitStart = a;
        hitEnd = b;
        prepareInsertions(items);
        RemovedCounts removedBefore = removedCounts();
        for (const Part& part : parts)
            if (part.start)
                removeBetween(part.start, part.end, part.paragraph);
        // Merging runs in document order. Each paragraph moves into the next, so content collects
        // in the paragraph after the last deleted mark, and the anchor moves with it.
        for (const Part& part : parts)
            if (part.markDeleted)
                mergeParagraphInto(part.paragraph, part.next);
        keepCopiedReferences(removedBefore);
        insertItems(formatting);
        // enclosingParagraph is called after the merges, so this is the paragraph that now holds
        // the anchor.
        resultParagraphs.push_back(enclosingParagraph(w, anchor));
        cleanup();
    }

    // The same edit recorded as revisions: the hit goes into w:del, deleted
    // marks are flagged, the new text follows in w:ins.
    void runTracked(int a, int b, const std::vector<InsertedItem>& items, const FormattingEdit& formatting)
    {
        // Lives only until runTracked returns. tracking points to it for the rest of this call.
        RevisionWriter revisions(w, story.revisionIds(), story.FRevisions.author, story.FRevisions.date);
        tracking = &revisions;
        std::vector<Part> parts = partsOf(a, b);
        firstParagraph = story.paragraphIndexAt(a);
        lastParagraph = firstParagraph + static_cast<int>(parts.size()) - 1;
        placeAnchor(a, b, parts, true);
        hitStart = a;
        hitEnd = b;
        prepareInsertions(items);
        RemovedCounts removedBefore = removedCounts();
        for (const Part& part : parts) {
            if (part.start)
                for (const pugi::xml_node& node : collectBetween(part.start, part.end, part.paragraph))
                    deleteTracked(node);
            if (part.markDeleted)
                revisions.flag(ensureMarkRunProperties(w, part.paragraph), "del");
        }
        keepCopiedReferences(removedBefore);
        if (!insertions.empty()) {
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
                // Two non-empty halves would share the same id, so the remaining half gets a new
                // one.
                if (hasContent(before) && hasContent(container))
                    revisions.assignNewId(container);
                cleanupCandidates.push_back(before);
                cleanupCandidates.push_back(container);
            }
            // The new w:ins is created at the anchor and the anchor moved into it, so the inserted
            // runs land inside the insertion.
            pugi::xml_node ins = revisions.create(anchor.parent(), anchor, "ins");
            ins.append_move(anchor);
            cleanupCandidates.push_back(ins);
        }
        insertItems(formatting);
        for (const Part& part : parts)
            resultParagraphs.push_back(part.paragraph);
        cleanup();
    }

    // Anchor, markers, w:pPr and content already deleted or moved away are skipped. Spelling marks
    // are removed outright. Other containers are walked into. Their children are listed first,
    // because wrapping them in w:del changes the sibling links.
    void deleteTracked(pugi::xml_node node)
    {
        if (node.type() != pugi::node_element || node == anchor || isMarker(node) || w.is(node, "pPr")
            || w.is(node, "del") || w.is(node, "moveFrom"))
            return;
        if (w.is(node, "proofErr")) {
            node.parent().remove_child(node);
            return;
        }
        if (!w.is(node, "r")) {
            std::vector<pugi::xml_node> children;
            for (pugi::xml_node c : node.children())
                children.push_back(c);
            for (const pugi::xml_node& c : children)
                deleteTracked(c);
            return;
        }
        pugi::xml_node parent = node.parent();
        // A run inserted by the same author is removed rather than marked deleted, as if that
        // insertion never happened. Its note and comment references are recorded as removed.
        if (w.is(parent, "ins") && QString::fromUtf8(w.attr(parent, "author").value()) == tracking->author()) {
            noteRemovedObjects(node);
            parent.remove_child(node);
            cleanupCandidates.push_back(parent);
            return;
        }
        pugi::xml_node previous = node.previous_sibling();
        pugi::xml_node deletion;
        // Joining the previous w:del keeps consecutive deleted runs in one deletion with one id.
        if (previous && std::find(createdDeletions.begin(), createdDeletions.end(), previous) != createdDeletions.end())
            deletion = previous;
        else {
            deletion = tracking->create(parent, node, "del");
            createdDeletions.push_back(deletion);
        }
        deletion.append_move(node);
        // Turns the run's text into deleted text.
        tracking->markTextDeleted(node);
    }

    bool isMarker(const pugi::xml_node& n) const
    {
        // Elements with no character in the view. They survive removal by moving to the edit
        // point, and copies and tracked deletions leave them out.
        static const char* const markers[] = {"bookmarkStart", "bookmarkEnd", "commentRangeStart", "commentRangeEnd",
                                              "permStart", "permEnd", "moveFromRangeStart", "moveFromRangeEnd",
                                              "moveToRangeStart", "moveToRangeEnd"};
        for (const char* m : markers)
            if (w.is(n, m))
                return true;
        return false;
    }

    // Moved, not copied, so the node leaves the removed content.
    void moveToEditPoint(const pugi::xml_node& n) { anchor.parent().insert_move_before(n, anchor); }

    // Recursion stops at a reference element. Every other element's children are searched. The ids
    // collected here decide which notes and comments removeOrphanCommentRanges and the rest of the
    // edit may remove.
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
        if (w.is(n, "r")) {
            rescueFloatingObjects(n);
            return;
        }
        // Markers and other children are listed before any is moved, since moving a node changes
        // its siblings during iteration.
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

    // The objects move into a new run with the same name, attributes and a copy of the rPr, placed
    // before the anchor, so they keep their formatting. A run without such objects adds nothing.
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
            // Properties of a container the span reaches into stay with it.
            if (!isPropertyElement(n))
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
        for (const pugi::xml_node& node : collectBetween(start, end, paragraph))
            removeNode(node);
    }

    void removeNode(const pugi::xml_node& node)
    {
        // The anchor and paragraph properties never go. Markers move to the edit point. Content
        // already deleted under tracking stays as a revision.
        if (node == anchor || w.is(node, "pPr"))
            return;
        if (node.type() == pugi::node_element) {
            if (isMarker(node)) {
                moveToEditPoint(node);
                return;
            }
            if (w.is(node, "del") || w.is(node, "moveFrom"))
                return;
            // A content control stays with its properties, its content goes
            // (unless a copy took the whole control).
            if (w.is(node, "sdt") && std::find(copiedControls.begin(), copiedControls.end(), node) == copiedControls.end()) {
                std::vector<pugi::xml_node> content;
                for (pugi::xml_node c : w.child(node, "sdtContent").children())
                    content.push_back(c);
                for (const pugi::xml_node& c : content)
                    removeNode(c);
                return;
            }
            // References are recorded and markers and floating objects moved out before the node
            // is detached, since they go with it otherwise.
            noteRemovedObjects(node);
            rescueMarkers(node);
        }
        node.parent().remove_child(node);
    }

    // Strict: a node is not its own ancestor, so collectBetween can take `end` itself when start
    // equals end.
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

    // Inside a run-level content control or a simple field a paragraph
    // cannot be split: a mark becomes a line break there.
    bool insideRunContentControl() const
    {
        for (pugi::xml_node n = anchor.parent(); n && !w.is(n, "p"); n = n.parent())
            if (w.is(n, "sdtContent") || w.is(n, "fldSimple"))
                return true;
        return false;
    }

    // The new run is placed before the anchor. It starts from the captured properties and then
    // gets the requested character formatting.
    pugi::xml_node newRun(const FormattingEdit& formatting)
    {
        pugi::xml_node run = anchor.parent().insert_child_before(w.q("r").c_str(), anchor);
        if (runProperties)
            run.append_copy(runProperties);
        if (formatting.character)
            applyCharacterFormatting(w, run, formatting);
        return run;
    }

    // The elements below `node`, in document order.
    static std::vector<pugi::xml_node> descendants(const pugi::xml_node& node)
    {
        std::vector<pugi::xml_node> out;
        std::vector<pugi::xml_node> pending;
        for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling())
            pending.push_back(c);
        while (!pending.empty()) {
            pugi::xml_node n = pending.back();
            pending.pop_back();
            if (n.type() != pugi::node_element)
                continue;
            out.push_back(n);
            for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
                pending.push_back(c);
        }
        return out;
    }

    // The items as insertions. A copy of plain text in runs like the first
    // character's, in the container of the edit point, is written as text
    // (so "^&s" stays one run); any other copy takes its span's XML now,
    // before the hit goes.
    void prepareInsertions(const std::vector<InsertedItem>& items)
    {
        for (const InsertedItem& item : items) {
            if (item.isCopy() && item.copyStart < item.copyEnd) {
                std::vector<Part> parts = copyParts(item.copyStart, item.copyEnd);
                if (!isPlainCopy(item.copyStart, item.copyEnd, parts)) {
                    insertions.push_back(copySpan(parts));
                    continue;
                }
            }
            QString text = item.isCopy() ? story.FView.mid(item.copyStart, item.copyEnd - item.copyStart) : item.text;
            if (text.isEmpty())
                continue;
            if (!insertions.empty() && !insertions.back().copy)
                insertions.back().text += text;
            else
                insertions.push_back({text, {}, false});
        }
    }

    // Gives a comparable form of a run's properties: the raw XML without revision children. A
    // missing w:rPr and an empty one both give an empty key, so they compare equal.
    QByteArray propertiesKey(const pugi::xml_node& rPr) const
    {
        if (!rPr)
            return {};
        pugi::xml_document copy;
        pugi::xml_node properties = copy.append_copy(rPr);
        removeRevisionProperties(properties);
        if (!properties.first_child() && !properties.first_attribute())
            return {};
        std::ostringstream out;
        properties.print(out, "", pugi::format_raw);
        return QByteArray::fromStdString(out.str());
    }

    void removeRevisionProperties(pugi::xml_node rPr) const
    {
        for (const char* revision : {"ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange"})
            while (pugi::xml_node r = w.child(rPr, revision))
                rPr.remove_child(r);
    }

    // A copy is plain only when every piece in [x, y) is text and it lies in one paragraph with no
    // deleted mark. Each run must also share the anchor's container and the captured properties,
    // and hold nothing but w:rPr and w:t. Markers and spelling marks are ignored. Rewriting such a
    // copy as literal text gives the same XML shape.
    bool isPlainCopy(int x, int y, const std::vector<Part>& parts) const
    {
        for (int pos = x; pos < y;) {
            const Piece* piece = story.pieceAt(pos);
            if (!piece || piece->kind != PieceKind::Text)
                return false;
            pos = piece->start + piece->length;
        }
        if (parts.size() != 1 || parts.front().markDeleted || !parts.front().start)
            return false;
        QByteArray properties = propertiesKey(runProperties);
        for (const pugi::xml_node& node : collectBetween(parts.front().start, parts.front().end, parts.front().paragraph)) {
            if (node.type() != pugi::node_element || isMarker(node) || w.is(node, "proofErr"))
                continue;
            if (!w.is(node, "r") || node.parent() != anchor.parent() || propertiesKey(w.child(node, "rPr")) != properties)
                return false;
            for (pugi::xml_node c : node.children())
                if (c.type() == pugi::node_element && !w.is(c, "rPr") && !w.is(c, "t"))
                    return false;
        }
        return true;
    }

    // The paragraphs of copied span [x, y). A field shows only its result
    // (codes hidden), so the span also takes the markers and code next to
    // its ends when they go with the hit; a field between two copied spans
    // goes with one of them.
    std::vector<Part> copyParts(int x, int y)
    {
        std::vector<Part> parts = partsOf(x, y);
        // When codes are shown, field code is visible and already in the pieces, so no widening is
        // needed.
        if (story.FShowFieldCodes)
            return parts;
        auto widen = [&](pugi::xml_node& item, bool forward) {
            pugi::xml_node widened = widenOverFieldRuns(item, forward);
            for (pugi::xml_node n = item; n != widened;) {
                n = forward ? n.next_sibling() : n.previous_sibling();
                auto claim = std::find_if(claimedRuns.begin(), claimedRuns.end(),
                                          [&](const ClaimedRun& c) { return c.run == n; });
                if (claim != claimedRuns.end() && (claim->start != x || claim->end != y))
                    return;
                item = n;
                if (claim == claimedRuns.end())
                    claimedRuns.push_back({n, x, y});
            }
        };
        if (x > hitStart && parts.front().start)
            widen(parts.front().start, false);
        if (y < hitEnd && parts.back().start && !parts.back().markDeleted)
            widen(parts.back().end, true);
        return parts;
    }

    // A copy of a span: per paragraph, the nodes its content is made of,
    // then its mark with the paragraph's properties.
    Insertion copySpan(const std::vector<Part>& parts)
    {
        Insertion insertion;
        insertion.copy = true;
        for (const Part& part : parts) {
            if (part.start) {
                Fragment content{scratch.append_child("content"), false};
                for (const pugi::xml_node& node : collectBetween(part.start, part.end, part.paragraph))
                    copyNode(node, content.holder);
                insertion.fragments.push_back(content);
            }
            if (part.markDeleted) {
                Fragment mark{scratch.append_child("mark"), true};
                if (pugi::xml_node pPr = w.child(part.paragraph, "pPr")) {
                    pugi::xml_node copy = mark.holder.append_copy(pPr);
                    removeRevisionProperties(copy);
                    removeRevisionProperties(w.child(copy, "rPr"));
                }
                insertion.fragments.push_back(mark);
            }
        }
        balanceFields(insertion);
        for (const Fragment& fragment : insertion.fragments)
            if (!fragment.mark)
                noteCopiedReferences(fragment.holder);
        return insertion;
    }

    // A run holding only field markers, code or nothing: none of it is shown.
    bool isFieldStructureRun(const pugi::xml_node& n) const
    {
        if (!w.is(n, "r"))
            return false;
        for (pugi::xml_node c : n.children())
            if (c.type() == pugi::node_element && !w.is(c, "rPr") && !w.is(c, "fldChar") && !w.is(c, "instrText")
                && !w.is(c, "lastRenderedPageBreak"))
                return false;
        return true;
    }

    // `item` moved over the runs next to it that show nothing (a copy drops
    // the markers of fields it does not hold whole).
    pugi::xml_node widenOverFieldRuns(pugi::xml_node item, bool forward) const
    {
        for (pugi::xml_node n = item;;) {
            n = forward ? n.next_sibling() : n.previous_sibling();
            if (!n)
                return item;
            if (n.type() != pugi::node_element || isMarker(n) || w.is(n, "proofErr"))
                continue;
            if (!isFieldStructureRun(n))
                return item;
            item = n;
        }
    }

    // Only the nodes between the anchor and its w:p are checked.
    bool anchorInside(const char* local) const
    {
        for (pugi::xml_node n = anchor.parent(); n && !w.is(n, "p"); n = n.parent())
            if (w.is(n, local))
                return true;
        return false;
    }

    // Copies one node of a span. Markers, spelling marks, deleted content
    // and floating objects are left out: they stay where the hit was.
    // Revision wrappers are left out around their content, and so is a link
    // that the edit point is already inside.
    void copyNode(const pugi::xml_node& node, pugi::xml_node into)
    {
        if (node.type() != pugi::node_element || node == anchor || isMarker(node) || isPropertyElement(node)
            || w.is(node, "proofErr") || w.is(node, "del") || w.is(node, "moveFrom"))
            return;
        if (w.is(node, "r")) {
            pugi::xml_node run = into.append_copy(node);
            std::vector<pugi::xml_node> floating;
            for (pugi::xml_node c : run.children())
                if (c.type() == pugi::node_element && isFloatingObject(w, c))
                    floating.push_back(c);
            for (const pugi::xml_node& c : floating)
                run.remove_child(c);
            removeRevisionProperties(w.child(run, "rPr"));
            if (!hasContent(run))
                into.remove_child(run);
            return;
        }
        bool unwrap = w.is(node, "ins") || w.is(node, "moveTo")
                      || (w.is(node, "hyperlink") && (tracking || anchorInside("hyperlink")));
        bool container = w.is(node, "hyperlink") || w.is(node, "smartTag") || w.is(node, "sdt")
                         || w.is(node, "sdtContent") || w.is(node, "customXml") || w.is(node, "fldSimple")
                         || w.is(node, "dir") || w.is(node, "bdo");
        if (!unwrap && !container) {
            into.append_copy(node);
            return;
        }
        pugi::xml_node target = into;
        // Recorded so removeNode later deletes this control whole instead of leaving an empty
        // shell.
        if (w.is(node, "sdt"))
            copiedControls.push_back(node);
        if (!unwrap) {
            target = into.append_child(node.name());
            for (pugi::xml_attribute a : node.attributes())
                target.append_attribute(a.name()) = a.value();
        }
        // A rebuilt container keeps its property children verbatim. An unwrapped one passes them
        // to copyNode, which skips them.
        for (pugi::xml_node c : node.children()) {
            if (!unwrap && isPropertyElement(c))
                target.append_copy(c);
            else
                copyNode(c, target);
        }
    }

    // A field is copied whole or not at all: the markers of a field the copy
    // holds only part of go, and so does its code unless codes are shown
    // (then the code that was in the span becomes text).
    void balanceFields(const Insertion& insertion)
    {
        struct Field {
            std::vector<pugi::xml_node> markers;
            std::vector<pugi::xml_node> code;
            bool complete = false;
        };
        std::vector<Field> fields;
        std::vector<size_t> open;
        Field outside; // fields begun before the copy
        std::vector<pugi::xml_node> nodes;
        for (const Fragment& fragment : insertion.fragments)
            if (!fragment.mark)
                for (const pugi::xml_node& n : descendants(fragment.holder))
                    nodes.push_back(n);
        for (const pugi::xml_node& n : nodes) {
            // current is read before a begin is pushed; a begin records its marker in its own new
            // field.
            Field& current = open.empty() ? outside : fields[open.back()];
            if (w.is(n, "fldChar")) {
                const char* type = w.attr(n, "fldCharType").value();
                if (std::strcmp(type, "begin") == 0) {
                    fields.push_back({{n}, {}, false});
                    open.push_back(fields.size() - 1);
                } else if (std::strcmp(type, "end") == 0 && !open.empty()) {
                    current.markers.push_back(n);
                    current.complete = true;
                    open.pop_back();
                } else {
                    current.markers.push_back(n);
                }
            } else if (w.is(n, "instrText")) {
                current.code.push_back(n);
            }
        }
        // Fields begun before the copy can never be complete, so `outside` is always treated as
        // partial.
        fields.push_back(std::move(outside));
        for (Field& field : fields) {
            if (field.complete)
                continue;
            for (const pugi::xml_node& marker : field.markers)
                marker.parent().remove_child(marker);
            // With codes shown, the code was visible text of the span, so it is kept as w:t rather
            // than removed.
            for (pugi::xml_node& code : field.code) {
                if (story.FShowFieldCodes)
                    code.set_name(w.q("t").c_str());
                else
                    code.parent().remove_child(code);
            }
        }
        for (const Fragment& fragment : insertion.fragments) {
            if (fragment.mark)
                continue;
            std::vector<pugi::xml_node> emptied;
            // Runs emptied by removing markers or code are removed, so the copy adds no empty
            // runs.
            for (const pugi::xml_node& n : descendants(fragment.holder))
                if (w.is(n, "r") && !hasContent(n))
                    emptied.push_back(n);
            for (const pugi::xml_node& run : emptied)
                run.parent().remove_child(run);
        }
    }

    // Any element named as a reference counts, at any depth in the fragment.
    void noteCopiedReferences(const pugi::xml_node& holder)
    {
        for (const pugi::xml_node& n : descendants(holder)) {
            QString id = QString::fromUtf8(w.attr(n, "id").value());
            if (w.is(n, "footnoteReference"))
                copiedFootnotes.push_back(id);
            else if (w.is(n, "endnoteReference"))
                copiedEndnotes.push_back(id);
            else if (w.is(n, "commentReference"))
                copiedComments.push_back(id);
        }
    }

    // Sizes of the FRemoved lists before this edit removed anything.
    struct RemovedCounts {
        size_t footnotes = 0, endnotes = 0, comments = 0;
    };
    RemovedCounts removedCounts() const
    {
        return {story.FRemoved.footnoteIds.size(), story.FRemoved.endnoteIds.size(), story.FRemoved.commentIds.size()};
    }

    // A reference deleted with the hit and copied into the replacement keeps
    // its note or comment.
    void keepCopiedReferences(const RemovedCounts& before)
    {
        auto keep = [](std::vector<QString>& removed, size_t from, const std::vector<QString>& copied) {
            for (const QString& id : copied) {
                auto it = std::find(removed.begin() + static_cast<std::ptrdiff_t>(std::min(from, removed.size())),
                                    removed.end(), id);
                if (it != removed.end())
                    removed.erase(it);
            }
        };
        keep(story.FRemoved.footnoteIds, before.footnotes, copiedFootnotes);
        keep(story.FRemoved.endnoteIds, before.endnotes, copiedEndnotes);
        keep(story.FRemoved.commentIds, before.comments, copiedComments);
    }

    // Insertions are placed in order before the anchor. Paragraph formatting goes to each
    // paragraph split off by insertMark and, at the end, to the paragraph that holds the anchor.
    void insertItems(const FormattingEdit& formatting)
    {
        literalRun = pugi::xml_node();
        for (const Insertion& insertion : insertions) {
            if (insertion.copy)
                insertCopy(insertion, formatting);
            else
                insertText(insertion.text, formatting);
        }
        if (formatting.paragraph)
            formatting.paragraph(ensureParagraphProperties(w, enclosingParagraph(w, anchor)));
    }

    // A copied mark becomes a paragraph mark of text, and so a line break, where the paragraph
    // cannot be split. Everywhere else it becomes a real mark with the copied paragraph
    // properties. Content fragments are copied before the anchor, and character formatting reaches
    // each top-level run and every run nested in copied containers.
    void insertCopy(const Insertion& insertion, const FormattingEdit& formatting)
    {
        literalRun = pugi::xml_node();
        for (const Fragment& fragment : insertion.fragments) {
            if (fragment.mark) {
                if (inFieldCode || insideRunContentControl()) {
                    insertText(QString(QChar(ViewChar::ParagraphMark)), formatting);
                    literalRun = pugi::xml_node();
                } else {
                    insertMark(formatting, w.child(fragment.holder, "pPr"), true);
                }
                continue;
            }
            for (pugi::xml_node c : fragment.holder.children()) {
                pugi::xml_node copy = anchor.parent().insert_copy_before(c, anchor);
                if (!formatting.character)
                    continue;
                if (w.is(copy, "r"))
                    applyCharacterFormatting(w, copy, formatting);
                for (const pugi::xml_node& n : descendants(copy))
                    if (w.is(n, "r"))
                        applyCharacterFormatting(w, n, formatting);
            }
        }
    }

    // A paragraph mark at the edit point. A copied mark brings its
    // paragraph's properties (`properties`, null for none).
    void insertMark(const FormattingEdit& formatting, const pugi::xml_node& properties, bool copied)
    {
        literalRun = pugi::xml_node();
        pugi::xml_node newParagraph = splitParagraphAt(w, anchor);
        if (copied) {
            while (pugi::xml_node pPr = w.child(newParagraph, "pPr"))
                newParagraph.remove_child(pPr);
            if (properties)
                newParagraph.prepend_copy(properties);
        }
        resultParagraphs.push_back(newParagraph);
        if (tracking)
            trackSplit(newParagraph);
        if (formatting.paragraph)
            formatting.paragraph(ensureParagraphProperties(w, newParagraph));
    }

    // Plain characters gather in `pending` and are written as one w:t, or w:instrText in field
    // code, in the current literal run. Special view characters flush the text and add their
    // element to the same run: "ab", tab, "c" gives one run with t, tab, t. A mark ends the run,
    // since insertMark resets literalRun.
    void insertText(const QString& text, const FormattingEdit& formatting)
    {
        QString pending;
        auto flushText = [&]() {
            if (pending.isEmpty())
                return;
            if (!literalRun)
                literalRun = newRun(formatting);
            pugi::xml_node t = literalRun.append_child(w.q(inFieldCode ? "instrText" : "t").c_str());
            setElementText(t, pending);
            pending.clear();
        };
        auto addElement = [&](const char* local, const char* type) {
            flushText();
            if (!literalRun)
                literalRun = newRun(formatting);
            pugi::xml_node e = literalRun.append_child(w.q(local).c_str());
            if (type)
                e.append_attribute(w.q("type").c_str()) = type;
        };
        // Decided once per text, since the anchor's container does not change while a line break
        // is added.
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
                    insertMark(formatting, {}, false);
                }
                break;
            default:
                // Other control characters and the private view markers
                // have no text of their own.
                if (c.unicode() < 0x20 || (c.unicode() >= ViewChar::SectionMark && c.unicode() <= ViewChar::RowEnd))
                    break;
                pending += c;
            }
        }
        flushText();
    }

    // The first half of a paragraph split by an inserted mark: its mark is
    // an insertion, and the copy of the w:ins around the point gets its own id.
    void trackSplit(const pugi::xml_node& newParagraph)
    {
        tracking->flag(ensureMarkRunProperties(w, newParagraph), "ins");
        pugi::xml_node lastChild = newParagraph.last_child();
        if (lastChild && w.is(lastChild, "ins"))
            tracking->renumber(lastChild);
    }

    // The paragraph is found before the anchor is removed. Candidates are made unique and then
    // sorted deepest first, so an inner container that becomes empty goes before its parent is
    // tested. Spelling marks are then cleared from the anchor's paragraph once; the flag on the
    // first edited paragraph skips clearing it again on later edits.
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
        if (paragraph) {
            // Edits add no spelling marks: a paragraph cleared once stays clear.
            StoryParagraph& first = story.FParagraphs[firstParagraph];
            if (first.node != paragraph || !first.proofingMarksRemoved)
                removeProofingMarks(w, paragraph);
            if (first.node == paragraph)
                first.proofingMarksRemoved = true;
        }
    }

    // Counts the node and all its ancestors. Only the relative order matters here.
    static int depth(pugi::xml_node n)
    {
        int d = 0;
        for (; n; n = n.parent())
            ++d;
        return d;
    }
};

// A span is editable when it stays in bounds, contains no cell or row end, and starts and ends in
// the same field. Every deleted mark must also be followed by a paragraph of the same segment and
// parent, and must not end a segment or cell or stand before a table. A collapsed span is allowed
// anywhere but at a row end.
bool StoryText::canReplace(int start, int end) const
{
    if (start < 0 || end > length() || start > end || FParagraphs.empty())
        return false;
    if (start == end) {
        const Piece* piece = pieceAt(start);
        return !piece || piece->kind != PieceKind::RowEnd;
    }
    for (int k = start; k < end; ++k) {
        char16_t c = FView.at(k).unicode();
        if (c == ViewChar::CellEnd || c == ViewChar::RowEnd)
            return false;
    }
    const Piece* first = pieceAt(start);
    const Piece* last = pieceAt(end - 1);
    // Different field keys at the two ends mean the span reaches into or out of a field.
    if (!first || !last || first->fieldKey != last->fieldKey)
        return false;
    int i = paragraphIndexAt(start);
    int j = paragraphIndexAt(end - 1);
    for (int m = i; m <= j; ++m) {
        const StoryParagraph& para = FParagraphs[m];
        if (para.isRowEnd)
            return false;
        bool markInSpan = para.markInView && para.start + para.length - 1 < end;
        // A paragraph before the last one must show its mark, or the span would have to cross a
        // mark that is not in the view.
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

// A paragraph ends a stretch when canReplace would refuse to delete its mark. Merging can
// therefore go as far as that paragraph and no further. FPendingDelta shifts the mark of
// paragraphs from FPendingFrom on, whose stored start is stale.
bool StoryText::endsStretch(int m) const
{
    const StoryParagraph& para = FParagraphs[m];
    if (para.isRowEnd || !para.markInView)
        return true;
    const int mark = para.start + (m >= FPendingFrom ? FPendingDelta : 0) + para.length - 1;
    const int size = static_cast<int>(FParagraphs.size());
    if (para.lastOfSegment || para.lastOfCell || para.beforeTable || m + 1 >= size || FView.at(mark) == QChar(ViewChar::CellEnd) ||
        FView.at(mark) == QChar(ViewChar::RowEnd))
        return true;
    const StoryParagraph& next = FParagraphs[m + 1];
    return next.isRowEnd || next.segment != para.segment || next.node.parent() != para.node.parent();
}

// Paragraphs [from, from + oldCount) were replaced by newCount paragraphs. Ends in that window and
// the one before it are erased, later ends shift by the difference, and the window is tested
// again. Example: ends {2, 5, 9}, from 4, old 2, new 3: 5 is erased, 9 becomes 10, and paragraphs
// 3 to 6 are tested.
void StoryText::restretch(int from, int oldCount, int newCount)
{
    if (!FStretchEndsKnown)
        return;
    // The paragraph before the window ends a stretch or not by the one after it.
    const int low = std::max(from - 1, 0);
    const auto begin = std::lower_bound(FStretchEnds.begin(), FStretchEnds.end(), low);
    const auto end = std::lower_bound(begin, FStretchEnds.end(), from + oldCount);
    const auto after = FStretchEnds.erase(begin, end);
    const int delta = newCount - oldCount;
    for (auto it = after; it != FStretchEnds.end(); ++it)
        *it += delta;
    std::vector<int> fresh;
    const int stop = std::min(from + newCount, static_cast<int>(FParagraphs.size()));
    for (int m = low; m < stop; ++m)
        if (endsStretch(m))
            fresh.push_back(m);
    FStretchEnds.insert(after, fresh.begin(), fresh.end());
}

// With no paragraphs, or start at or past the end, one character from start is returned. Otherwise
// it returns the first point before `limit` where a replacement must stop: a row end, a paragraph
// with no mark in view, or a mark that ends a stretch. If none is found it returns {limit, limit,
// false}.
StoryText::Extent StoryText::replaceableExtent(int start, int limit) const
{
    const int size = static_cast<int>(FParagraphs.size());
    if (size == 0 || start >= length())
        return {start, start + 1, true};
    // Which paragraphs end a stretch depends on the story's structure only,
    // so it is worked out once, and kept up to date where paragraphs are
    // read anew (restretch).
    if (!FStretchEndsKnown) {
        FStretchEnds.clear();
        for (int m = 0; m < size; ++m)
            if (endsStretch(m))
                FStretchEnds.push_back(m);
        FStretchEndsKnown = true;
    }
    auto paraStartOf = [this](int m) { return FParagraphs[m].start + (m >= FPendingFrom ? FPendingDelta : 0); };
    const int first = paragraphIndexAt(start);
    const auto firstEnd = std::lower_bound(FStretchEnds.begin(), FStretchEnds.end(), first);
    // stop is the first paragraph from `first` on that ends a stretch, or the paragraph count.
    const int stop = firstEnd == FStretchEnds.end() ? size : *firstEnd;
    // The paragraphs before the stop neither end the stretch nor, while
    // they end by `limit`, reach past it: the walk starts at the first that
    // does either. (Offsets are read with the pending shift.)
    int low = first;
    int high = stop;
    // Binary search for the first paragraph in [first, stop) that reaches past `limit`. The
    // paragraphs before it end within `limit` and do not end a stretch, so the walk can skip them.
    while (low < high) {
        const int middle = (low + high) / 2;
        if (paraStartOf(middle) + FParagraphs[middle].length > limit)
            high = middle;
        else
            low = middle + 1;
    }
    for (int m = low; m < size; ++m) {
        const StoryParagraph& para = FParagraphs[m];
        const int paraStart = paraStartOf(m);
        if (paraStart >= limit)
            break;
        const int paraEnd = paraStart + para.length;
        if (para.isRowEnd) {
            // A row end is returned as its own extent, at least one character long.
            int end = std::max(paraStart, start);
            return {end, std::max(paraEnd, end + 1), true};
        }
        if (!para.markInView) {
            // A span may end in this paragraph but not run on into the next.
            int end = std::max(paraEnd, start);
            return {end, std::max(end, start + 1), true};
        }
        const int mark = paraEnd - 1;
        // A mark at or past `limit` is beyond the range asked for, so nothing stops before the
        // limit.
        if (mark >= limit)
            break;
        if (endsStretch(m)) {
            int end = std::max(mark, start);
            return {end, end + 1, true};
        }
    }
    return {limit, limit, false};
}

// Reads again the paragraphs that covered [start, end) before the change, using their current
// nodes.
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
    // Literal text is wrapped as a single inserted item.
    return replace(start, end, std::vector<InsertedItem>{InsertedItem::literal(viewText)}, formatting);
}

namespace {

// The view text a replacement reads as.
QString flatText(const ViewBuffer& view, const std::vector<InsertedItem>& items)
{
    // Copies are read from the view as it is before the edit.
    QString out;
    for (const InsertedItem& item : items)
        out += item.isCopy() ? view.mid(item.copyStart, item.copyEnd - item.copyStart) : item.text;
    return out;
}

} // namespace

// Literal text and copies of view spans replace [start, end). Input is checked and trimmed first,
// then an in-place edit is tried, and replaceSpan changes the XML otherwise.
bool StoryText::replace(int start, int end, std::vector<InsertedItem> items, const FormattingEdit& formatting)
{
    // A collapsed point at the very end is moved before the final mark, so text is inserted into
    // the last paragraph: with length 12, the point becomes 11.
    if (start == end && start == length() && start > 0)
        start = end = length() - 1;
    if (!canReplace(start, end))
        return false;
    for (const InsertedItem& item : items) {
        if (!item.isCopy())
            continue;
        if (item.copyEnd > length() || item.copyStart > item.copyEnd)
            return false;
        for (int k = item.copyStart; k < item.copyEnd; ++k)
            if (FView.at(k) == QChar(ViewChar::CellEnd) || FView.at(k) == QChar(ViewChar::RowEnd))
                return false;
    }
    // Empty items are dropped here, so the trimming below can read front() and back() of every
    // remaining text.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const InsertedItem& item) {
                                   return item.isCopy() ? item.copyStart == item.copyEnd : item.text.isEmpty();
                               }),
                items.end());
    // Replacing text with identical text and no formatting changes nothing, and the XML is left as
    // it is.
    if (formatting.isEmpty() && FView.mid(start, end - start) == flatText(FView, items))
        return true;
    // Paragraph marks the hit and the replacement's literal text share at
    // either end stay (with the formatting they own): "^p^p" -> "^p" removes
    // one empty paragraph and leaves the paragraph before it as it was.
    if (formatting.isEmpty()) {
        const QChar mark(ViewChar::ParagraphMark);
        while (start < end && !items.empty() && !items.front().isCopy() && FView.at(start) == mark
               && items.front().text.front() == mark) {
            ++start;
            items.front().text.remove(0, 1);
            if (items.front().text.isEmpty())
                items.erase(items.begin());
        }
        while (start < end && !items.empty() && !items.back().isCopy() && FView.at(end - 1) == mark
               && items.back().text.back() == mark) {
            --end;
            items.back().text.chop(1);
            if (items.back().text.isEmpty())
                items.pop_back();
        }
        if (start == end && items.empty())
            return true;
    }
    if (editInPlace(start, end, items, formatting))
        return true;
    return replaceSpan(start, end, items, formatting);
}

bool StoryText::replaceSpan(int start, int end, const std::vector<InsertedItem>& items, const FormattingEdit& formatting)
{
    // Pieces are settled first, since pieceAt and the Editor read them directly.
    settleAllPieces();
    int oldLength = length();
    const Piece* first = pieceAt(start);
    // A span inside the instr attribute of a simple field edits the attribute's string. The
    // piece's nodeOffset maps view positions into it, and view markers are stripped from the new
    // text. Only that paragraph is read again.
    if (first && first->kind == PieceKind::FieldCodeAttribute && start < end
        && end <= first->start + first->length) {
        pugi::xml_attribute instr = FNames.attr(first->node, "instr");
        QString code = QString::fromUtf8(instr.value());
        int offset = first->nodeOffset + start - first->start;
        QString text = flatText(FView, items);
        text.removeIf([](QChar c) { return c.unicode() >= ViewChar::SectionMark && c.unicode() <= ViewChar::RowEnd; });
        code.replace(offset, end - start, text);
        instr.set_value(code.toUtf8().constData());
        int index = paragraphIndexAt(start);
        refreshParagraphs(index, index, {FParagraphs[index].node});
    } else {
        Editor editor(*this);
        // Formatting and field-code state are captured before splitting, while the pieces still
        // match the XML.
        editor.captureFormatting(start, end);
        // Copied spans are split out like the hit, before anything goes.
        std::vector<int> cuts{start, end};
        int from = start;
        int to = end;
        for (const InsertedItem& item : items) {
            if (!item.isCopy())
                continue;
            cuts.push_back(item.copyStart);
            cuts.push_back(item.copyEnd);
            from = std::min(from, item.copyStart);
            to = std::max(to, item.copyEnd);
        }
        // The window covers the hit and every copied span, so one local refresh can re-read all
        // the paragraphs the split or the edit touches. Without a window, the paragraphs are
        // refreshed by span and by the editor's result list.
        std::optional<EditWindow> window = prepareLocalEdit(from, to, flatText(FView, items));
        editor.splitAt(cuts);
        // The split changed the XML, so the pieces are read again before run or runTracked; they
        // depend on the item nodes being exact run boundaries.
        if (window)
            refreshWindow(*window);
        else
            refreshSpan(from, to);
        if (FRevisions.track)
            editor.runTracked(start, end, items, formatting);
        else
            editor.run(start, end, items, formatting);
        if (window)
            refreshWindow(*window);
        else
            refreshParagraphs(editor.firstParagraph, editor.lastParagraph, editor.resultParagraphs);
    }
    removeOrphanCommentRanges();
    // The third value is the length of the inserted view text. Deleting 3 characters and inserting
    // 5 changes the length by +2, giving 3 + 2 = 5.
    shiftLiveSpans(start, end, (end - start) + length() - oldLength);
    FModified = true;
    return true;
}

// Applies character and paragraph formatting to [start, end) without changing the text. Runs are
// split at both ends first, so only the span's runs change.
bool StoryText::reformat(int start, int end, const FormattingEdit& requested)
{
    if (start < 0 || end > length() || start >= end || requested.isEmpty())
        return false;
    // Tracked, the properties as they were are kept in w:rPrChange/w:pPrChange.
    std::optional<RevisionWriter> revisions;
    FormattingEdit formatting = requested;
    // Tracked, each callback first records the current properties and then applies the request.
    // The lambdas capture `revisions` and `requested` by reference, and both live until this call
    // returns.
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
    settleAllPieces();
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
            // A mark or cell end is formatted through the mark's own run properties.
            if (piece.kind == PieceKind::ParagraphMark || piece.kind == PieceKind::CellEnd) {
                if (formatting.character)
                    formatting.character(ensureMarkRunProperties(FNames, para.node));
                continue;
            }
            pugi::xml_node item = editor.itemOf(piece);
            // A run that holds several pieces, such as text and a tab, is formatted only once when
            // those pieces are adjacent.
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

// Sets text given with CR, LF or CRLF line ends. Each of those becomes one paragraph mark, so
// "a\r\nb" gives "a", a mark, then "b". Cell ends, row ends and marks a replacement may not delete
// are kept out of the span's end.
bool StoryText::setText(int start, int end, const QString& rangeText)
{
    start = std::clamp(start, 0, length());
    end = std::clamp(end, start, length());
    // The last mark of a segment and cell ends stay.
    while (end > start) {
        char16_t c = FView.at(end - 1).unicode();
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

// Removes, from every segment, the comment ranges whose comment ids were recorded as removed. The
// call is skipped when no comment reference was recorded as removed.
void StoryText::removeOrphanCommentRanges()
{
    if (FRemoved.commentIds.empty())
        return;
    for (const pugi::xml_node& segment : FSegments)
        removeCommentRanges(FNames, segment, FRemoved.commentIds);
}

} // namespace scribane::word
