/*
 * Finds Word shapes again in their story's XML at every call, from a ShapeAddress: a story getter,
 * an inline flag and a node path. shapesAt lists a story's floating or inline shapes, or a group's
 * items. findShape checks that the first path node is still listed in the story and that each
 * later node is still an item of the node before it; otherwise it raises the deleted-object error.
 * Most shape, frame and shape-range members call findShape before reading, so a stale object
 * raises instead of reading removed nodes.
 */
#include "platform/word/automation/shapes_object.h"

#include "platform/word/automation/inline_shapes_object.h"
#include "platform/word/automation/link_format_object.h"
#include "platform/word/automation/range_object.h"
#include "platform/word/automation/tables_object.h"
#include "platform/word/model/shape_links.h"
#include "platform/word/word_error.h"

#include <algorithm>

namespace scribane::word {

using ole::OleVariant;

namespace {

[[noreturn]] void raiseDeleted()
{
    raiseWordError(QStringLiteral("The object has been deleted."));
}

// A story's shapes live under its first segment. A missing story, a story without a part, or one
// without segments yields a null node, which callers treat as no shapes or as a deleted shape.
pugi::xml_node containerOf(const std::shared_ptr<StorySource>& story)
{
    if (!story || !story->part || story->segments.empty())
        return {};
    return story->segments.front();
}

} // namespace

ShapeStory mainShapeStory(const std::shared_ptr<DocumentState>& document)
{
    // The story is looked up at each call, so a rebuild of the stories is seen instead of a kept
    // story object.
    return [document] { return document->model().stories().firstStory(StoryType::MainText); };
}

ShapeStory headerFooterShapeStory(const std::shared_ptr<DocumentState>& document, int section, HeaderFooterKind kind, int index)
{
    return [document, section, kind, index] { return document->model().stories().headerFooter(section, kind, index); };
}

ExternalRelationship externalTest(DocumentState& document, XmlPart* part)
{
    Package& package = document.model().package();
    // The package is captured by reference and the part by pointer, so the test must not outlive
    // the document's model. A null part answers false for every id.
    return [&package, part](const QString& id) { return part && isExternalRelationship(package, *part, id); };
}

std::vector<pugi::xml_node> shapesAt(const ShapeAddress& address)
{
    // With a non-empty path, the node the path ends with is read as a group and its items are
    // listed; findShape raises first if any node on the path is gone.
    if (!address.path.empty()) {
        const FoundShape found = findShape(address);
        return groupItems(found.part->names(), found.node);
    }
    const auto story = address.story();
    const pugi::xml_node container = containerOf(story);
    if (!container)
        return {};
    const StoryShapes shapes = readStoryShapes(story->part->names(), container);
    std::vector<pugi::xml_node> nodes;
    // The inline flag picks which of the two lists the collection reads.
    for (const StoryShape& shape : address.inlineShape ? shapes.inlines : shapes.floating)
        nodes.push_back(shape.node);
    return nodes;
}

FoundShape findShape(const ShapeAddress& address)
{
    const auto story = address.story();
    const pugi::xml_node container = containerOf(story);
    // An empty path addresses a collection, not a shape, so it is reported as deleted too.
    if (!container || address.path.empty())
        raiseDeleted();
    const XmlNames& names = story->part->names();
    const StoryShapes shapes = readStoryShapes(names, container);
    FoundShape found;
    // Only the first path node is matched against the listed shapes, and the field code of that
    // listed shape is kept with it.
    for (const StoryShape& shape : address.inlineShape ? shapes.inlines : shapes.floating)
        if (shape.node == address.path.front()) {
            found.listed = shape.node;
            found.fieldCode = shape.fieldCode;
        }
    if (!found.listed)
        raiseDeleted();
    found.story = story;
    found.part = story->part;
    found.node = found.listed;
    // Each later node must still be an item of the node before it. For a path {shape, item,
    // sub-item}, the group items of the shape must hold the item, and those of the item must hold
    // the sub-item.
    for (size_t k = 1; k < address.path.size(); ++k) {
        const auto items = groupItems(names, found.node);
        if (std::find(items.begin(), items.end(), address.path[k]) == items.end())
            raiseDeleted();
        found.node = address.path[k];
    }
    return found;
}

ole::OleVariant makeShapesObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                                 ShapeStory story)
{
    // An empty path and floating shapes: the story's top-level Shapes collection.
    return makeObject<ShapesObject>(host, ShapeAddress{document, std::move(story), false, {}});
}

