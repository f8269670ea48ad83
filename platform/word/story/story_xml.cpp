/*
 * Free functions that edit WordprocessingML held in a pugixml tree, reading and writing element
 * text as UTF-8 character data converted to and from QString. The text helpers decide which edge
 * blanks a reader shows from xml:space, and the split helpers build on them: splitTextElementAt
 * cuts a text element within its run, splitRunBefore moves content into a new run, and
 * splitLongText calls both steps in turn. ensurePropertyChild keeps rPr and pPr children in the
 * order of the two tables below. The remaining functions classify run children or remove markers,
 * collecting nodes before removing them so that no walk loses its place.
 */
#include "platform/word/story/story_xml.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace scribane::word {

namespace {

// Position in this table is the order ensurePropertyChild keeps inside w:rPr; the nullptr ends the
// list for orderIndex.
const char* const RunPropertyOrder[] = {
    "ins", "del", "moveFrom", "moveTo", "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike",
    "dstrike", "outline", "shadow", "emboss", "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color",
    "spacing", "w", "kern", "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText",
    "vertAlign", "rtl", "cs", "em", "lang", "eastAsianLayout", "specVanish", "oMath", "rPrChange", nullptr};

const char* const ParagraphPropertyOrder[] = {
    "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr", "suppressLineNumbers",
    "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap", "overflowPunct", "topLinePunct",
    "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid", "spacing", "ind", "contextualSpacing",
    "mirrorIndents", "suppressOverlap", "jc", "textDirection", "textAlignment", "textboxTightWrap", "outlineLvl",
    "divId", "cnfStyle", "rPr", "sectPr", "pPrChange", nullptr};

// Linear search; a name missing from the table gives -1, so a new unknown child goes before the
// first known one, and an unknown existing child never has a new child placed before it.
int orderIndex(const char* const* order, const char* local)
{
    for (int i = 0; order[i]; ++i)
        if (std::strcmp(order[i], local) == 0)
            return i;
    return -1;
}

// Only the four XML white space characters; splitLongText uses QChar::isSpace instead, which
// accepts more.
bool isWhitespace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Empty text never needs preserving, and only the first and last characters are checked.
bool needsPreserve(QStringView text)
{
    return !text.isEmpty() && (isWhitespace(text.front()) || isWhitespace(text.back()));
}

} // namespace

