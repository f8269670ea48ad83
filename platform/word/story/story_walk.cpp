#include "platform/word/story/story_walk.h"

#include <algorithm>
#include <unordered_map>

namespace scribane::word {

namespace {

// What the pieces of one node add to the view: the end offset once its
// leading characters are passed (entering), and once all are (leaving).
struct NodeExtent {
    int enterEnd = -1; // after the characters shown before the node's children
    int leaveEnd = -1; // after the node's last character
};

class Walker {
public:
    Walker(const StoryText& text, const StoryNodeVisitor& visit) : FText(text), FNames(text.names()), FVisit(visit)
    {
        for (const StoryParagraph& para : text.paragraphs()) {
            if (!para.isRowEnd)
                FParagraphStarts[para.node.internal_object()] = para.start;
            for (const Piece& piece : para.pieces) {
                NodeExtent& extent = FExtents[piece.node.internal_object()];
                const int end = piece.start + piece.length;
                // A paragraph's mark, a row's end and a simple field's end
                // come after the node's children; everything else before.
                const bool trailing = piece.kind == PieceKind::ParagraphMark || piece.kind == PieceKind::CellEnd
                                      || piece.kind == PieceKind::RowEnd
                                      || (piece.kind == PieceKind::FieldEnd && FNames.is(piece.node, "fldSimple"));
                if (!trailing)
                    extent.enterEnd = std::max(extent.enterEnd, end);
                extent.leaveEnd = std::max(extent.leaveEnd, end);
            }
        }
    }

    void run()
    {
        for (const pugi::xml_node& segment : FText.segments()) {
            FSegment = segment;
            walk(segment);
        }
    }

private:
    void walk(const pugi::xml_node& node)
    {
        if (node.type() != pugi::node_element)
            return;
        auto start = FParagraphStarts.find(node.internal_object());
        if (start != FParagraphStarts.end())
            FCurrent = start->second;
        const int before = FCurrent;
        const auto extent = FExtents.find(node.internal_object());
        if (extent != FExtents.end() && extent->second.enterEnd >= 0)
            FCurrent = extent->second.enterEnd;
        if (FVisit(node, before, false) && entered(node)) {
            if (FNames.is(node, Ns::Mc, "AlternateContent")) {
                if (pugi::xml_node branch = FNames.chosenBranch(node))
                    for (pugi::xml_node child : branch.children())
                        walk(child);
            } else {
                for (pugi::xml_node child : node.children())
                    walk(child);
            }
        }
        if (extent != FExtents.end())
            FCurrent = std::max(FCurrent, extent->second.leaveEnd);
        FVisit(node, FCurrent, true);
    }

    // A text box's content is a story of its own: entered only when it is
    // the story walked.
    bool entered(const pugi::xml_node& node) const
    {
        return (node == FSegment || !FNames.is(node, "txbxContent")) && !FNames.is(node, "del") && !FNames.is(node, "moveFrom");
    }

    const StoryText& FText;
    const XmlNames& FNames;
    const StoryNodeVisitor& FVisit;
    std::unordered_map<const void*, NodeExtent> FExtents;
    std::unordered_map<const void*, int> FParagraphStarts;
    pugi::xml_node FSegment;
    int FCurrent = 0;
};

} // namespace

void walkStoryNodes(const StoryText& text, const StoryNodeVisitor& visit)
{
    Walker(text, visit).run();
}

} // namespace scribane::word
