/*
 * Counts and accepts tracked changes in the main document part and in the header, footer,
 * footnote, endnote and comment parts related to it. forEachRevisionPart skips each part whose raw
 * bytes contain none of a few marker strings, then parses the remaining parts. It hands a visitor
 * a flat list of every element in pre-order. Acceptance walks that list backwards. It unwraps
 * insertions and drops deletions, property-change records and move range marks. It also notes
 * deleted paragraph marks and deleted rows, which it acts on once the walk ends.
 */
#include "platform/word/story/revisions.h"

#include "platform/word/package/package.h"
#include "platform/word/story/story_revisions.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace scribane::word {

namespace {

// Local names of W elements that record earlier properties; removing one leaves the element's
// current properties in place.
const char* const kPropertyChanges[] = {"rPrChange", "pPrChange", "sectPrChange", "tblPrChange", "trPrChange",
                                        "tcPrChange", "tblGridChange", "tblPrExChange", "numberingChange"};
const char* const kRangeMarks[] = {"moveFromRangeStart", "moveFromRangeEnd", "moveToRangeStart", "moveToRangeEnd"};

// A plain substring test on the unparsed bytes. For example, <w:del w:id="3" contains ":del ". A
// stray hit only costs a parse.
bool mayHoldRevisions(const QByteArray& bytes)
{
    for (const char* probe : {":ins ", ":del ", "<ins ", "<del ", "moveFrom", "moveTo", "PrChange"})
        if (bytes.contains(probe))
            return true;
    return false;
}

bool isAny(const pugi::xml_node& node, const XmlNames& names, std::initializer_list<const char*> locals)
{
    for (const char* local : locals)
        if (names.is(node, Ns::W, local))
            return true;
    return false;
}

bool isPropertyChange(const pugi::xml_node& node, const XmlNames& names)
{
    for (const char* local : kPropertyChanges)
        if (names.is(node, Ns::W, local))
            return true;
    return false;
}

bool isRangeMark(const pugi::xml_node& node, const XmlNames& names)
{
    for (const char* local : kRangeMarks)
        if (names.is(node, Ns::W, local))
            return true;
    return false;
}

// Pre-order, parents before children, elements only; the list is a snapshot, so later edits to the
// tree do not change it.
void collect(const pugi::xml_node& node, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) {
            out.push_back(child);
            collect(child, out);
        }
}

// Each pass moves the current first child, since moving it detaches it; the children keep their
// order in front of node.
void unwrap(pugi::xml_node node)
{
    pugi::xml_node parent = node.parent();
    while (pugi::xml_node child = node.first_child())
        parent.insert_move_before(child, node);
    parent.remove_child(node);
}

// Moves paragraph P's content into the next paragraph (which keeps its own
// properties) and removes P.
void mergeWithNext(pugi::xml_node paragraph, const XmlNames& names)
{
    pugi::xml_node next = paragraph.next_sibling();
    // Skips siblings that are not W paragraphs; if no paragraph follows, P is left as it is.
    while (next && !(next.type() == pugi::node_element && names.is(next, Ns::W, "p")))
        next = next.next_sibling();
    if (!next)
        return;
    pugi::xml_node anchor = next.child(names.name(Ns::W, "pPr").c_str());
    // Moved content goes right after next's pPr, or first when there is none, so it comes before
    // next's own content.
    pugi::xml_node insertBefore = anchor ? anchor.next_sibling() : next.first_child();
    std::vector<pugi::xml_node> moving;
    // The children are gathered before moving because moving one breaks next_sibling iteration;
    // P's own pPr is discarded with P.
    for (pugi::xml_node child = paragraph.first_child(); child; child = child.next_sibling())
        if (!names.is(child, Ns::W, "pPr"))
            moving.push_back(child);
    for (const pugi::xml_node& child : moving) {
        if (insertBefore)
            next.insert_move_before(child, insertBefore);
        else
            next.append_move(child);
    }
    paragraph.parent().remove_child(paragraph);
}

// Calls `visit` with each story part whose bytes may hold revisions and its
// elements in document order.
void forEachRevisionPart(Package& package, const std::function<void(XmlPart&, const std::vector<pugi::xml_node>&)>& visit)
{
    for (const QString& name : storyPartNames(package)) {
        // Checks the raw bytes before package.part is called to get the parsed part.
        if (!mayHoldRevisions(package.partBytes(name)))
            continue;
        XmlPart* part = package.part(name);
        std::vector<pugi::xml_node> nodes;
        collect(part->root(), nodes);
        visit(*part, nodes);
    }
}

} // namespace

