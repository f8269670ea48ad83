/*
 * Resolves the prefixes a WordprocessingML part uses for its own namespace and for markup
 * compatibility, and matches element names against them as plain text. fromDocument reads the
 * xmlns declarations on the part's root element into FW and FMc, keeping "w:" and "mc:" when
 * nothing matching is declared. The name tests then compare a prefix and a local name.
 * chosenBranch picks an mc:AlternateContent branch by checking each Requires prefix against a
 * fixed list of namespace URIs.
 */
#include "platform/word/wml_names.h"

#include <cstring>
#include <sstream>

namespace scribane::word {

namespace {

const char* const WordNamespaces[] = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
};
const char* const McNamespace = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Namespaces whose content the text model reads (drawing, text boxes, the
// Word 2010+ extensions): a Choice requiring only these is used.
const char* const UnderstoodNamespaces[] = {
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingInk",
    "http://schemas.microsoft.com/office/word/2010/wordml",
    "http://schemas.microsoft.com/office/word/2012/wordml",
    "http://schemas.microsoft.com/office/drawing/2010/main",
    "http://schemas.microsoft.com/office/drawing/2010/picture",
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "urn:schemas-microsoft-com:vml",
    "urn:schemas-microsoft-com:office:office",
};

std::string prefixFor(const pugi::xml_node& root, const char* const* uris, size_t count)
{
    // Only declarations on the root itself are looked at. A default namespace with a listed URI
    // gives the empty prefix, "xmlns:x" gives "x:", and the first matching attribute wins.
    for (pugi::xml_attribute a : root.attributes()) {
        const char* name = a.name();
        for (size_t i = 0; i < count; ++i) {
            if (std::strcmp(a.value(), uris[i]) != 0)
                continue;
            if (std::strcmp(name, "xmlns") == 0)
                return std::string();
            if (std::strncmp(name, "xmlns:", 6) == 0)
                return std::string(name + 6) + ":";
        }
    }
    // A marker that no real prefix equals, telling the caller nothing was declared.
    return "\x01"; // not declared
}

} // namespace

WmlNames WmlNames::fromDocument(const pugi::xml_node& anyNodeOfDocument)
{
    WmlNames names;
    // The document node's first element child is the part's root; comments or processing
    // instructions before it are skipped.
    pugi::xml_node root = anyNodeOfDocument.root().first_child();
    while (root && root.type() != pugi::node_element)
        root = root.next_sibling();
    std::string w = prefixFor(root, WordNamespaces, 2);
    // If "w" is bound to some other namespace, the default "w:" would match wrongly, so FW takes a
    // prefix that no element name begins with.
    if (w != "\x01")
        names.FW = w;
    else if (root.attribute("xmlns:w"))
        names.FW = "\x01:"; // "w" means something else here: nothing is WordprocessingML
    std::string mc = prefixFor(root, &McNamespace, 1);
    if (mc != "\x01")
        names.FMc = mc;
    return names;
}

WmlNames WmlNames::withPrefix(const std::string& wordPrefix)
{
    WmlNames names;
    // An empty prefix means the default namespace and gives unprefixed names; "w" gives "w:".
    names.FW = wordPrefix.empty() ? std::string() : wordPrefix + ":";
    return names;
}

bool WmlNames::hasName(const pugi::xml_node& node, const std::string& prefix, const char* local)
{
    const char* name = node.name();
    // The prefix must lead the name and the rest must equal the local name exactly: with prefix
    // "w:", "w:rPr" matches "rPr" but "w:rPrChange" does not.
    if (std::strncmp(name, prefix.data(), prefix.size()) != 0)
        return false;
    return std::strcmp(name + prefix.size(), local) == 0;
}

bool WmlNames::hasLocalName(const pugi::xml_node& node, const char* local)
{
    const char* name = node.name();
    // The text after the last colon is the local name; a name without a colon is its own local
    // name.
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

bool WmlNames::isOn(const pugi::xml_node& property) const
{
    if (!property)
        return false;
    pugi::xml_attribute val = attr(property, "val");
    // A property without val is on, and any value other than "0", "false" or "off" counts as on,
    // "1" and "true" included.
    if (!val)
        return true;
    const char* v = val.value();
    return !(std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0 || std::strcmp(v, "off") == 0);
}

bool WmlNames::understoodPrefix(const pugi::xml_node& at, const std::string& prefix)
{
    std::string attrName = "xmlns:" + prefix;
    // The nearest declaration of the prefix, walking up from `at`, decides; a prefix declared
    // nowhere is not understood.
    for (pugi::xml_node n = at; n; n = n.parent()) {
        pugi::xml_attribute a = n.attribute(attrName.c_str());
        if (!a)
            continue;
        for (const char* uri : UnderstoodNamespaces)
            if (std::strcmp(a.value(), uri) == 0)
                return true;
        return false;
    }
    return false;
}

pugi::xml_node WmlNames::chosenBranch(const pugi::xml_node& alternateContent) const
{
    pugi::xml_node fallback;
    for (pugi::xml_node branch : alternateContent.children()) {
        if (isMc(branch, "Choice")) {
            // Requires lists prefixes separated by white space; a Choice with none listed, or with
            // no Requires at all, is taken.
            std::istringstream required(branch.attribute("Requires").value());
            std::string prefix;
            bool all = true;
            while (required >> prefix)
                all = all && understoodPrefix(alternateContent, prefix);
            if (all)
                return branch;
        } else if (isMc(branch, "Fallback")) {
            // Choices are tried in order, and the first one that passes returns at once; failing
            // that, the last Fallback seen is returned, or a null node if there is none.
            fallback = branch;
        }
    }
    return fallback;
}

} // namespace scribane::word
