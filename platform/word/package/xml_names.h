#pragma once
// Namespace-aware element and attribute names over pugixml, which is not
// namespace-aware itself. Each part maps the namespaces it declares (in the
// Transitional or the Strict spelling) to its own prefixes, so code asks for
// "the w: element p" and gets "w:p", "ns0:p" or "p" as that part spells it;
// nothing assumes a literal "w:".

#include <QString>

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <string>

namespace scribane::word {

enum class Ns {
    W,     // WordprocessingML main
    R,     // relationships
    Mc,    // markup compatibility
    Wp,    // drawing positioning
    Wps,   // Word shapes
    A,     // DrawingML main
    V,     // VML
    O,     // Office VML extensions
    W14,   // Word 2010
    Count,
};

// The namespace URIs of `ns`: the Transitional one first, then the Strict
// one where there is one (empty otherwise).
std::array<const char*, 2> namespaceUris(Ns ns);

// The local name of an element or attribute name ("w:t" -> "t", "t" -> "t").
inline const char* localName(const char* qualifiedName)
{
    const char* colon = std::strchr(qualifiedName, ':');
    return colon ? colon + 1 : qualifiedName;
}

class XmlNames {
public:
    // The conventional prefixes ("w", "mc"...), as for a part without
    // declarations.
    XmlNames();
    // The names of the part holding `anyNodeOfDocument`.
    static XmlNames fromDocument(const pugi::xml_node& anyNodeOfDocument);

    // Reads every xmlns declaration of the part (root first, then the
    // document order); the first declaration of a namespace wins. A namespace
    // the part does not declare keeps its conventional prefix, unless the part
    // binds that prefix to another namespace: then none of its names match.
    void read(const pugi::xml_node& root);

    // Whether the part declares `ns`; with Strict URIs `isStrict` is true.
    bool has(Ns ns) const { return FKnown[index(ns)]; }
    bool isStrict() const { return FStrict; }
    // The qualified name "<prefix>:<local>" ("<local>" for a default namespace).
    std::string name(Ns ns, const char* local) const { return FQualifier[index(ns)] + local; }
    // Whether `node` is the element `local` of `ns`.
    bool is(const pugi::xml_node& node, Ns ns, const char* local) const
    {
        const char* rest = afterQualifier(node.name(), FQualifier[index(ns)]);
        return rest && std::strcmp(rest, local) == 0;
    }
    // The prefix ("" for a default namespace).
    const std::string& prefix(Ns ns) const { return FPrefix[index(ns)]; }
    // The namespace a prefix belongs to, or Ns::Count.
    Ns namespaceOfPrefix(const std::string& prefix) const;

    // Shorthands for WordprocessingML, the namespace of nearly every name.
    bool is(const pugi::xml_node& node, const char* local) const { return is(node, Ns::W, local); }
    // The qualified WordprocessingML name ("w:t").
    std::string q(const char* local) const { return name(Ns::W, local); }
    // The local name of a WordprocessingML element ("t" for "w:t"), or null
    // for an element of another namespace.
    const char* wordLocalName(const pugi::xml_node& node) const { return wordLocalName(node.name()); }
    // The same for an element's name already read.
    const char* wordLocalName(const char* qualifiedName) const { return afterQualifier(qualifiedName, FQualifier[index(Ns::W)]); }
    // The WordprocessingML attribute ("w:val") or child of `node`.
    pugi::xml_attribute attr(const pugi::xml_node& node, const char* local) const
    {
        return node.attribute(q(local).c_str());
    }
    pugi::xml_node child(const pugi::xml_node& node, const char* local) const { return node.child(q(local).c_str()); }
    // An on/off property (w:b, w:vanish...): present and its w:val not
    // "0"/"false"/"off".
    bool isOn(const pugi::xml_node& property) const;

    // True when the element's local name (whatever its prefix) is `local`.
    static bool hasLocalName(const pugi::xml_node& node, const char* local)
    {
        return std::strcmp(localName(node.name()), local) == 0;
    }

    // The branch of an mc:AlternateContent that is read: the first Choice
    // whose Requires prefixes all belong to namespaces this Word understands,
    // else the Fallback (may be null).
    pugi::xml_node chosenBranch(const pugi::xml_node& alternateContent) const;

private:
    static constexpr int index(Ns ns) { return static_cast<int>(ns); }
    // The rest of `name` after `qualifier` ("t" for "w:t" and "w:"), or null
    // when `name` does not start with it. Element names are looked at for
    // nearly every node a walk passes, so this compares inline.
    static const char* afterQualifier(const char* name, const std::string& qualifier)
    {
        for (const char q : qualifier)
            if (*name++ != q)
                return nullptr; // also at the end of a shorter name: q is never NUL
        return name;
    }

    std::array<std::string, static_cast<int>(Ns::Count)> FPrefix;
    // The prefix with its colon ("w:"), or "" for a default namespace.
    std::array<std::string, static_cast<int>(Ns::Count)> FQualifier;
    std::array<bool, static_cast<int>(Ns::Count)> FKnown{};
    bool FStrict = false;
};

} // namespace scribane::word
