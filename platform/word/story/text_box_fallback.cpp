#include "platform/word/story/text_box_fallback.h"

#include "platform/word/story/story_revisions.h"
#include "platform/word/story/story_xml.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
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

// The bookmarks a box's copy held before it took the read copy's content:
// name -> w:id, and where each one starts (the index of the box's child
// that holds its start), with copies of its markers.
struct HeldBookmark {
    std::string id;
    size_t child = 0;
    pugi::xml_document markers; // the start, then the end when there was one
};
using HeldBookmarks = std::map<std::string, HeldBookmark>;

HeldBookmarks heldBookmarks(const XmlNames& w, const pugi::xml_node& box)
{
    HeldBookmarks held;
    const std::string id = w.q("id");
    const std::string name = w.q("name");
    size_t index = 0;
    for (pugi::xml_node child = box.first_child(); child; child = child.next_sibling(), ++index) {
        std::vector<pugi::xml_node> starts;
        if (w.is(child, "bookmarkStart"))
            starts.push_back(child);
        for (const pugi::xpath_node& found : child.select_nodes((".//" + w.q("bookmarkStart")).c_str()))
            starts.push_back(found.node());
        for (const pugi::xml_node& start : starts) {
            const std::string key = start.attribute(name.c_str()).value();
            if (held.count(key))
                continue;
            HeldBookmark& entry = held[key];
            entry.id = start.attribute(id.c_str()).value();
            entry.child = index;
            entry.markers.append_copy(start);
            const std::string endPath = ".//" + w.q("bookmarkEnd") + "[@" + id + "='" + entry.id + "']";
            if (const pugi::xpath_node end = box.select_node(endPath.c_str()))
                entry.markers.append_copy(end.node());
        }
    }
    return held;
}

// Puts the bookmarks a box's copy held back into it after it took the read
// copy's content: those the content holds too keep their markers there,
// with the copy's own w:id as before; the others go to the start of the
// child they started in (or of the last one), spanning nothing.
void restoreHeldBookmarks(const XmlNames& w, const pugi::xml_node& box, const HeldBookmarks& held,
                          const std::vector<pugi::xml_node>& keptStarts, const std::vector<pugi::xml_node>& keptEnds)
{
    const std::string id = w.q("id");
    const std::string name = w.q("name");
    std::set<std::string> present;
    std::map<std::string, std::string> renumbered; // the content's id -> the copy's
    for (pugi::xml_node start : keptStarts) {
        const auto found = held.find(start.attribute(name.c_str()).value());
        renumbered[start.attribute(id.c_str()).value()] = found->second.id;
        start.attribute(id.c_str()).set_value(found->second.id.c_str());
        present.insert(found->first);
    }
    for (pugi::xml_node end : keptEnds) {
        const auto found = renumbered.find(end.attribute(id.c_str()).value());
        if (found == renumbered.end())
            end.parent().remove_child(end);
        else
            end.attribute(id.c_str()).set_value(found->second.c_str());
    }
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : box.children())
        if (child.type() == pugi::node_element)
            children.push_back(child);
    if (children.empty())
        return;
    for (const auto& [key, entry] : held) {
        if (present.count(key))
            continue;
        pugi::xml_node child = children[std::min(entry.child, children.size() - 1)];
        pugi::xml_node at;
        if (w.is(child, "p")) {
            at = child.first_child();
            while (at && w.is(at, "pPr"))
                at = at.next_sibling();
        } else {
            at = child;
            child = box;
        }
        for (pugi::xml_node marker : entry.markers.children()) {
            if (at)
                child.insert_copy_before(marker, at);
            else
                child.append_copy(marker);
        }
    }
}

// Makes a copied box's ids its own: markers go, revisions are renumbered,
// paragraph and text ids are dropped (Word gives new ones). Bookmark markers
// whose names are in `keep` stay; they are gathered in `keptStarts` and
// `keptEnds` (an end may belong to a bookmark that does not stay).
void makeIdsOwn(const XmlNames& w, const pugi::xml_node& copy, RevisionIds& ids, const HeldBookmarks* keep = nullptr,
                std::vector<pugi::xml_node>* keptStarts = nullptr, std::vector<pugi::xml_node>* keptEnds = nullptr)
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
            if (keep && w.is(child, "bookmarkStart") && keep->count(w.attr(child, "name").value())) {
                keptStarts->push_back(child);
                continue;
            }
            if (keep && w.is(child, "bookmarkEnd")) {
                keptEnds->push_back(child);
                continue;
            }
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