ole::OleAnswer makeTextFrameRange(const std::shared_ptr<WordHost>& host, const ShapeAddress& address)
{
    const FoundShape found = findShape(address);
    const ShapeText text = shapeText(found.part->names(), found.node);
    // A text box has its own story, looked up by the part and the box node.
    if (text.box)
        return ole::OleAnswer{
            makeRangeObject(host, address.document, address.document->model().stories().textBoxStory(found.part, text.box)), std::nullopt};
    if (text.followsChain) {
        // The chain's text belongs to its first box: this one reads empty.
        auto empty = std::make_shared<StorySource>();
        empty->type = StoryType::TextFrame;
        return ole::OleAnswer{makeRangeObject(host, address.document, empty), std::nullopt};
    }
    // Pictures and lines: most documents have some.
    const QString name = shapeName(found.part->names(), found.node);
    // Returned as a failure rather than raised, so the refusable TextRange property can refuse the
    // call with it.
    return ole::OleAnswer{OleVariant(), documentFailure(address.document->model().displayName(),
                                                        QStringLiteral(": the shape \"%1\" holds no text; it does not support attached text.").arg(name))};
}

void ShapeBoundObject::raiseShapeError(const QString& tail) const
{
    shapeFailure(tail).raise();
}

ole::OleFailure ShapeBoundObject::shapeFailure(const QString& tail) const
{
    return documentFailure(FAddress.document->model().displayName(), tail);
}

ShapeAddress ShapeBoundObject::itemAddress(const std::vector<pugi::xml_node>& items, const ole::OleVariant& index) const
{
    int position = 0;
    // A string index is matched against shape names, ignoring case, and the first match wins. An
    // unmatched name leaves position 0, which falls to the range error below.
    if (index.vt() == ole::VT_BSTR) {
        // Shapes are also found by name.
        const XmlNames names = FAddress.story() && FAddress.story()->part ? FAddress.story()->part->names() : XmlNames();
        // The loop ends at the first hit because position becomes non-zero.
        for (size_t i = 0; i < items.size() && position == 0; ++i)
            if (shapeName(names, items[i]).compare(index.toString(), Qt::CaseInsensitive) == 0)
                position = static_cast<int>(i) + 1;
    } else {
        // Any other variant is read as a 1-based number, so 2 selects items[1].
        position = index.toInt();
    }
    if (position < 1 || position > static_cast<int>(items.size()))
        raiseShapeError(QStringLiteral(": the requested member of the collection does not exist."));
    // The item's address is this one with the chosen node appended, so a group item's address
    // keeps the whole path from the listed shape.
    ShapeAddress item = FAddress;
    item.path.push_back(items[static_cast<size_t>(position - 1)]);
    return item;
}

ShapesObject::ShapesObject(std::shared_ptr<WordHost> host, ShapeAddress address) : ShapeBoundObject(std::move(host), std::move(address))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) {
        // The shapes are counted again at each call, so edits to the story show up in Count.
        return OleVariant(static_cast<std::int32_t>(shapesAt(this->address()).size()));
    });
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            ShapeAddress item = itemAddress(shapesAt(this->address()), args.value(0));
            // The flag comes from the collection's address, so an inline collection yields
            // InlineShape objects.
            if (item.inlineShape)
                return makeObject<InlineShapeObject>(hostPointer(), std::move(item));
            return makeObject<ShapeObject>(hostPointer(), std::move(item));
        },
        {}, {QStringLiteral("Index")});
    // With Item as the default member, a call on the collection itself, as in Shapes(1), reaches
    // Item.
    setDefaultMember(QStringLiteral("Item"));
}

