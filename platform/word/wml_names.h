#pragma once
// The element names of one WordprocessingML part. pugixml is not aware of
// namespaces, so a part's own prefixes (declared on its root, Transitional or
// Strict) decide what "w:r" is spelt as; nothing here assumes "w:".

#include <pugixml.hpp>

#include <cstring>
#include <string>

namespace scribane::word {

class WmlNames {
public:
    WmlNames() = default;
    // The prefixes declared on the root element of `document` (or on `node`'s
    // root). Missing declarations fall back to the conventional prefixes.
    static WmlNames fromDocument(const pugi::xml_node& anyNodeOfDocument);
    // A resolver for an explicit WordprocessingML prefix ("w", or "" for the
    // default namespace).
    static WmlNames withPrefix(const std::string& wordPrefix);

    // True when `node` is the WordprocessingML element with this local name.
    bool is(const pugi::xml_node& node, const char* local) const { return hasName(node, FW, local); }
    // The local name of a WordprocessingML element ("t" for "w:t"), or null
    // for an element of another namespace.
    const char* wordLocalName(const pugi::xml_node& node) const
    {
        const char* name = node.name();
        return std::strncmp(name, FW.data(), FW.size()) == 0 ? name + FW.size() : nullptr;
    }
    // The qualified name of a WordprocessingML element or attribute ("w:t").
    std::string q(const char* local) const { return FW + local; }
    const std::string& wordPrefix() const { return FW; }

    bool isMc(const pugi::xml_node& node, const char* local) const { return hasName(node, FMc, local); }
    // True when the element's local name (whatever its prefix) is `local`.
    static bool hasLocalName(const pugi::xml_node& node, const char* local);

    // The WordprocessingML attribute of `node` ("w:val").
    pugi::xml_attribute attr(const pugi::xml_node& node, const char* local) const
    {
        return node.attribute(q(local).c_str());
    }
    pugi::xml_node child(const pugi::xml_node& node, const char* local) const
    {
        return node.child(q(local).c_str());
    }
    // An on/off property (w:b, w:vanish...): present and not "0"/"false"/"off".
    bool isOn(const pugi::xml_node& property) const;

    // The chosen branch of an mc:AlternateContent: the first Choice whose
    // Requires prefixes are all understood, else the Fallback (may be null).
    pugi::xml_node chosenBranch(const pugi::xml_node& alternateContent) const;

private:
    static bool hasName(const pugi::xml_node& node, const std::string& prefix, const char* local);
    static bool understoodPrefix(const pugi::xml_node& at, const std::string& prefix);

    std::string FW = "w:";
    std::string FMc = "mc:";
};

} // namespace scribane::word
