#pragma once
// Where a story's shapes are in its XML, and what each one is. Floating
// shapes are anchored drawings (pictures, text boxes, groups, canvases...)
// and absolutely positioned VML; inline shapes are inline drawings, inline
// VML and embedded objects. A pair of alternate content is one shape, read
// through the branch the text model reads. Shapes inside text boxes belong
// to the boxes' own stories and are not listed with the story around them.

#include "platform/word/package/xml_names.h"

#include <QString>

#include <functional>
#include <vector>

namespace scribane::word {

// Word's MsoShapeType values the stand-in gives.
namespace ShapeKind {
inline constexpr int AutoShape = 1;
inline constexpr int Chart = 3;
inline constexpr int Group = 6;
inline constexpr int EmbeddedOle = 7;
inline constexpr int LinkedOle = 10;
inline constexpr int LinkedPicture = 11;
inline constexpr int Picture = 13;
inline constexpr int TextBox = 17;
inline constexpr int Canvas = 20;
inline constexpr int SmartArt = 24;
} // namespace ShapeKind

struct StoryShape {
    // A run child: w:drawing, w:pict, w:object or mc:AlternateContent.
    pugi::xml_node node;
    // The instruction of the INCLUDEPICTURE or LINK field whose result holds
    // the shape: its w:instrText elements in order, or one w:fldSimple.
    std::vector<pugi::xml_node> fieldCode;
};

struct StoryShapes {
    std::vector<StoryShape> floating;
    std::vector<StoryShape> inlines;
};

// The shapes of a story container (w:body, a header or footer root), in
// document order; shapes in deleted (tracked) content are left out.
StoryShapes readStoryShapes(const XmlNames& w, const pugi::xml_node& container);

// Whether a relationship id of the shape's part names an external target.
using ExternalRelationship = std::function<bool(const QString& id)>;

// The shape's MsoShapeType, for a listed shape or a group item.
int shapeType(const XmlNames& w, const pugi::xml_node& shape, const ExternalRelationship& external);
// The WdInlineShapeType of an inline shape.
int inlineShapeType(const XmlNames& w, const pugi::xml_node& shape, const ExternalRelationship& external);
// The direct children of a group (a nested group is one item); empty for
// anything else.
std::vector<pugi::xml_node> groupItems(const XmlNames& w, const pugi::xml_node& shape);

struct ShapeText {
    // The w:txbxContent read for the shape (null when it has none).
    pugi::xml_node box;
    // A box after the first of a linked chain: its text belongs to the first.
    bool followsChain = false;
    bool hasTextFrame() const { return box || followsChain; }
};
ShapeText shapeText(const XmlNames& w, const pugi::xml_node& shape);

// The shape's name: wp:docPr or the item's cNvPr name, or the VML id.
QString shapeName(const XmlNames& w, const pugi::xml_node& shape);

// The attribute naming the relationship of the shape's link: an a:blip
// r:link, the r:id (or r:href) of a v:imagedata whose relationship is
// external, the r:id of an o:OLEObject of Type "Link". Null when the shape is
// not linked.
pugi::xml_attribute linkReference(const XmlNames& w, const pugi::xml_node& shape, const ExternalRelationship& external);

} // namespace scribane::word