// The relationships the w:hyperlink elements below `node` refer to.
std::set<std::string> linkRelationships(const XmlNames& w, const pugi::xml_node& node)
{
    const std::string id = w.name(Ns::R, "id");
    std::set<std::string> found;
    for (const pugi::xpath_node& link : node.select_nodes((".//" + w.q("hyperlink")).c_str()))
        if (const pugi::xml_attribute attribute = link.node().attribute(id.c_str()))
            found.insert(attribute.value());
    return found;
}

pugi::xml_node enclosing(const XmlNames& w, pugi::xml_node node, Ns ns, const char* local)
{
    for (node = node.parent(); node; node = node.parent())
        if (w.is(node, ns, local))
            return node;
    return {};
}

bool isTextElement(const XmlNames& w, const pugi::xml_node& node)
{
    return w.is(node, "t") || w.is(node, "delText") || w.is(node, "instrText") || w.is(node, "delInstrText");
}

bool isObjectElement(const XmlNames& w, const pugi::xml_node& node)
{
    return w.is(node, "drawing") || w.is(node, "pict") || w.is(node, "object");
}

// The text of a branch outside text boxes; `objects` tells whether it holds
// a drawing, picture or object.
void branchText(const XmlNames& w, const pugi::xml_node& node, QString& text, bool& objects)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element || w.is(child, "txbxContent"))
            continue;
        if (isObjectElement(w, child))
            objects = true;
        if (isTextElement(w, child)) {
            text += elementText(child);
            text += QChar(0xFFFF); // keeps element boundaries apart
        } else {
            branchText(w, child, text, objects);
        }
    }
}

// Whether a branch holds a drawing, picture or object outside text boxes
// (stopping at the first).
bool holdsObject(const XmlNames& w, const pugi::xml_node& node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || w.is(child, "txbxContent"))
            continue;
        if (isObjectElement(w, child) || holdsObject(w, child))
            return true;
    }
    return false;
}

bool hasPrefix(const char* name, const std::vector<std::string>& prefixes)
{
    const char* colon = std::strchr(name, ':');
    if (!colon)
        return false;
    const std::string prefix(name, static_cast<size_t>(colon - name));
    return std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end();
}

// Removes the elements and attributes of the required namespaces below `node`.
void dropRequiredMarkup(const pugi::xml_node& node, const std::vector<std::string>& prefixes)
{
    std::vector<pugi::xml_node> dropped;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (hasPrefix(child.name(), prefixes)) {
            dropped.push_back(child);
            continue;
        }
        std::vector<pugi::xml_attribute> attributes;
        for (pugi::xml_attribute attribute : child.attributes())
            if (hasPrefix(attribute.name(), prefixes))
                attributes.push_back(attribute);
        for (const pugi::xml_attribute& attribute : attributes)
            child.remove_attribute(attribute);
        dropRequiredMarkup(child, prefixes);
    }
    for (const pugi::xml_node& child : dropped)
        pugi::xml_node(node).remove_child(child);
}

std::string branchXml(const pugi::xml_node& branch)
{
    std::ostringstream out;
    branch.print(out, "", pugi::format_raw);
    return out.str();
}

bool bringFallbackInStep(const XmlNames& w, const pugi::xml_node& pair, RevisionIds& ids)
{
    const pugi::xml_node choice = w.chosenBranch(pair);
    if (!w.is(choice, Ns::Mc, "Choice"))
        return false;
    pugi::xml_node fallback = pair.child(w.name(Ns::Mc, "Fallback").c_str());
    if (!fallback)
        return false;
    QString read;
    QString other;
    bool objects = false;
    branchText(w, choice, read, objects);
    if (objects || read.isEmpty())
        return false; // drawings keep their own copies; their text boxes follow by box
    bool ignored = false;
    branchText(w, fallback, other, ignored);
    if (read == other)
        return false;
    while (pugi::xml_node child = fallback.first_child())
        fallback.remove_child(child);
    for (pugi::xml_node child : choice.children())
        fallback.append_copy(child);
    std::vector<std::string> prefixes;
    for (const QString& prefix : QString::fromUtf8(choice.attribute("Requires").value()).split(
             QLatin1Char(' '), Qt::SkipEmptyParts))
        prefixes.push_back(prefix.toStdString());
    dropRequiredMarkup(fallback, prefixes);
    makeIdsOwn(w, fallback, ids);
    return true;
}

