#include "platform/word/story/text_box_fallback.h"

#include "platform/word/story/story_revisions.h"
#include "platform/word/story/story_xml.h"

#include <algorithm>
#include <vector>

namespace scribane::word {

namespace {

// The boxes of a branch in document order, not counting boxes inside boxes.
void collectBoxes(const XmlNames& w, const pugi::xml_node& node, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (w.is(child, "txbxContent"))
            out.push_back(child);
        else
            collectBoxes(w, child, out);
    }
}

bool isDroppedMarker(const XmlNames& w, const pugi::xml_node& node)
{
    static const char* const markers[] = {"bookmarkStart",      "bookmarkEnd",      "commentRangeStart", "commentRangeEnd",
                                          "commentReference",   "permStart",        "permEnd",           "moveFromRangeStart",
                                          "moveFromRangeEnd",   "moveToRangeStart", "moveToRangeEnd"};
    for (const char* marker : markers)
        if (w.is(node, marker))
            return true;
    return false;
}

bool isRevision(const XmlNames& w, const pugi::xml_node& node)
{
    static const char* const revisions[] = {"ins",       "del",         "moveFrom",     "moveTo",        "rPrChange",
                                            "pPrChange", "sectPrChange", "tblPrChange", "trPrChange",    "tcPrChange",
                                            "tblGridChange", "tblPrExChange", "numberingChange"};
    for (const char* revision : revisions)
        if (w.is(node, revision))
            return true;
    return false;
}

// Makes a copied box's ids its own: markers go, revisions are renumbered,
// paragraph and text ids are dropped (Word gives new ones).
void makeIdsOwn(const XmlNames& w, const pugi::xml_node& copy, RevisionIds& ids)
{
    const std::string paraId = w.name(Ns::W14, "paraId");
    const std::string textId = w.name(Ns::W14, "textId");
    const std::string id = w.q("id");
    std::vector<pugi::xml_node> dropped;
    std::vector<pugi::xml_node> pending{copy};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (isDroppedMarker(w, child)) {
                dropped.push_back(child);
                continue;
            }
            child.remove_attribute(paraId.c_str());
            child.remove_attribute(textId.c_str());
            if (isRevision(w, child))
                if (pugi::xml_attribute attribute = child.attribute(id.c_str()))
                    attribute = ids.take();
            pending.push_back(child);
        }
    }
    for (const pugi::xml_node& node : dropped) {
        pugi::xml_node parent = node.parent();
        parent.remove_child(node);
        // A comment reference's run goes with it.
        if (w.is(parent, "r") && !hasContent(parent))
            parent.parent().remove_child(parent);
    }
}

pugi::xml_node enclosing(const XmlNames& w, pugi::xml_node node, Ns ns, const char* local)
{
    for (node = node.parent(); node; node = node.parent())
        if (w.is(node, ns, local))
            return node;
    return {};
}

} // namespace

bool copyTextBoxToFallback(const XmlNames& w, const pugi::xml_node& box, RevisionIds& ids)
{
    bool changed = false;
    for (pugi::xml_node current = box; current; current = enclosing(w, current, Ns::W, "txbxContent")) {
        // The branch the box lies in, unless a box between them holds it.
        pugi::xml_node branch = current.parent();
        while (branch && !w.is(branch, Ns::Mc, "Choice") && !w.is(branch, Ns::Mc, "Fallback") && !w.is(branch, "txbxContent"))
            branch = branch.parent();
        if (!branch || !w.is(branch, Ns::Mc, "Choice"))
            continue;
        const pugi::xml_node pair = branch.parent();
        if (w.chosenBranch(pair) != branch)
            continue;
        const pugi::xml_node fallback = pair.child(w.name(Ns::Mc, "Fallback").c_str());
        std::vector<pugi::xml_node> read;
        std::vector<pugi::xml_node> copies;
        collectBoxes(w, branch, read);
        collectBoxes(w, fallback, copies);
        const auto found = std::find(read.begin(), read.end(), current);
        if (read.size() != copies.size() || found == read.end())
            continue; // the copies do not correspond box for box
        pugi::xml_node target = copies[static_cast<size_t>(found - read.begin())];
        while (pugi::xml_node child = target.first_child())
            target.remove_child(child);
        for (pugi::xml_node child : current.children())
            target.append_copy(child);
        makeIdsOwn(w, target, ids);
        changed = true;
    }
    return changed;
}

} // namespace scribane::word
