/*
 * Finds the hyperlinks on shapes and pictures in a story and reads or changes their targets and
 * screen tips. findShapeHyperlinks walks the story's nodes and, at each outermost shape container,
 * gathers DrawingML hlinkClick elements, whose target lives in a relationship of the part, and
 * elements with a plain href attribute, whose target is that attribute. It groups them by target
 * into ShapeHyperlink values that remember the container's offset. The setters take such a value
 * and change every element it holds, marking the part changed when relationships or hrefs change.
 */
#include "platform/word/model/shape_hyperlinks.h"

#include "platform/word/model/hyperlink_relationships.h"
#include "platform/word/package/package.h"
#include "platform/word/story/story_walk.h"

#include <algorithm>

namespace scribane::word {

namespace {

// The elements that hold a shape or picture in a story's runs.
bool isShapeContainer(const XmlNames& names, const pugi::xml_node& node)
{
    // Alternate content counts as a container, so its DrawingML choice and VML fallback are
    // collected together and a link present in both becomes one ShapeHyperlink.
    return names.is(node, Ns::Mc, "AlternateContent") || names.is(node, "drawing") || names.is(node, "pict") ||
           names.is(node, "object");
}

pugi::xml_attribute relationshipIdOf(const XmlNames& names, const pugi::xml_node& link)
{
    return link.attribute(names.name(Ns::R, "id").c_str());
}

// The link elements of a container, every branch of its alternate content
// included; text box contents are stories of their own and not entered.
void collectLinks(const XmlNames& names, const pugi::xml_node& node, std::vector<pugi::xml_node>& drawing,
                  std::vector<pugi::xml_node>& vml)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Only elements are looked at; a text box's content is skipped with everything it holds.
        if (child.type() != pugi::node_element || names.is(child, "txbxContent"))
            continue;
        if (XmlNames::hasLocalName(child, "hlinkClick")) {
            // An hlinkClick with an empty r:id holds no target and is left out.
            if (*relationshipIdOf(names, child).value())
                drawing.push_back(child);
        } else if (child.attribute("href")) {
            vml.push_back(child);
        }
        // The search goes on below every element, links included.
        collectLinks(names, child, drawing, vml);
    }
}

QString relationshipTarget(Package& package, XmlPart& part, const pugi::xml_node& link)
{
    const QString id = QString::fromUtf8(relationshipIdOf(part.names(), link).value());
    // The id is looked up in the package's list of this part's relationships; an id not listed
    // gives "".
    const Relationship* relationship = package.relationships(part.name()).byId(id);
    return relationship ? relationship->target : QString();
}

// Sets an attribute, removing it for "": true when it changed.
bool setAttribute(pugi::xml_node node, const char* name, const QString& value)
{
    pugi::xml_attribute attribute = node.attribute(name);
    const QByteArray bytes = value.toUtf8();
    if (value.isEmpty()) {
        // An empty value removes the attribute; the result is true only if there was one to
        // remove.
        return attribute && node.remove_attribute(attribute);
    }
    // Equal bytes leave the attribute as it is and report no change.
    if (attribute && bytes == attribute.value())
        return false;
    (attribute ? attribute : node.append_attribute(name)).set_value(bytes.constData());
    return true;
}

} // namespace