// Only character data and CDATA children count; child elements and comments add nothing.
QString elementText(const pugi::xml_node& element)
{
    QByteArray bytes;
    for (pugi::xml_node c : element.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            bytes += c.value();
    // A leading U+FEFF is text here, not a byte order mark to drop.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

// An xml:space attribute already present is left with its value, even when it is not "preserve".
void setElementText(pugi::xml_node element, const QString& text)
{
    while (pugi::xml_node c = element.first_child())
        element.remove_child(c);
    element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    if (!text.isEmpty() && (isWhitespace(text.front()) || isWhitespace(text.back())) && !element.attribute("xml:space"))
        element.append_attribute("xml:space") = "preserve";
}

// Unlike setElementText, this looks at ancestors through preservesSpace and overwrites an existing
// xml:space value instead of adding a second attribute.
void setShownElementText(pugi::xml_node element, const QString& text)
{
    while (pugi::xml_node c = element.first_child())
        element.remove_child(c);
    element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    if (needsPreserve(text) && !preservesSpace(element)) {
        pugi::xml_attribute space = element.attribute("xml:space");
        (space ? space : element.append_attribute("xml:space")) = "preserve";
    }
}

// The nearest element carrying xml:space decides: a w:t with xml:space="default" under a paragraph
// with "preserve" gives false.
bool preservesSpace(const pugi::xml_node& element)
{
    for (pugi::xml_node n = element; n; n = n.parent())
        if (pugi::xml_attribute space = n.attribute("xml:space"))
            return std::strcmp(space.value(), "preserve") == 0;
    return false;
}

// Only a w:t is trimmed; other text elements always span the whole text. Example: "  ab " in a w:t
// without preservation gives first 2 and length 2.
int shownTextSpan(const pugi::xml_node& element, QStringView text, int& length)
{
    int first = 0;
    int last = static_cast<int>(text.size());
    if (needsPreserve(text) && std::strcmp(localName(element.name()), "t") == 0 && !preservesSpace(element)) {
        while (first < last && isWhitespace(text[first]))
            ++first;
        while (last > first && isWhitespace(text[last - 1]))
            --last;
    }
    length = last - first;
    return first;
}

// A bare "Pr" is not a property element: at least one character must come before the suffix.
bool isPropertyElement(const pugi::xml_node& node)
{
    if (node.type() != pugi::node_element)
        return false;
    const char* name = localName(node.name());
    size_t length = std::strlen(name);
    return length > 2 && std::strcmp(name + length - 2, "Pr") == 0;
}

// The climb stops at the first w:p, so a run that holds the node's paragraph (a text box inside a
// run) is never returned.
pugi::xml_node enclosingRun(const XmlNames& w, pugi::xml_node node)
{
    for (; node; node = node.parent()) {
        if (w.is(node, "r"))
            return node;
        if (w.is(node, "p"))
            return {};
    }
    return {};
}

pugi::xml_node enclosingParagraph(const XmlNames& w, pugi::xml_node node)
{
    for (; node; node = node.parent())
        if (w.is(node, "p"))
            return node;
    return {};
}

// Offsets count from the untrimmed text and are shifted by the trimmed lead; an offset not past
// the previous cut or not before the end is skipped. Example: "abcdef" with offsets {2, 4} gives
// cuts 0, 2, 4, 6 and three parts "ab", "cd", "ef".
std::vector<pugi::xml_node> splitTextElementAt(pugi::xml_node element, const std::vector<int>& offsets)
{
    QString text = elementText(element);
    bool hadPreserve = static_cast<bool>(element.attribute("xml:space"));
    // Hidden edge blanks go, so that none of them ends up inside a part.
    int shown = 0;
    int first = shownTextSpan(element, text, shown);
    text = text.mid(first, shown);
    std::vector<pugi::xml_node> parts{element};
    std::vector<int> cuts{0};
    for (int offset : offsets)
        if (offset - first > cuts.back() && offset - first < text.size())
            cuts.push_back(offset - first);
    cuts.push_back(static_cast<int>(text.size()));
    // Each part after the first starts as a full copy of the previous one, so attributes carry
    // over before the text is replaced.
    for (size_t k = 2; k < cuts.size(); ++k)
        parts.push_back(element.parent().insert_copy_after(parts.back(), parts.back()));
    for (size_t k = 0; k < parts.size(); ++k) {
        QString piece = text.mid(cuts[k], cuts[k + 1] - cuts[k]);
        setElementText(parts[k], piece);
        // When the source had no xml:space, a part keeps the attribute only if its own text starts
        // or ends with white space.
        if (!hadPreserve && !needsPreserve(piece))
            parts[k].remove_attribute("xml:space");
    }
    return parts;
}

// An offset at or before the first shown character splits off nothing; one at or past the shown
// end gives the next sibling, which may be null. Example: "abc" with offset 1 returns the new
// element holding "bc".
pugi::xml_node splitTextElement(pugi::xml_node element, int offset)
{
    QString text = elementText(element);
    int shown = 0;
    int first = shownTextSpan(element, text, shown);
    if (offset <= first)
        return element;
    if (offset >= first + shown)
        return element.next_sibling();
    return splitTextElementAt(element, {offset})[1];
}

// The climb ends at the run's direct child, or returns when a w:p comes first, as for content
// inside a text box.
void splitRunBefore(const XmlNames& w, pugi::xml_node child)
{
    // Content inside alternate content splits before the whole alternate.
    while (child.parent() && !w.is(child.parent(), "r")) {
        if (w.is(child.parent(), "p"))
            return;
        child = child.parent();
    }
    pugi::xml_node run = child.parent();
    if (!w.is(run, "r"))
        return;
    // Only elements other than w:rPr count as earlier content, so text nodes alone never cause a
    // split.
    bool contentBefore = false;
    for (pugi::xml_node c = child.previous_sibling(); c && !contentBefore; c = c.previous_sibling())
        if (c.type() == pugi::node_element && !w.is(c, "rPr"))
            contentBefore = true;
    if (!contentBefore)
        return;
    // The new run copies the run's attributes and a copy of its w:rPr, leaving the original run's
    // properties in place.
    pugi::xml_node second = run.parent().insert_child_after(run.name(), run);
    for (pugi::xml_attribute a : run.attributes())
        second.append_attribute(a.name()) = a.value();
    if (pugi::xml_node rPr = w.child(run, "rPr"))
        second.append_copy(rPr);
    // Siblings are gathered first because append_move rewires sibling links and would end a walk
    // early.
    std::vector<pugi::xml_node> moving;
    for (pugi::xml_node c = child; c; c = c.next_sibling())
        moving.push_back(c);
    for (const pugi::xml_node& c : moving)
        second.append_move(c);
}

pugi::xml_node ensurePropertyChild(const XmlNames& w, pugi::xml_node properties, const char* local)
{
    if (pugi::xml_node existing = w.child(properties, local))
        return existing;
    // Any properties element other than w:pPr is ordered by the run table.
    const char* const* order = w.is(properties, "pPr") ? ParagraphPropertyOrder : RunPropertyOrder;
    int wanted = orderIndex(order, local);
    for (pugi::xml_node c : properties.children()) {
        if (c.type() != pugi::node_element)
            continue;
        int index = orderIndex(order, localName(c.name()));
        if (index > wanted)
            return properties.insert_child_before(w.q(local).c_str(), c);
    }
    return properties.append_child(w.q(local).c_str());
}

pugi::xml_node ensureRunProperties(const XmlNames& w, pugi::xml_node run)
{
    if (pugi::xml_node rPr = w.child(run, "rPr"))
        return rPr;
    // Prepending keeps w:rPr as the run's first child.
    return run.prepend_child(w.q("rPr").c_str());
}

pugi::xml_node ensureParagraphProperties(const XmlNames& w, pugi::xml_node paragraph)
{
    if (pugi::xml_node pPr = w.child(paragraph, "pPr"))
        return pPr;
    return paragraph.prepend_child(w.q("pPr").c_str());
}

// In the paragraph table rPr sits before sectPr and pPrChange, so the mark's properties land
// before those when present.
pugi::xml_node ensureMarkRunProperties(const XmlNames& w, pugi::xml_node paragraph)
{
    return ensurePropertyChild(w, ensureParagraphProperties(w, paragraph), "rPr");
}

// Each level between the point and the paragraph splits the same way: a twin container placed
// before takes the children before the point; property elements are copied so both halves keep
// them, everything else moves, and a twin with no content is removed.
pugi::xml_node splitParagraphAt(const XmlNames& w, pugi::xml_node point)
{
    pugi::xml_node current = point;
    while (current.parent() && !w.is(current.parent(), "p")) {
        pugi::xml_node container = current.parent();
        pugi::xml_node first = container.parent().insert_child_before(container.name(), container);
        for (pugi::xml_attribute a : container.attributes())
            first.append_attribute(a.name()) = a.value();
        std::vector<pugi::xml_node> before;
        for (pugi::xml_node c = container.first_child(); c && c != current; c = c.next_sibling())
            before.push_back(c);
        for (const pugi::xml_node& c : before) {
            const char* name = localName(c.name());
            size_t length = std::strlen(name);
            if (c.type() == pugi::node_element && length > 2 && std::strcmp(name + length - 2, "Pr") == 0)
                first.append_copy(c);
            else
                first.append_move(c);
        }
        if (!hasContent(first))
            first.parent().remove_child(first);
        current = container;
    }
    pugi::xml_node paragraph = current.parent();
    // The new paragraph is inserted before, so the paragraph holding the point keeps its identity
    // and its w:sectPr.
    pugi::xml_node created = paragraph.parent().insert_child_before(paragraph.name(), paragraph);
    if (pugi::xml_node pPr = w.child(paragraph, "pPr")) {
        pugi::xml_node copy = created.append_copy(pPr);
        // Every w:sectPr is removed from the copy, so only the later paragraph still ends a
        // section.
        while (pugi::xml_node sectPr = w.child(copy, "sectPr"))
            copy.remove_child(sectPr);
    }
    std::vector<pugi::xml_node> before;
    for (pugi::xml_node c = paragraph.first_child(); c && c != current; c = c.next_sibling())
        if (!w.is(c, "pPr"))
            before.push_back(c);
    for (const pugi::xml_node& c : before)
        created.append_move(c);
    return created;
}

// Depth-first over element descendants, matching by local name in any namespace.
bool hasDescendantWithLocalName(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node c : node.children()) {
        if (c.type() != pugi::node_element)
            continue;
        if (XmlNames::hasLocalName(c, local) || hasDescendantWithLocalName(c, local))
            return true;
    }
    return false;
}

// Only direct element children are checked, by a substring search in their style attribute.
bool isFloatingVml(const pugi::xml_node& pict)
{
    for (pugi::xml_node n : pict.children()) {
        if (n.type() != pugi::node_element)
            continue;
        if (std::strstr(n.attribute("style").value(), "position:absolute"))
            return true;
    }
    return false;
}

bool isInlineDrawing(const pugi::xml_node& drawing)
{
    for (pugi::xml_node n : drawing.children())
        if (n.type() == pugi::node_element && XmlNames::hasLocalName(n, "inline"))
            return true;
    return false;
}

// Alternate content is judged by recursing into the children of its chosen branch only.
bool isFloatingObject(const XmlNames& w, const pugi::xml_node& runChild)
{
    if (w.is(runChild, "drawing"))
        return !isInlineDrawing(runChild);
    if (w.is(runChild, "pict"))
        return isFloatingVml(runChild);
    if (w.is(runChild, Ns::Mc, "AlternateContent")) {
        // The branch that is read decides; what a box holds does not.
        for (pugi::xml_node n : w.chosenBranch(runChild).children())
            if (n.type() == pugi::node_element && isFloatingObject(w, n))
                return true;
    }
    return false;
}

bool isRemovableWhenEmpty(const XmlNames& w, const pugi::xml_node& node)
{
    for (const char* local : {"hyperlink", "smartTag", "customXml", "ins", "moveTo", "dir", "bdo"})
        if (w.is(node, local))
            return true;
    return false;
}

// Text nodes do not count; an element holding only property elements or only character data
// reports no content.
bool hasContent(const pugi::xml_node& node)
{
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && !isPropertyElement(c))
            return true;
    return false;
}

