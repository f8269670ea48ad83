/*
 * Builds the InlineShapes collection of a story and the InlineShape items it holds. The collection
 * is a ShapesObject over a ShapeAddress for the document and story. An InlineShapeObject keeps
 * only its address, and each of its properties calls findShape again on every read, so each answer
 * reflects the document's current XML.
 */
#include "platform/word/automation/inline_shapes_object.h"

#include "platform/word/automation/link_format_object.h"

namespace scribane::word {

using ole::OleVariant;

ole::OleVariant makeInlineShapesObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                                       ShapeStory story)
{
    // The address is built from the document, the moved story, the flag true and a default last
    // member.
    return makeObject<ShapesObject>(host, ShapeAddress{document, std::move(story), true, {}});
}

InlineShapeObject::InlineShapeObject(std::shared_ptr<WordHost> host, ShapeAddress address)
    : ShapeBoundObject(std::move(host), std::move(address))
{
    addProperty(QStringLiteral("Type"), [this](const Arguments&) {
        // The type is worked out from the part's XML names, the shape's node and the document's
        // external test, then returned as a 32-bit integer.
        const FoundShape found = findShape(this->address());
        return OleVariant(
            std::int32_t(inlineShapeType(found.part->names(), found.node, externalTest(*this->address().document, found.part))));
    });
    // Most inline shapes are pictures, without a text frame.
    addRefusableProperty(QStringLiteral("TextFrame"), [this](const Arguments&) {
        // A shape with no text frame gets a refusal carrying a shape failure, not a TextFrame
        // object.
        const FoundShape found = findShape(this->address());
        if (!shapeText(found.part->names(), found.node).hasTextFrame())
            return ole::OleAnswer{OleVariant(), shapeFailure(QStringLiteral(": the inline shape holds no text; it has no text frame."))};
        return ole::OleAnswer{makeObject<TextFrameObject>(hostPointer(), this->address()), std::nullopt};
    });
    // makeLinkFormat returns Nothing for a shape with no link reference.
    addProperty(QStringLiteral("LinkFormat"), [this](const Arguments&) { return makeLinkFormat(hostPointer(), this->address()); });
}

} // namespace scribane::word
