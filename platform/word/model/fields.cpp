/*
 * Finds the fields of a story in one walk over its nodes and then reads or rewrites them through
 * the FieldInfo records that walk yields. Complex fields are matched with a stack of open fields,
 * so begin, separate, end and instruction text pair with the innermost open field, and nested
 * fields come out in the order they begin. The other functions take a FieldInfo and work on the
 * live tree: its lock attribute, the name and numeric type of its code, the shown result text, the
 * result itself and legacy form field data. Rewriting a result splits runs, may add a separator
 * and removes old runs, so nodes and offsets gathered before the rewrite may no longer match the
 * tree.
 */
#include "platform/word/model/fields.h"

#include "platform/word/story/story_walk.h"
#include "platform/word/story/story_xml.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace scribane::word {

namespace {

// The bookmark, comment range and permission starts and ends that a result rewrite keeps rather
// than deletes.
bool isMarker(const XmlNames& w, const pugi::xml_node& node)
{
    return w.is(node, "bookmarkStart") || w.is(node, "bookmarkEnd") || w.is(node, "commentRangeStart")
           || w.is(node, "commentRangeEnd") || w.is(node, "permStart") || w.is(node, "permEnd");
}

// Matching elements are added in document order, but the search does not go below a match, so a
// match's own matching descendants are not added; text and other non-element nodes are skipped.
template <typename Test>
void collectDescendants(const pugi::xml_node& node, const Test& test, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (test(child))
            out.push_back(child);
        else
            collectDescendants(child, test, out);
    }
}

// Skips text, comment and other non-element siblings; null when no element follows.
pugi::xml_node nextElement(pugi::xml_node node)
{
    for (node = node.next_sibling(); node && node.type() != pugi::node_element; node = node.next_sibling()) {
    }
    return node;
}

// The top-most nodes strictly between `first` and `last` in document order
// (`first` comes before `last` and neither holds the other).
std::vector<pugi::xml_node> nodesBetween(pugi::xml_node first, const pugi::xml_node& last)
{
    // Index 0 is `last` itself, then its parent and so on up to the root, so a node's position in
    // this vector is its depth above `last`.
    std::vector<pugi::xml_node> lastPath; // last's ancestors, from last up
    for (pugi::xml_node n = last; n; n = n.parent())
        lastPath.push_back(n);
    auto onLastPath = [&lastPath](const pugi::xml_node& n) { return std::find(lastPath.begin(), lastPath.end(), n) != lastPath.end(); };
    std::vector<pugi::xml_node> out;
    // Climbs from `first`, taking at each level the siblings that follow it, until its parent is
    // an ancestor of `last`. Example: `first` is a fldChar in run A and `last` a fldChar in run C
    // of the same paragraph; A's children after the fldChar are taken, then `first` becomes A,
    // whose parent, the paragraph, is on lastPath.
    while (first.parent() && !onLastPath(first.parent())) {
        for (pugi::xml_node n = first.next_sibling(); n; n = n.next_sibling())
            out.push_back(n);
        first = first.parent();
    }
    const pugi::xml_node common = first.parent();
    auto level = std::find(lastPath.begin(), lastPath.end(), common);
    // Stops with what was gathered when the common node is `last` itself or when the two nodes
    // share no ancestor.
    if (level == lastPath.begin() || level == lastPath.end())
        return out;
    --level; // last's ancestor among common's children
    // Continuing the example, level is run C, so the runs between A and C, such as B, are taken
    // here.
    for (pugi::xml_node n = first.next_sibling(); n && n != *level; n = n.next_sibling())
        out.push_back(n);
    // Walks back down `last`'s ancestors, taking at each level the children that come before the
    // next one; in the example this takes C's children before the end fldChar, including its rPr,
    // which removeResult then leaves in place.
    while (level != lastPath.begin()) {
        const pugi::xml_node holder = *level;
        --level;
        for (pugi::xml_node n = holder.first_child(); n && n != *level; n = n.next_sibling())
            out.push_back(n);
    }
    return out;
}

// The first run with content among `nodes` (and below them).
pugi::xml_node firstContentRun(const XmlNames& w, const std::vector<pugi::xml_node>& nodes)
{
    // A top node is tested itself before its descendants, so a matching run in an earlier top node
    // always wins; null when no run has content.
    for (const pugi::xml_node& top : nodes) {
        if (top.type() != pugi::node_element)
            continue;
        if (w.is(top, "r") && hasContent(top))
            return top;
        std::vector<pugi::xml_node> runs;
        collectDescendants(top, [&w](const pugi::xml_node& d) { return w.is(d, "r") && hasContent(d); }, runs);
        if (!runs.empty())
            return runs.front();
    }
    return {};
}