// Depth-first with an explicit stack; runs are not entered, so proofErr elements inside a run
// stay.
void removeProofingMarks(const XmlNames& w, pugi::xml_node paragraph)
{
    std::vector<pugi::xml_node> marks;
    std::vector<pugi::xml_node> pending{paragraph};
    while (!pending.empty()) {
        pugi::xml_node n = pending.back();
        pending.pop_back();
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (w.is(c, "proofErr"))
                marks.push_back(c);
            else if (!w.is(c, "r"))
                pending.push_back(c);
        }
    }
    for (const pugi::xml_node& m : marks)
        m.parent().remove_child(m);
}

// Ids are compared as text decoded from UTF-8; range markers inside runs are not reached because
// runs are not entered.
void removeCommentRanges(const XmlNames& w, pugi::xml_node root, const std::vector<QString>& ids)
{
    std::vector<pugi::xml_node> found;
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
        pugi::xml_node n = pending.back();
        pending.pop_back();
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (w.is(c, "commentRangeStart") || w.is(c, "commentRangeEnd")) {
                QString id = QString::fromUtf8(w.attr(c, "id").value());
                if (std::find(ids.begin(), ids.end(), id) != ids.end())
                    found.push_back(c);
            } else if (!w.is(c, "r")) {
                pending.push_back(c);
            }
        }
    }
    for (const pugi::xml_node& m : found)
        m.parent().remove_child(m);
}