// Keeps the Choice of a pair whose branches read differently (a difference
// on purpose, as far as anyone knows); forgets any other pair.
void recordPair(const XmlNames& w, const pugi::xml_node& pair, AlternateContentRecord& record)
{
    const pugi::xml_node choice = w.chosenBranch(pair);
    const pugi::xml_node fallback = pair.child(w.name(Ns::Mc, "Fallback").c_str());
    bool differ = false;
    if (fallback && w.is(choice, Ns::Mc, "Choice") && !holdsObject(w, choice)) {
        QString read;
        bool objects = false;
        branchText(w, choice, read, objects);
        if (!read.isEmpty()) {
            QString other;
            bool ignored = false;
            branchText(w, fallback, other, ignored);
            differ = read != other;
        }
    }
    if (differ)
        record[pair.internal_object()] = branchXml(choice);
    else
        record.erase(pair.internal_object());
}

// The next element from `node` on (itself included), or null.
pugi::xml_node elementFrom(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

// Where the branch of `node` ends in the bytes its tree was parsed in: where
// the next element after it starts, or the end of the bytes.
const char* branchEnd(pugi::xml_node node, const ElementStarts& starts)
{
    for (; node && node.type() != pugi::node_document; node = node.parent())
        if (const pugi::xml_node next = elementFrom(node.next_sibling()))
            return next.name();
    return starts.end();
}

// Visits each pair of alternate content in `segment`, outside text boxes,
// drawings and text (which hold no pairs of the story's own text). With
// `starts`, a branch in which no pair starts is passed over unread: the
// same pairs are visited in the same order.
template <typename Visit>
void forEachAlternateContent(const XmlNames& w, const pugi::xml_node& segment, const ElementStarts* starts, Visit visit)
{
    // Told apart by length first: every element of a walked branch passes here.
    auto holdsNoPairs = [](const char* local) {
        const size_t length = std::strlen(local);
        if (length >= 2 && local[length - 2] == 'P' && local[length - 1] == 'r')
            return true; // a property element
        switch (length) {
        case 1: return local[0] == 't';
        case 4: return std::memcmp(local, "pict", 4) == 0;
        case 6: return std::memcmp(local, "object", 6) == 0;
        case 7: return std::memcmp(local, "delText", 7) == 0 || std::memcmp(local, "drawing", 7) == 0;
        case 9: return std::memcmp(local, "instrText", 9) == 0;
        case 11: return std::memcmp(local, "txbxContent", 11) == 0;
        case 12: return std::memcmp(local, "delInstrText", 12) == 0;
        default: return false;
        }
    };
    if (starts && starts->isEmpty())
        return;
    struct Pending {
        pugi::xml_node node;
        const char* end; // where its branch ends in the parsed bytes (with `starts`)
    };
    std::vector<Pending> pending{{segment, starts ? branchEnd(segment, *starts) : nullptr}};
    while (!pending.empty()) {
        const Pending branch = pending.back();
        pending.pop_back();
        pugi::xml_node next;
        for (pugi::xml_node child = elementFrom(branch.node.first_child()); child; child = next) {
            next = elementFrom(child.next_sibling());
            if (!child.first_child())
                continue;
            const char* name = child.name();
            const char* end = nullptr;
            if (starts) {
                end = next ? next.name() : branch.end;
                if (!starts->mayStartBetween(name, end))
                    continue;
            }
            const char* local = w.wordLocalName(name);
            if (local) {
                if (!holdsNoPairs(local))
                    pending.push_back({child, end});
            } else if (w.is(child, Ns::Mc, "AlternateContent")) {
                visit(child);
                // Pairs inside the read branch follow when it is copied, or on their own.
                if (const pugi::xml_node chosen = w.chosenBranch(child))
                    pending.push_back({chosen, end});
            }
        }
    }
}

} // namespace