// Appends the runs content of `result` to `run`.
void appendResultContent(const XmlNames& w, pugi::xml_node run, const QString& result)
{
    QString text;
    // Consecutive plain characters go into one w:t, and the pending text is written before each
    // special element so the characters keep their order.
    auto flush = [&] {
        if (text.isEmpty())
            return;
        setElementText(run.append_child(w.q("t").c_str()), text);
        text.clear();
    };
    for (QChar c : result) {
        const char* element = nullptr;
        switch (c.unicode()) {
        case ViewChar::Tab: element = "tab"; break;
        case ViewChar::LineBreak: element = "br"; break;
        case ViewChar::NoBreakHyphen: element = "noBreakHyphen"; break;
        case ViewChar::OptionalHyphen: element = "softHyphen"; break;
        default:
            // Other control characters below 0x20 and the characters U+FDD0 to U+FDD3 are dropped
            // instead of written.
            if (c.unicode() >= 0x20 && (c.unicode() < 0xFDD0 || c.unicode() > 0xFDD3))
                text += c;
            continue;
        }
        flush();
        run.append_child(w.q(element).c_str());
    }
    flush();
}

// A new run after `after` (or as first content of `parent`) holding
// `result` with a copy of `properties`.
void insertResultRun(const XmlNames& w, pugi::xml_node parent, const pugi::xml_node& after, const pugi::xml_node& properties,
                     const QString& result)
{
    // An empty result adds no run at all, so clearing a field leaves no empty run behind.
    if (result.isEmpty())
        return;
    // With a null `after` the run is appended as the last child of `parent`.
    pugi::xml_node run = after ? parent.insert_child_after(w.q("r").c_str(), after) : parent.append_child(w.q("r").c_str());
    if (properties)
        run.append_copy(properties);
    appendResultContent(w, run, result);
}

// Removes `nodes`, keeping the markers they are or hold (moved before `keepBefore`).
void removeResult(const XmlNames& w, const std::vector<pugi::xml_node>& nodes, const pugi::xml_node& keepBefore)
{
    // Markers and property elements at the top of `nodes` stay where they are; markers nested in a
    // removed node are moved before `keepBefore` first, so removing the node does not destroy
    // them.
    for (pugi::xml_node node : nodes) {
        if (node.type() != pugi::node_element || isMarker(w, node) || isPropertyElement(node))
            continue;
        std::vector<pugi::xml_node> markers;
        collectDescendants(node, [&w](const pugi::xml_node& d) { return isMarker(w, d); }, markers);
        for (const pugi::xml_node& marker : markers)
            keepBefore.parent().insert_move_before(marker, keepBefore);
        node.parent().remove_child(node);
    }
}

// The old result is every element child except w:fldData and markers; always reports a change.
bool setSimpleFieldResult(const XmlNames& w, const FieldInfo& field, const QString& result)
{
    std::vector<pugi::xml_node> old;
    for (pugi::xml_node c : field.begin.children())
        if (c.type() == pugi::node_element && !w.is(c, "fldData") && !isMarker(w, c))
            old.push_back(c);
    const pugi::xml_node firstRun = firstContentRun(w, old);
    pugi::xml_node properties = firstRun ? w.child(firstRun, "rPr") : pugi::xml_node();
    // The rPr is copied into a separate document because removing the old runs destroys the
    // original node; the copy survives until insertResultRun copies it into the new run.
    pugi::xml_document keep;
    if (properties)
        properties = keep.append_copy(properties);
    pugi::xml_node simple = field.begin;
    for (const pugi::xml_node& node : old)
        simple.remove_child(node);
    // The new run goes after whatever child remains (w:fldData or a marker), or becomes the only
    // child.
    insertResultRun(w, simple, simple.last_child(), properties, result);
    return true;
}

} // namespace

