/*
 * Maps each namespace in Ns to the prefix a parsed part binds it to, so element names can be built
 * and matched although pugixml knows no namespaces. read fills the prefix and known-flag tables
 * from the part's xmlns attributes, matching each URI against a fixed table of Transitional and
 * Strict URIs. name, is and namespaceOfPrefix only consult those tables, so read must run before
 * them and again after a declaration is added.
 */
#include "platform/word/xml_names.h"

#include <cstring>

namespace scribane::word {

namespace {

// One row per Ns value, in enum order; an empty strict URI means the namespace has no Strict
// spelling.
struct NamespaceInfo {
    const char* prefix;
    const char* transitional;
    const char* strict;
};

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
// The table is indexed by casting Ns, so every new enum value before Count needs its row here.
static_assert(std::size(kNamespaces) == static_cast<size_t>(Ns::Count));

} // namespace

std::array<const char*, 2> namespaceUris(Ns ns)
{
    const NamespaceInfo& info = kNamespaces[static_cast<int>(ns)];
    return {info.transitional, info.strict};
}

void XmlNames::read(const pugi::xml_node& root)
{
    // Start from the conventional prefixes so an undeclared namespace still yields the usual name.
    for (int i = 0; i < static_cast<int>(Ns::Count); ++i) {
        FPrefix[i] = kNamespaces[i].prefix;
        FKnown[i] = false;
    }
    FStrict = false;
    auto visit = [this](const pugi::xml_node& node) {
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            const char* name = attribute.name();
            std::string prefix;
            if (std::strcmp(name, "xmlns") == 0)
                prefix.clear();
            else if (std::strncmp(name, "xmlns:", 6) == 0)
                prefix = name + 6;
            else
                continue;
            const char* uri = attribute.value();
            for (int i = 0; i < static_cast<int>(Ns::Count); ++i) {
                // A namespace already found keeps its first prefix; later declarations, even in
                // the other spelling, are ignored.
                if (FKnown[i])
                    continue;
                // The non-empty test keeps an xmlns="" undeclaration from matching a namespace
                // whose Strict URI is empty.
                const bool strict = *kNamespaces[i].strict && std::strcmp(uri, kNamespaces[i].strict) == 0;
                if (strict || std::strcmp(uri, kNamespaces[i].transitional) == 0) {
                    FKnown[i] = true;
                    FPrefix[i] = prefix;
                    // Only the main WordprocessingML namespace decides whether the part is Strict.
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
}

std::string XmlNames::name(Ns ns, const char* local) const
{
    const std::string& p = FPrefix[static_cast<int>(ns)];
    if (p.empty())
        return local;
    return p + ':' + local;
}

bool XmlNames::is(const pugi::xml_node& node, Ns ns, const char* local) const
{
    const char* name = node.name();
    const std::string& p = FPrefix[static_cast<int>(ns)];
    if (p.empty())
        return std::strcmp(name, local) == 0;
    // Checks prefix, colon and local name in turn: with prefix "w", "w:p" matches p, while
    // "wp:inline" fails at the colon test because its second character is 'p'.
    return std::strncmp(name, p.data(), p.size()) == 0 && name[p.size()] == ':' && std::strcmp(name + p.size() + 1, local) == 0;
}

Ns XmlNames::namespaceOfPrefix(const std::string& prefix) const
{
    for (int i = 0; i < static_cast<int>(Ns::Count); ++i)
        if (FKnown[i] && FPrefix[i] == prefix)
            return static_cast<Ns>(i);
    return Ns::Count;
}

} // namespace scribane::word