bool copyAlternateTextToFallback(const XmlNames& w, const pugi::xml_node& segment, RevisionIds& ids,
                                 AlternateContentRecord* asRead)
{
    bool changed = false;
    forEachAlternateContent(w, segment, nullptr, [&](const pugi::xml_node& pair) {
        if (asRead) {
            const auto found = asRead->find(pair.internal_object());
            if (found != asRead->end()) {
                if (found->second == branchXml(w.chosenBranch(pair)))
                    return; // untouched since read
                asRead->erase(found);
            }
        }
        if (!bringFallbackInStep(w, pair, ids))
            return;
        changed = true;
        // A copy leaves out markup of the required namespaces, which may
        // hold text: the pair may still read differently.
        if (asRead)
            recordPair(w, pair, *asRead);
    });
    return changed;
}

void recordAlternateContent(const XmlNames& w, const pugi::xml_node& segment, AlternateContentRecord& record,
                            const ElementStarts* starts)
{
    // Only pairs whose branches read differently need their Choice kept:
    // bringing any other pair in step finds nothing to copy until an edit
    // changes its Choice's text, and then it must copy.
    forEachAlternateContent(w, segment, starts, [&](const pugi::xml_node& pair) { recordPair(w, pair, record); });
}

std::vector<pugi::xml_node> alternateContentPairs(const XmlNames& w, const pugi::xml_node& segment, const ElementStarts* starts)
{
    std::vector<pugi::xml_node> pairs;
    forEachAlternateContent(w, segment, starts, [&](const pugi::xml_node& pair) { pairs.push_back(pair); });
    return pairs;
}

pugi::xml_node fallbackCopyOf(const XmlNames& w, const pugi::xml_node& box)
{
    // The branch the box lies in, unless a box between them holds it.
    pugi::xml_node branch = box.parent();
    while (branch && !w.is(branch, Ns::Mc, "Choice") && !w.is(branch, Ns::Mc, "Fallback") && !w.is(branch, "txbxContent"))
        branch = branch.parent();
    if (!branch || !w.is(branch, Ns::Mc, "Choice"))
        return {};
    const pugi::xml_node pair = branch.parent();
    if (w.chosenBranch(pair) != branch)
        return {};
    const pugi::xml_node fallback = pair.child(w.name(Ns::Mc, "Fallback").c_str());
    std::vector<pugi::xml_node> read;
    std::vector<pugi::xml_node> copies;
    collectBoxes(w, branch, read);
    collectBoxes(w, fallback, copies);
    const auto found = std::find(read.begin(), read.end(), box);
    if (read.size() != copies.size() || found == read.end())
        return {}; // the copies do not correspond box for box
    return copies[static_cast<size_t>(found - read.begin())];
}

bool copyTextBoxToFallback(const XmlNames& w, const pugi::xml_node& box, RevisionIds& ids, std::vector<std::string>* droppedLinks)
{
    bool changed = false;
    for (pugi::xml_node current = box; current; current = enclosing(w, current, Ns::W, "txbxContent")) {
        pugi::xml_node target = fallbackCopyOf(w, current);
        if (!target)
            continue;
        if (droppedLinks) {
            const std::set<std::string> kept = linkRelationships(w, current);
            for (const std::string& id : linkRelationships(w, target))
                if (!kept.count(id))
                    droppedLinks->push_back(id);
        }
        // The copy's bookmarks are no edit's to lose: they stay, with their
        // own ids, so no id is taken from the read copy.
        const HeldBookmarks held = heldBookmarks(w, target);
        while (pugi::xml_node child = target.first_child())
            target.remove_child(child);
        for (pugi::xml_node child : current.children())
            target.append_copy(child);
        std::vector<pugi::xml_node> keptStarts;
        std::vector<pugi::xml_node> keptEnds;
        makeIdsOwn(w, target, ids, &held, &keptStarts, &keptEnds);
        restoreHeldBookmarks(w, target, held, keptStarts, keptEnds);
        changed = true;
    }
    return changed;
}

} // namespace scribane::word
