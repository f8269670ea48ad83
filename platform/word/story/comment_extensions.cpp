#include "platform/word/story/comment_extensions.h"

#include "platform/rtl/exception.h"
#include "platform/word/package/package.h"
#include "platform/word/package/xml_names.h"

#include <cstring>
#include <set>
#include <string>

namespace scribane::word {

namespace {

// The attribute of `node` with the local name `local`, whatever its prefix.
pugi::xml_attribute attributeByLocalName(const pugi::xml_node& node, const char* local)
{
    for (const pugi::xml_attribute& attribute : node.attributes())
        if (std::strcmp(localName(attribute.name()), local) == 0)
            return attribute;
    return {};
}

// The part related to the main document by `typeName`, or null when it is
// missing or damaged.
XmlPart* relatedPart(Package& package, const char* typeName)
{
    const QString name = package.relatedPartOfType(package.mainPartName(), QString::fromLatin1(typeName));
    if (name.isEmpty())
        return nullptr;
    try {
        return package.part(name);
    } catch (const Exception&) {
        return nullptr;
    }
}

// Removes the children of `part`'s root whose attribute `key` (by local name)
// is one of `values`, and adds their attribute `collect` to `collected`.
void removeEntries(XmlPart* part, const char* key, const std::set<std::string>& values, const char* collect = nullptr,
                   std::set<std::string>* collected = nullptr)
{
    if (!part || values.empty())
        return;
    std::vector<pugi::xml_node> doomed;
    for (const pugi::xml_node& entry : part->root().children())
        if (entry.type() == pugi::node_element && values.count(attributeByLocalName(entry, key).value()))
            doomed.push_back(entry);
    for (pugi::xml_node entry : doomed) {
        if (collected)
            if (const pugi::xml_attribute value = attributeByLocalName(entry, collect))
                collected->insert(value.value());
        part->root().remove_child(entry);
    }
    if (!doomed.empty())
        part->markChanged();
}

} // namespace

void removeCommentExtensions(Package& package, const std::vector<pugi::xml_node>& comments)
{
    std::set<std::string> paraIds;
    for (const pugi::xml_node& comment : comments)
        for (const pugi::xpath_node& found : comment.select_nodes(".//*"))
            if (const pugi::xml_attribute paraId = attributeByLocalName(found.node(), "paraId"))
                paraIds.insert(paraId.value());
    paraIds.erase(std::string());
    removeEntries(relatedPart(package, "commentsExtended"), "paraId", paraIds);
    std::set<std::string> durableIds;
    removeEntries(relatedPart(package, "commentsIds"), "paraId", paraIds, "durableId", &durableIds);
    removeEntries(relatedPart(package, "commentsExtensible"), "durableId", durableIds);
}

} // namespace scribane::word