// Indices on the two stacks point into `fields`, which only grows, so they stay valid while the
// fields are pushed.
std::vector<FieldInfo> storyFields(const StoryText& text)
{
    const XmlNames& w = text.names();
    std::vector<FieldInfo> fields;
    std::vector<size_t> open; // complex fields not yet ended, innermost last
    std::vector<size_t> simple;
    walkStoryNodes(text, [&](const pugi::xml_node& node, int offset, bool leaving) {
        const char* local = w.wordLocalName(node);
        if (!local)
            return true;
        if (std::strcmp(local, "fldSimple") == 0) {
            // A simple field is recorded on entry and gets its stop on leaving; a leaving node
            // with an empty stack is ignored.
            if (!leaving) {
                FieldInfo field;
                field.begin = node;
                field.simple = true;
                field.code = QString::fromUtf8(w.attr(node, "instr").value());
                field.start = offset;
                simple.push_back(fields.size());
                fields.push_back(std::move(field));
            } else if (!simple.empty()) {
                fields[simple.back()].stop = offset;
                simple.pop_back();
            }
        } else if (std::strcmp(local, "fldChar") == 0) {
            const char* type = w.attr(node, "fldCharType").value();
            // Start and stop begin equal, so a field that never meets its end keeps an empty span.
            if (!leaving && std::strcmp(type, "begin") == 0) {
                FieldInfo field;
                field.begin = node;
                field.start = offset;
                field.stop = offset;
                open.push_back(fields.size());
                fields.push_back(std::move(field));
            } else if (!leaving && std::strcmp(type, "separate") == 0) {
                // Only the first separator of the innermost open field is kept; a separator with
                // no open field is ignored.
                if (!open.empty() && !fields[open.back()].separate)
                    fields[open.back()].separate = node;
            } else if (leaving && std::strcmp(type, "end") == 0 && !open.empty()) {
                fields[open.back()].end = node;
                fields[open.back()].stop = offset;
                open.pop_back();
            }
        } else if (!leaving && std::strcmp(local, "instrText") == 0) {
            // Instruction text goes only to the innermost open field before its separator, so an
            // inner field's code is not appended to the outer field's code.
            if (!open.empty() && !fields[open.back()].separate)
                fields[open.back()].code += elementText(node);
        }
        return true;
    });
    return fields;
}

bool fieldMeetsRange(const FieldInfo& field, int from, int to)
{
    // A stop before start is treated as equal to start, which makes the field empty.
    const int stop = std::max(field.stop, field.start);
    if (from == to)
        return field.start <= from && (from < stop || field.start == stop);
    // An empty field at 5 meets the range [5, 7) but not [3, 5).
    if (field.start == stop)
        return from <= field.start && field.start < to;
    // Plain overlap: a field [5, 9) meets [8, 12) but not [9, 12).
    return field.start < to && stop > from;
}

// A missing attribute reads as unlocked; any value but "0", "false" or "off" reads as locked.
bool isFieldLocked(const XmlNames& w, const FieldInfo& field)
{
    const pugi::xml_attribute lock = w.attr(field.begin, "fldLock");
    if (!lock)
        return false;
    const char* v = lock.value();
    return std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0 && std::strcmp(v, "off") != 0;
}

// Unlocking removes the attribute rather than writing "0".
bool setFieldLocked(const XmlNames& w, const FieldInfo& field, bool locked)
{
    if (isFieldLocked(w, field) == locked)
        return false;
    const std::string name = w.q("fldLock");
    pugi::xml_node begin = field.begin;
    if (locked) {
        pugi::xml_attribute lock = begin.attribute(name.c_str());
        (lock ? lock : begin.append_attribute(name.c_str())) = "1";
    } else {
        begin.remove_attribute(name.c_str());
    }
    return true;
}

// The name ends at whitespace, a backslash or a quote: " date\@ "d"" gives "DATE"; an empty or
// blank code gives "".
QString fieldName(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.startsWith(QLatin1Char('=')))
        return QStringLiteral("=");
    int end = 0;
    while (end < trimmed.size() && !trimmed[end].isSpace() && trimmed[end] != QLatin1Char('\\') && trimmed[end] != QLatin1Char('"'))
        ++end;
    return trimmed.left(end).toUpper();
}