// Example: chunk 4 and "abcdefghij" give cuts at 4 and 8 and parts "abcd", "efgh", "ij"; a cut
// that would touch a blank moves forward to the next good position.
void splitLongText(const XmlNames& w, pugi::xml_node element, int chunk)
{
    const QString text = elementText(element);
    // A cut between two non-blank characters, not inside a surrogate pair or
    // before a combining mark: no part gains a blank at its edge.
    auto cutsWell = [&text](int k) {
        const QChar before = text[k - 1];
        const QChar after = text[k];
        return !before.isSpace() && !after.isSpace() && !after.isLowSurrogate() && !after.isMark();
    };
    std::vector<int> cuts{0};
    for (int k = chunk; k < text.size(); k += chunk) {
        while (k < text.size() && !cutsWell(k))
            ++k;
        if (k < text.size())
            cuts.push_back(k);
    }
    // No position qualified, so the element is left untouched.
    if (cuts.size() < 2)
        return;
    cuts.push_back(static_cast<int>(text.size()));
    std::vector<pugi::xml_node> parts{element};
    for (size_t k = 2; k < cuts.size(); ++k) {
        // New parts copy only the attributes; every part, the first included, receives its text
        // below.
        pugi::xml_node part = element.parent().insert_child_after(element.name(), parts.back());
        for (pugi::xml_attribute a : element.attributes())
            part.append_attribute(a.name()) = a.value();
        parts.push_back(part);
    }
    while (pugi::xml_node c = element.first_child())
        element.remove_child(c);
    for (size_t k = 0; k < parts.size(); ++k)
        parts[k].append_child(pugi::node_pcdata).set_value(text.mid(cuts[k], cuts[k + 1] - cuts[k]).toUtf8().constData());
    // Runs are split from the last part backwards: each split moves one part, since the later
    // parts have already left, into a new run placed right after the original, keeping the order
    // and giving every part its own run.
    for (size_t k = parts.size() - 1; k > 0; --k)
        splitRunBefore(w, parts[k]);
}

} // namespace scribane::word
