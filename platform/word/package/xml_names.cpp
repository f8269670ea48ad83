/*
 * Maps each namespace of `Ns` to the prefix a given part uses for it, so names can be built and
 * compared without assuming conventional prefixes. The table of prefixes and URIs is indexed by
 * `Ns`. `read` scans the xmlns declarations of the root and its element children and records the
 * first prefix seen for each namespace. It then builds the "prefix:" qualifiers that the header's
 * inline comparisons test element names against. `chosenBranch` resolves mc:AlternateContent by
 * checking each Choice's Requires prefixes against a fixed list of understood URIs.
 */
#include "platform/word/package/xml_names.h"

#include <sstream>

namespace scribane::word {

namespace {

struct NamespaceInfo {
    const char* prefix;
    const char* transitional;
    const char* strict;
};

// Entries must stay in the order of the `Ns` enumerators, because code indexes this table by `Ns`;
// the static_assert checks only the count. An empty Strict URI means the namespace has no Strict
// spelling.
constexpr NamespaceInfo kNamespaces[] = {
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
     "http://purl.oclc.org/ooxml/officeDocument/relationships"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006", ""},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
     "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape", ""},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main"},
    {"v", "urn:schemas-microsoft-com:vml", ""},
    {"o", "urn:schemas-microsoft-com:office:office", ""},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml", ""},
};
static_assert(std::size(kNamespaces) == static_cast<size_t>(Ns::Count));

// A prefix no element name carries: the names of a namespace whose
// conventional prefix the part binds to something else.
const char* const kUnmatchablePrefix = "\x01";

// Namespaces whose content the text model reads (drawing, text boxes, the
// Word 2010+ extensions): a Choice requiring only these is used.
const char* const kUnderstoodNamespaces[] = {
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingInk",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing",
    "http://schemas.microsoft.com/office/word/2010/wordml",
    "http://schemas.microsoft.com/office/word/2012/wordml",
    "http://schemas.microsoft.com/office/word/2006/wordml",
    "http://schemas.microsoft.com/office/drawing/2010/main",
    "http://schemas.microsoft.com/office/drawing/2010/picture",
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "urn:schemas-microsoft-com:vml",
    "urn:schemas-microsoft-com:office:office",
    "urn:schemas-microsoft-com:office:word",
};

// Whether `prefix`, as declared at `at` or above, names an understood namespace.
bool understoodPrefix(const pugi::xml_node& at, const std::string& prefix)
{
    // The nearest declaration of the prefix, from `at` upward, decides: if it binds an unlisted
    // URI the answer is false, with no look further up.
    const std::string attributeName = "xmlns:" + prefix;
    for (pugi::xml_node n = at; n; n = n.parent()) {
        const pugi::xml_attribute declaration = n.attribute(attributeName.c_str());
        if (!declaration)
            continue;
        for (const char* uri : kUnderstoodNamespaces)
            if (std::strcmp(declaration.value(), uri) == 0)
                return true;
        return false;
    }
    return false;
}

} // namespace

std::array<const char*, 2> namespaceUris(Ns ns)
{
    const NamespaceInfo& info = kNamespaces[static_cast<int>(ns)];
    return {info.transitional, info.strict};
}

XmlNames::XmlNames()
{
    for (int i = 0; i < static_cast<int>(Ns::Count); ++i) {
        FPrefix[i] = kNamespaces[i].prefix;
        FQualifier[i] = FPrefix[i] + ':';
    }
}

XmlNames XmlNames::fromDocument(const pugi::xml_node& anyNodeOfDocument)
{
    // Skips any non-element nodes before the document element; a document without one gives a null
    // root, and `read` then finds no declarations.
    pugi::xml_node root = anyNodeOfDocument.root().first_child();
    while (root && root.type() != pugi::node_element)
        root = root.next_sibling();
    XmlNames names;
    names.read(root);
    return names;
}