int fieldType(const QString& code)
{
    static const std::map<QString, int> types = {
        {QStringLiteral("REF"), 3}, {QStringLiteral("XE"), 4}, {QStringLiteral("SET"), 6}, {QStringLiteral("IF"), 7},
        {QStringLiteral("INDEX"), 8}, {QStringLiteral("TC"), 9}, {QStringLiteral("STYLEREF"), 10}, {QStringLiteral("RD"), 11},
        {QStringLiteral("SEQ"), 12}, {QStringLiteral("TOC"), 13}, {QStringLiteral("INFO"), 14}, {QStringLiteral("TITLE"), 15},
        {QStringLiteral("SUBJECT"), 16}, {QStringLiteral("AUTHOR"), 17}, {QStringLiteral("KEYWORDS"), 18},
        {QStringLiteral("COMMENTS"), 19}, {QStringLiteral("LASTSAVEDBY"), 20}, {QStringLiteral("CREATEDATE"), 21},
        {QStringLiteral("SAVEDATE"), 22}, {QStringLiteral("PRINTDATE"), 23}, {QStringLiteral("REVNUM"), 24},
        {QStringLiteral("EDITTIME"), 25}, {QStringLiteral("NUMPAGES"), 26}, {QStringLiteral("NUMWORDS"), 27},
        {QStringLiteral("NUMCHARS"), 28}, {QStringLiteral("FILENAME"), 29}, {QStringLiteral("TEMPLATE"), 30},
        {QStringLiteral("DATE"), 31}, {QStringLiteral("TIME"), 32}, {QStringLiteral("PAGE"), 33}, {QStringLiteral("="), 34},
        {QStringLiteral("QUOTE"), 35}, {QStringLiteral("PAGEREF"), 37}, {QStringLiteral("ASK"), 38}, {QStringLiteral("FILLIN"), 39},
        {QStringLiteral("NEXT"), 41}, {QStringLiteral("NEXTIF"), 42}, {QStringLiteral("SKIPIF"), 43},
        {QStringLiteral("MERGEREC"), 44}, {QStringLiteral("DDE"), 45}, {QStringLiteral("DDEAUTO"), 46},
        {QStringLiteral("GLOSSARY"), 47}, {QStringLiteral("PRINT"), 48}, {QStringLiteral("GOTOBUTTON"), 50},
        {QStringLiteral("MACROBUTTON"), 51}, {QStringLiteral("AUTONUMOUT"), 52}, {QStringLiteral("AUTONUMLGL"), 53},
        {QStringLiteral("AUTONUM"), 54}, {QStringLiteral("IMPORT"), 55}, {QStringLiteral("LINK"), 56},
        {QStringLiteral("SYMBOL"), 57}, {QStringLiteral("EMBED"), 58}, {QStringLiteral("MERGEFIELD"), 59},
        {QStringLiteral("USERNAME"), 60}, {QStringLiteral("USERINITIALS"), 61}, {QStringLiteral("USERADDRESS"), 62},
        {QStringLiteral("BARCODE"), 63}, {QStringLiteral("DOCVARIABLE"), 64}, {QStringLiteral("SECTION"), 65},
        {QStringLiteral("SECTIONPAGES"), 66}, {QStringLiteral("INCLUDEPICTURE"), 67}, {QStringLiteral("INCLUDETEXT"), 68},
        {QStringLiteral("FILESIZE"), 69}, {QStringLiteral("FORMTEXT"), 70}, {QStringLiteral("FORMCHECKBOX"), 71},
        {QStringLiteral("NOTEREF"), 72}, {QStringLiteral("TOA"), 73}, {QStringLiteral("TA"), 74},
        {QStringLiteral("MERGESEQ"), 75}, {QStringLiteral("PRIVATE"), 77}, {QStringLiteral("DATABASE"), 78},
        {QStringLiteral("AUTOTEXT"), 79}, {QStringLiteral("COMPARE"), 80}, {QStringLiteral("ADDIN"), 81},
        {QStringLiteral("FORMDROPDOWN"), 83}, {QStringLiteral("ADVANCE"), 84}, {QStringLiteral("DOCPROPERTY"), 85},
        {QStringLiteral("CONTROL"), 87}, {QStringLiteral("HYPERLINK"), 88}, {QStringLiteral("AUTOTEXTLIST"), 89},
        {QStringLiteral("LISTNUM"), 90}, {QStringLiteral("HTMLCONTROL"), 91}, {QStringLiteral("BIDIOUTLINE"), 92},
        {QStringLiteral("ADDRESSBLOCK"), 93}, {QStringLiteral("GREETINGLINE"), 94}, {QStringLiteral("SHAPE"), 95},
        {QStringLiteral("CITATION"), 96}, {QStringLiteral("BIBLIOGRAPHY"), 97}, {QStringLiteral("MERGEBARCODE"), 98},
        {QStringLiteral("DISPLAYBARCODE"), 99},
    };
    // An empty name is not in the table, so an empty code gives -1.
    const auto found = types.find(fieldName(code));
    return found == types.end() ? -1 : found->second;
}