std::vector<ShapeHyperlink> findShapeHyperlinks(const StoryText& story, Package& package, XmlPart& part)
{
    const XmlNames& names = part.names();
    std::vector<ShapeHyperlink> links;
    pugi::xml_node claimed; // the container being passed, whose links are taken
    walkStoryNodes(story, [&](const pugi::xml_node& node, int offset, bool leaving) {
        if (leaving) {
            // Leaving the claimed container lets the walk claim the next one; containers nested
            // inside it, such as an AlternateContent's drawing and pict, are passed over while it
            // is claimed.
            if (node == claimed)
                claimed = pugi::xml_node();
            return true;
        }
        if (claimed || !isShapeContainer(names, node))
            return true;
        std::vector<pugi::xml_node> drawing;
        std::vector<pugi::xml_node> vml;
        collectLinks(names, node, drawing, vml);
        // A container without links is not claimed, so a container inside it can still be.
        if (drawing.empty() && vml.empty())
            return true;
        claimed = node;
        // One link per target: a group's shapes may each link elsewhere.
        std::vector<std::pair<QString, ShapeHyperlink>> byTarget;
        // Links are grouped by target in the order targets are first met, and every group takes
        // the container's offset. A group whose two pictures link to A and one to B yields two
        // links: A, then B.
        auto linkFor = [&byTarget, offset](const QString& target) -> ShapeHyperlink& {
            for (auto& [known, link] : byTarget)
                if (known == target)
                    return link;
            byTarget.emplace_back(target, ShapeHyperlink());
            byTarget.back().second.offset = offset;
            return byTarget.back().second;
        };
        // DrawingML elements are grouped first, so a group's first element is an hlinkClick
        // whenever it has one.
        for (const pugi::xml_node& link : drawing)
            linkFor(relationshipTarget(package, part, link)).drawingLinks.push_back(link);
        for (const pugi::xml_node& link : vml)
            linkFor(QString::fromUtf8(link.attribute("href").value())).vmlLinks.push_back(link);
        for (auto& [target, link] : byTarget)
            links.push_back(std::move(link));
        return true;
    });
    return links;
}

QString shapeHyperlinkTarget(const ShapeHyperlink& link, Package& package, XmlPart& part)
{
    // The link must hold at least one element, as every one from findShapeHyperlinks does; a
    // DrawingML relationship is read in preference to the VML href.
    if (!link.drawingLinks.empty())
        return relationshipTarget(package, part, link.drawingLinks.front());
    return QString::fromUtf8(link.vmlLinks.front().attribute("href").value());
}

bool setShapeHyperlinkTarget(const ShapeHyperlink& link, Package& package, XmlPart& part, const QString& target)
{
    // A shape's link is changed, never taken away.
    if (target.isEmpty())
        return false;
    bool changed = false;
    HyperlinkRelationships relationships(package, part);
    std::vector<QString> done;
    for (const pugi::xml_node& element : link.drawingLinks) {
        const QString id = QString::fromUtf8(relationshipIdOf(part.names(), element).value());
        // Each relationship id is handled once, even when several elements of the link share it.
        if (std::find(done.begin(), done.end(), id) != done.end())
            continue;
        done.push_back(id);
        // A missing relationship is not retargeted: the link gets a new one through add.
        const bool exists = package.relationships(part.name()).byId(id) != nullptr;
        if (exists && relationships.target(id) == target)
            continue;
        changed = true;
        // The relationship itself is retargeted only when isShared finds no user of the id outside
        // the link's elements.
        if (exists && !relationships.isShared(id, link.drawingLinks)) {
            relationships.setTarget(id, target);
            continue;
        }
        // Others point through this relationship too: the link gets its own.
        const QString added = relationships.add(target);
        // Every element of this link that used the old id moves to the new one, while elements
        // outside the link keep the old relationship.
        for (const pugi::xml_node& other : link.drawingLinks)
            if (pugi::xml_attribute attribute = relationshipIdOf(part.names(), other); id == QString::fromUtf8(attribute.value()))
                attribute.set_value(added.toUtf8().constData());
        part.markChanged();
    }
    for (const pugi::xml_node& element : link.vmlLinks)
        if (setAttribute(element, "href", target)) {
            changed = true;
            part.markChanged();
        }
    return changed;
}

QString shapeHyperlinkTip(const ShapeHyperlink& link)
{
    if (!link.drawingLinks.empty())
        return QString::fromUtf8(link.drawingLinks.front().attribute("tooltip").value());
    return QString::fromUtf8(link.vmlLinks.front().attribute("title").value());
}

bool setShapeHyperlinkTip(const ShapeHyperlink& link, const QString& tip)
{
    bool changed = false;
    for (const pugi::xml_node& element : link.drawingLinks)
        changed = setAttribute(element, "tooltip", tip) || changed;
    for (const pugi::xml_node& element : link.vmlLinks)
        changed = setAttribute(element, "title", tip) || changed;
    return changed;
}

} // namespace scribane::word