QStringList storyPartNames(Package& package)
{
    // Main part first, then each related story part once, in relationship order; duplicate targets
    // and empty names are skipped.
    QStringList names{package.mainPartName()};
    for (const Relationship& relationship : package.relationships(package.mainPartName()).items()) {
        if (!relationship.hasType(QStringLiteral("header")) && !relationship.hasType(QStringLiteral("footer")) &&
            !relationship.hasType(QStringLiteral("footnotes")) && !relationship.hasType(QStringLiteral("endnotes")) &&
            !relationship.hasType(QStringLiteral("comments")))
            continue;
        const QString name = package.relatedPart(package.mainPartName(), relationship);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

long long highestIdInStoryParts(Package& package)
{
    long long highest = -1;
    for (const QString& name : storyPartNames(package))
        if (XmlPart* part = package.part(name))
            highest = std::max(highest, highestWordId(part->names(), part->root()));
    return highest;
}

int countRevisions(Package& package)
{
    int count = 0;
    forEachRevisionPart(package, [&count](XmlPart& part, const std::vector<pugi::xml_node>& nodes) {
        const XmlNames& names = part.names();
        for (const pugi::xml_node& node : nodes)
            if (isAny(node, names, {"ins", "del", "moveFrom", "moveTo"}) || isPropertyChange(node, names))
                ++count;
    });
    return count;
}

bool acceptAllRevisions(Package& package)
{
    bool anyChanged = false;
    forEachRevisionPart(package, [&anyChanged](XmlPart& part, const std::vector<pugi::xml_node>& nodes) {
        const XmlNames& names = part.names();
        bool changed = false;
        // Inner nodes first, so no node is touched after its container went.
        // Deleted marks and rows are only noted here and handled afterwards.
        std::vector<pugi::xml_node> mergedParagraphs;
        std::vector<pugi::xml_node> deletedRows;
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            pugi::xml_node node = *it;
            pugi::xml_node parent = node.parent();
            // These are removed together with everything they hold.
            if (isPropertyChange(node, names) || isRangeMark(node, names)) {
                parent.remove_child(node);
            } else if (isAny(node, names, {"ins", "moveTo"})) {
                // Inside rPr, trPr or tcPr an insertion marks an inserted paragraph mark, row or
                // cell, so only the marker goes; elsewhere its content stays where the wrapper
                // was.
                if (names.is(parent, Ns::W, "rPr") || names.is(parent, Ns::W, "trPr") || names.is(parent, Ns::W, "tcPr"))
                    parent.remove_child(node);
                else
                    unwrap(node);
            } else if (isAny(node, names, {"del", "moveFrom"})) {
                // A deletion in a paragraph mark's rPr notes the w:p three levels up for merging,
                // and one in trPr notes the row; the marker, or a deletion with all its content,
                // is then removed.
                if (names.is(parent, Ns::W, "rPr") && names.is(parent.parent(), Ns::W, "pPr"))
                    mergedParagraphs.push_back(parent.parent().parent());
                else if (names.is(parent, Ns::W, "trPr"))
                    deletedRows.push_back(parent.parent());
                parent.remove_child(node);
            } else {
                continue;
            }
            changed = true;
        }
        // Checks node itself and each of its ancestors against containers.
        auto inside = [](pugi::xml_node node, const std::vector<pugi::xml_node>& containers) {
            for (; node; node = node.parent())
                for (const pugi::xml_node& container : containers)
                    if (node == container)
                        return true;
            return false;
        };
        std::vector<pugi::xml_node> merges;
        // Paragraphs inside deleted rows are not merged, since the row goes in full.
        for (const pugi::xml_node& paragraph : mergedParagraphs)
            if (!inside(paragraph, deletedRows))
                merges.push_back(paragraph);
        for (pugi::xml_node row : deletedRows)
            row.parent().remove_child(row);
        // mergedParagraphs are in reverse document order already.
        for (const pugi::xml_node& paragraph : merges)
            mergeWithNext(paragraph, names);
        if (changed)
            part.markChanged();
        anyChanged = anyChanged || changed;
    });
    return anyChanged;
}

} // namespace scribane::word
