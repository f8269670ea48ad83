/*
 * Manages the hyperlink relationships of one XML part: looks up targets, counts references to an
 * id within the part, retargets, adds and removes relationships. Reads go through the package's
 * relationship lookup for the part, while every write goes through edit, which makes sure the
 * part's relationships part exists and changes its root through editPart. The reference count
 * decides both sharing and removal: removeUnused deletes an id only when no attribute in the part,
 * fallback content included, still names it, so it must run after the markup that used the id is
 * gone.
 */
#include "platform/word/model/hyperlink_relationships.h"

#include "platform/word/model/property_parts.h"
#include "platform/word/package/package.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace scribane::word {

namespace {

QString relationshipId(const pugi::xml_node& relationship)
{
    return QString::fromUtf8(relationship.attribute("Id").value());
}

bool isRelationship(const pugi::xml_node& node)
{
    // Compares the local name, so prefixed Relationship elements are found too.
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), "Relationship") == 0;
}

} // namespace

HyperlinkRelationships::HyperlinkRelationships(Package& package, XmlPart& part)
    : FPackage(package), FPart(part), FRelsName(relationshipsPartName(part.name()))
{
}

// An empty id returns "" without a lookup; an unknown id also gives "".
QString HyperlinkRelationships::target(const QString& id) const
{
    if (id.isEmpty())
        return QString();
    const Relationship* relationship = FPackage.relationships(FPart.name()).byId(id);
    return relationship ? relationship->target : QString();
}

// Counts attributes whose name starts with the relationships prefix and a colon and whose value
// equals `id`, walking the tree depth first with an explicit stack.
int HyperlinkRelationships::references(const QString& id, const std::function<bool(const pugi::xml_node&)>& excepted,
                                       bool inFallbacks) const
{
    const XmlNames& names = FPart.names();
    const std::string qualifier = names.prefix(Ns::R) + ':';
    const QByteArray value = id.toUtf8();
    int count = 0;
    std::vector<pugi::xml_node> pending{FPart.root()};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        // An excepted node's own attributes are skipped, but its children are still searched.
        if (!excepted(node))
            for (const pugi::xml_attribute& attribute : node.attributes())
                if (std::strncmp(attribute.name(), qualifier.c_str(), qualifier.size()) == 0 && value == attribute.value())
                    ++count;
        // mc:Fallback subtrees are skipped unless `inFallbacks` is set, so alternate content is
        // counted only on request.
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && (inFallbacks || !names.is(child, Ns::Mc, "Fallback")))
                pending.push_back(child);
    }
    return count;
}

bool HyperlinkRelationships::isShared(const QString& id, const pugi::xml_node& except) const
{
    // Example: two hyperlinks carry r:id="rId5" and one is `except`; the count is 1, so the id is
    // shared.
    return references(id, [&except](const pugi::xml_node& node) { return node == except; }) > 0;
}

bool HyperlinkRelationships::isShared(const QString& id, const std::vector<pugi::xml_node>& except) const
{
    return references(id, [&except](const pugi::xml_node& node) {
               return std::find(except.begin(), except.end(), node) != except.end();
           }) > 0;
}

void HyperlinkRelationships::edit(const std::function<void(pugi::xml_node relationships)>& change)
{
    editPart(FPackage, ensureRelationshipsPart(FPackage, FPart.name()), [&](XmlPart& rels) {
        change(rels.root());
        return true;
    });
}

void HyperlinkRelationships::setTarget(const QString& id, const QString& target)
{
    // Every relationship with the id is updated, since the loop does not stop at the first match.
    edit([&](pugi::xml_node relationships) {
        for (pugi::xml_node node : relationships.children())
            if (isRelationship(node) && relationshipId(node) == id) {
                pugi::xml_attribute stored = node.attribute("Target");
                (stored ? stored : node.append_attribute("Target")).set_value(target.toUtf8().constData());
                // A link's target is an address, never a part of the package.
                pugi::xml_attribute mode = node.attribute("TargetMode");
                (mode ? mode : node.append_attribute("TargetMode")).set_value("External");
            }
    });
}

QString HyperlinkRelationships::add(const QString& target)
{
    QString id;
    edit([&](pugi::xml_node relationships) {
        // The new id is one above the highest numeric "rId" suffix: with rId1, rId3 and rIdX (read
        // as 0) it is rId4; the loop then skips any id already taken.
        int highest = 0;
        QStringList taken;
        for (pugi::xml_node node : relationships.children())
            if (isRelationship(node)) {
                const QString existing = relationshipId(node);
                taken.append(existing);
                if (existing.startsWith(QLatin1String("rId")))
                    highest = std::max(highest, existing.mid(3).toInt());
            }
        do
            id = QStringLiteral("rId%1").arg(++highest);
        while (taken.contains(id));
        const char* rootName = relationships.name();
        // The new element takes the root's prefix, so it lands in the same namespace as the
        // existing relationships.
        const std::string element = std::string(rootName, static_cast<size_t>(localName(rootName) - rootName)) + "Relationship";
        pugi::xml_node added = relationships.append_child(element.c_str());
        added.append_attribute("Id").set_value(id.toUtf8().constData());
        // The hyperlink type URI depends on whether the part uses the strict namespaces.
        added.append_attribute("Type").set_value(FPart.names().isStrict()
                                                     ? "http://purl.oclc.org/ooxml/officeDocument/relationships/hyperlink"
                                                     : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink");
        added.append_attribute("Target").set_value(target.toUtf8().constData());
        added.append_attribute("TargetMode").set_value("External");
    });
    return id;
}

void HyperlinkRelationships::removeUnused(const QString& id)
{
    // References are counted with nothing excepted and fallbacks included, so any remaining use
    // keeps the relationship.
    if (id.isEmpty() || references(id, [](const pugi::xml_node&) { return false; }, true) > 0)
        return;
    edit([&](pugi::xml_node relationships) {
        for (pugi::xml_node node : relationships.children())
            if (isRelationship(node) && relationshipId(node) == id) {
                // Only the first relationship with the id is removed.
                relationships.remove_child(node);
                return;
            }
    });
}

std::string HyperlinkRelationships::idAttributeName()
{
    // When the part has no relationships namespace declared, one is added on the root, using the
    // strict URI when the part is strict and that URI is non-empty, else the first, and the names
    // are refreshed so the returned qualified name uses it.
    if (!FPart.names().has(Ns::R)) {
        const auto uris = namespaceUris(Ns::R);
        const char* uri = FPart.names().isStrict() && uris[1] && *uris[1] ? uris[1] : uris[0];
        const std::string declaration = "xmlns:" + FPart.names().prefix(Ns::R);
        FPart.root().append_attribute(declaration.c_str()).set_value(uri);
        FPart.refreshNames();
    }
    return FPart.names().name(Ns::R, "id");
}

} // namespace scribane::word