ShapeObject::ShapeObject(std::shared_ptr<WordHost> host, ShapeAddress address) : ShapeBoundObject(std::move(host), std::move(address))
{
    addProperty(QStringLiteral("Type"), [this](const Arguments&) {
        const FoundShape found = findShape(this->address());
        return OleVariant(std::int32_t(shapeType(found.part->names(), found.node, externalTest(*this->address().document, found.part))));
    });
    addProperty(QStringLiteral("Name"), [this](const Arguments&) {
        const FoundShape found = findShape(this->address());
        return OleVariant(shapeName(found.part->names(), found.node));
    });
    addProperty(QStringLiteral("GroupItems"), [this](const Arguments&) {
        const FoundShape found = findShape(this->address());
        // Only a group has items; any other kind raises an error that names the shape.
        if (shapeType(found.part->names(), found.node, externalTest(*this->address().document, found.part)) != ShapeKind::Group)
            raiseShapeError(QStringLiteral(": the shape \"%1\" is not a group; only a group has GroupItems.")
                                .arg(shapeName(found.part->names(), found.node)));
        // The GroupItems collection has this shape's address; its non-empty path makes shapesAt
        // list the group's items.
        return makeObject<ShapesObject>(hostPointer(), this->address());
    });
    addProperty(QStringLiteral("TextFrame"), [this](const Arguments&) {
        // Checks that the shape still exists before the frame is handed out; the frame looks the
        // shape up again on each TextRange call.
        findShape(this->address());
        return makeObject<TextFrameObject>(hostPointer(), this->address());
    });
    addProperty(QStringLiteral("ShapeRange"), [this](const Arguments&) {
        findShape(this->address());
        return makeObject<ShapeRangeObject>(hostPointer(), this->address());
    });
    addProperty(QStringLiteral("LinkFormat"), [this](const Arguments&) { return makeLinkFormat(hostPointer(), this->address()); });
    // The table in the shape's text: its first one.
    addProperty(QStringLiteral("Table"), [this](const Arguments&) {
        const FoundShape found = findShape(this->address());
        const QString what = QStringLiteral("the shape \"%1\"").arg(shapeName(found.part->names(), found.node));
        const ShapeText text = shapeText(found.part->names(), found.node);
        // Only a shape with a text box has a story that can hold a table.
        if (!text.box)
            raiseShapeError(QStringLiteral(": %1 holds no table.").arg(what));
        const std::shared_ptr<DocumentState>& document = this->address().document;
        return makeFirstTable(hostPointer(), document, document->model().stories().textBoxStory(found.part, text.box), what);
    });
}

TextFrameObject::TextFrameObject(std::shared_ptr<WordHost> host, ShapeAddress address)
    : ShapeBoundObject(std::move(host), std::move(address))
{
    addRefusableProperty(QStringLiteral("TextRange"), [this](const Arguments&) { return makeTextFrameRange(hostPointer(), this->address()); });
}

ShapeRangeObject::ShapeRangeObject(std::shared_ptr<WordHost> host, ShapeAddress address)
    : ShapeBoundObject(std::move(host), std::move(address))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) {
        findShape(this->address());
        // A ShapeRange here always holds one shape, so Count is 1 once that shape is found.
        return OleVariant(std::int32_t(1));
    });
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            findShape(this->address());
            // Only index 1 exists; any other number raises the missing-member error.
            if (args.value(0).toInt() != 1)
                raiseShapeError(QStringLiteral(": the requested member of the collection does not exist."));
            return makeObject<ShapeObject>(hostPointer(), this->address());
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
    addProperty(QStringLiteral("Type"), [this](const Arguments&) {
        const FoundShape found = findShape(this->address());
        return OleVariant(std::int32_t(shapeType(found.part->names(), found.node, externalTest(*this->address().document, found.part))));
    });
}

} // namespace scribane::word
