#pragma once
// Namespace-aware element and attribute names over pugixml, which is not
// namespace-aware itself. Each part maps the namespaces it declares (in the
// Transitional or the Strict spelling) to its own prefixes, so code asks for
// "the w: element p" and gets "w:p", "ns0:p" or "p" as that part spells it.

#include <QString>

#include <pugixml.hpp>

#include <array>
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

class XmlNames {
public:
    // Reads every xmlns declaration of the part (root first, then the
    // document order); the first declaration of a namespace wins.
    void read(const pugi::xml_node& root);

    // Whether the part declares `ns`; with Strict URIs `isStrict` is true.
    bool has(Ns ns) const { return FKnown[static_cast<int>(ns)]; }
    bool isStrict() const { return FStrict; }
    // The qualified name "<prefix>:<local>" ("<local>" for a default namespace).
    // For an undeclared namespace the conventional prefix is used.
    std::string name(Ns ns, const char* local) const;
    // Whether `node` is the element `local` of `ns`.
    bool is(const pugi::xml_node& node, Ns ns, const char* local) const;
    // The prefix ("" for a default namespace).
    const std::string& prefix(Ns ns) const { return FPrefix[static_cast<int>(ns)]; }
    // The namespace a prefix belongs to, or Ns::Count.
    Ns namespaceOfPrefix(const std::string& prefix) const;

private:
    std::array<std::string, static_cast<int>(Ns::Count)> FPrefix;
    std::array<bool, static_cast<int>(Ns::Count)> FKnown{};
    bool FStrict = false;
};

} // namespace scribane::word