void XmlNames::read(const pugi::xml_node& root)
{
    *this = XmlNames();
    // Marks conventional prefixes the part binds, so a namespace left undeclared cannot borrow a
    // prefix that means something else here.
    std::array<bool, static_cast<int>(Ns::Count)> prefixTaken{};
    auto visit = [this, &prefixTaken](const pugi::xml_node& node) {
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            const char* name = attribute.name();
            std::string prefix;
            // `xmlns` gives the empty prefix, so that namespace's qualifier is "" and its names
            // match unprefixed.
            if (std::strcmp(name, "xmlns") == 0)
                prefix.clear();
            else if (std::strncmp(name, "xmlns:", 6) == 0)
                prefix = name + 6;
            else
                continue;
            const char* uri = attribute.value();
            for (int i = 0; i < static_cast<int>(Ns::Count); ++i) {
                if (prefix == kNamespaces[i].prefix)
                    prefixTaken[i] = true;
                // Once a namespace is found, later declarations of it, even with another prefix,
                // are ignored.
                if (FKnown[i])
                    continue;
                // Checked for being non-empty first, since strcmp against "" would match an
                // `xmlns=""` undeclaration.
                const bool strict = *kNamespaces[i].strict && std::strcmp(uri, kNamespaces[i].strict) == 0;
                if (strict || std::strcmp(uri, kNamespaces[i].transitional) == 0) {
                    FKnown[i] = true;
                    FPrefix[i] = prefix;
                    // Only the WordprocessingML namespace decides `isStrict`; Strict spellings of
                    // the others do not.
                    if (strict && i == static_cast<int>(Ns::W))
                        FStrict = true;
                }
            }
        }
    };
    visit(root);
    // Declarations below the root are rare; look only at the first levels.
    for (const pugi::xml_node& child : root.children())
        if (child.type() == pugi::node_element)
            visit(child);
    for (int i = 0; i < static_cast<int>(Ns::Count); ++i) {
        // A part that binds "w" to another URI and never declares W gets W's prefix "\x01", so its
        // qualifier "\x01:" matches no element name.
        if (!FKnown[i] && prefixTaken[i])
            FPrefix[i] = kUnmatchablePrefix;
        FQualifier[i] = FPrefix[i].empty() ? std::string() : FPrefix[i] + ':';
    }
}

Ns XmlNames::namespaceOfPrefix(const std::string& prefix) const
{
    // Only declared namespaces count, so a conventional prefix the part never declared gives
    // Ns::Count.
    for (int i = 0; i < static_cast<int>(Ns::Count); ++i)
        if (FKnown[i] && FPrefix[i] == prefix)
            return static_cast<Ns>(i);
    return Ns::Count;
}

bool XmlNames::isOn(const pugi::xml_node& property) const
{
    if (!property)
        return false;
    const pugi::xml_attribute val = attr(property, "val");
    // A property without w:val is on, as with a bare <w:b/>.
    if (!val)
        return true;
    const char* v = val.value();
    // Only these exact lowercase spellings switch off; "1", "true" or "False" all read as on.
    return std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0 && std::strcmp(v, "off") != 0;
}

pugi::xml_node XmlNames::chosenBranch(const pugi::xml_node& alternateContent) const
{
    pugi::xml_node fallback;
    for (const pugi::xml_node& branch : alternateContent.children()) {
        if (is(branch, Ns::Mc, "Choice")) {
            // Requires holds prefixes separated by spaces; an empty or missing Requires leaves
            // `all` true, so that Choice is taken. Prefixes are resolved from the AlternateContent
            // element upward, so declarations made on the Choice itself are not seen.
            std::istringstream required(branch.attribute("Requires").value());
            std::string prefix;
            bool all = true;
            while (all && required >> prefix)
                all = understoodPrefix(alternateContent, prefix);
            if (all)
                return branch;
        } else if (is(branch, Ns::Mc, "Fallback")) {
            // A Choice after a Fallback is still tried; with several Fallbacks the last one is
            // returned.
            fallback = branch;
        }
    }
    return fallback;
}

} // namespace scribane::word
