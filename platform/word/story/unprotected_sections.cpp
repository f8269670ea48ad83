#include "platform/word/story/unprotected_sections.h"

#include "platform/word/story/story_text.h"

#include <algorithm>

namespace scribane::word {

namespace {

// The child of w:body that holds `node` (null outside the body).
pugi::xml_node bodyChildOf(pugi::xml_node node, const XmlNames& names)
{
    while (node && !names.is(node.parent(), "body"))
        node = node.parent();
    return node;
}

// The w:sectPr a body-level paragraph ends its section with (null for others).
pugi::xml_node paragraphSection(const pugi::xml_node& child, const XmlNames& names)
{
    return names.is(child, "p") ? names.child(names.child(child, "pPr"), "sectPr") : pugi::xml_node();
}

bool isUnprotected(const pugi::xml_node& section, const XmlNames& names)
{
    const pugi::xml_node formProt = names.child(section, "formProt");
    return formProt && !names.isOn(formProt);
}

} // namespace

bool inUnprotectedSections(const StoryText& mainText, int start, int end)
{
    const std::vector<StoryParagraph>& paragraphs = mainText.paragraphs();
    if (paragraphs.empty())
        return false;
    const XmlNames& names = mainText.names();
    auto childAt = [&](int pos) {
        const int index = std::clamp(mainText.paragraphIndexAt(pos), 0, static_cast<int>(paragraphs.size()) - 1);
        return bodyChildOf(paragraphs[static_cast<size_t>(index)].node, names);
    };
    pugi::xml_node child = childAt(start);
    const pugi::xml_node last = childAt(std::max(start, end - 1));
    if (!child || !last)
        return false;
    // Every section from the first paragraph's to the one the last paragraph ends in.
    bool pastLast = false;
    for (; child; child = child.next_sibling()) {
        if (names.is(child, "sectPr"))
            return isUnprotected(child, names);
        if (const pugi::xml_node section = paragraphSection(child, names)) {
            if (!isUnprotected(section, names))
                return false;
            if (pastLast || child == last)
                return true;
        }
        pastLast = pastLast || child == last;
    }
    return false;
}

} // namespace scribane::word