// A complex field needs both a separator and an end; the search stops at each shown element, so
// text, tabs and breaks of nested fields' results are included but their instruction text is not.
QString fieldResultText(const XmlNames& w, const FieldInfo& field)
{
    std::vector<pugi::xml_node> nodes;
    if (field.simple) {
        for (pugi::xml_node c : field.begin.children())
            nodes.push_back(c);
    } else if (field.separate && field.end) {
        nodes = nodesBetween(field.separate, field.end);
    } else {
        return QString();
    }
    QString text;
    std::vector<pugi::xml_node> pieces;
    for (const pugi::xml_node& node : nodes) {
        auto shown = [&w](const pugi::xml_node& d) { return w.is(d, "t") || w.is(d, "tab") || w.is(d, "br") || w.is(d, "cr"); };
        if (shown(node))
            pieces.push_back(node);
        else
            collectDescendants(node, shown, pieces);
    }
    for (const pugi::xml_node& piece : pieces)
        text += w.is(piece, "t") ? elementText(piece) : w.is(piece, "tab") ? QString(QChar(ViewChar::Tab)) : QString(QChar(ViewChar::LineBreak));
    return text;
}

// The end's run and the separator's run are split before anything is removed, so nodesBetween sees
// only result runs between them.
bool setFieldResult(const XmlNames& w, const FieldInfo& field, const QString& result)
{
    if (field.simple)
        return setSimpleFieldResult(w, field, result);
    if (!field.end)
        return false;
    const pugi::xml_node beginRun = enclosingRun(w, field.begin);
    pugi::xml_node separate = field.separate;
    // The end, and the separator's run, hold nothing of the result.
    splitRunBefore(w, field.end);
    if (separate) {
        if (pugi::xml_node after = nextElement(separate))
            splitRunBefore(w, after);
    } else {
        // Without a separator a new run holding one is put before the end's run, with a copy of
        // the begin run's properties, so the new result has a place between the code and the end.
        const pugi::xml_node endRun = enclosingRun(w, field.end);
        pugi::xml_node run = endRun.parent().insert_child_before(w.q("r").c_str(), endRun);
        if (pugi::xml_node properties = w.child(beginRun, "rPr"))
            run.append_copy(properties);
        separate = run.append_child(w.q("fldChar").c_str());
        separate.append_attribute(w.q("fldCharType").c_str()) = "separate";
    }
    const pugi::xml_node separateRun = enclosingRun(w, separate);
    const pugi::xml_node endRun = enclosingRun(w, field.end);
    if (!separateRun || !endRun)
        return false;
    // The old result runs are taken after the splits and any added separator, so they lie strictly
    // between the two runs.
    const std::vector<pugi::xml_node> old = nodesBetween(separateRun, endRun);
    const pugi::xml_node firstRun = firstContentRun(w, old);
    // Falls back to the begin run's properties when the old result has no run with content.
    pugi::xml_node properties = w.child(firstRun ? firstRun : beginRun, "rPr");
    pugi::xml_document keep;
    if (properties)
        properties = keep.append_copy(properties);
    removeResult(w, old, endRun);
    // The new run goes right after the separator's run; kept markers moved before the end's run
    // therefore come after it.
    insertResultRun(w, separateRun.parent(), separateRun, properties, result);
    return true;
}

pugi::xml_node formFieldData(const XmlNames& w, const FieldInfo& field)
{
    // Simple fields never carry form field data.
    return field.simple ? pugi::xml_node() : w.child(field.begin, "ffData");
}

int formFieldType(const XmlNames& w, const FieldInfo& field)
{
    const pugi::xml_node data = formFieldData(w, field);
    // Checked in the order drop-down, check box, text input; without any of them the code decides.
    if (w.child(data, "ddList"))
        return 83;
    if (w.child(data, "checkBox"))
        return 71;
    if (w.child(data, "textInput"))
        return 70;
    return fieldType(field.code);
}

std::vector<pugi::xml_node> dropDownEntries(const XmlNames& w, const pugi::xml_node& formData)
{
    std::vector<pugi::xml_node> entries;
    // A missing w:ddList gives no entries.
    for (pugi::xml_node c : w.child(formData, "ddList").children())
        if (w.is(c, "listEntry"))
            entries.push_back(c);
    return entries;
}

int selectedDropDownEntry(const XmlNames& w, const pugi::xml_node& formData)
{
    const pugi::xml_node list = w.child(formData, "ddList");
    // A missing or unreadable w:val reads as 0.
    for (const char* local : {"result", "default"})
        if (pugi::xml_node chosen = w.child(list, local))
            return w.attr(chosen, "val").as_int(0);
    return 0;
}

} // namespace scribane::word
