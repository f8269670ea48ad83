#pragma once
// Word's Shapes collections (a document's or a header's or footer's floating
// shapes, a group's GroupItems), Shape, TextFrame and ShapeRange. A Shape
// holds its XML node and finds it again at every call; once an edit has
// removed it, it raises "The object has been deleted.".

#include "platform/word/automation/word_host.h"
#include "platform/word/model/shapes.h"

#include <functional>

namespace scribane::word {

// The story whose container holds a collection's shapes (read again at
// every call: a reset of the stories gives new story objects).
using ShapeStory = std::function<std::shared_ptr<StorySource>()>;

// Where one shape is: its story, whether it is inline, and the path from a
// listed shape down through group items.
struct ShapeAddress {
    std::shared_ptr<DocumentState> document;
    ShapeStory story;
    bool inlineShape = false;
    std::vector<pugi::xml_node> path;
};

// A shape found again in its story's XML.
struct FoundShape {
    std::shared_ptr<StorySource> story;
    XmlPart* part = nullptr;
    pugi::xml_node node;     // the shape (listed shape or group item)
    pugi::xml_node listed;   // the listed shape holding it
    std::vector<pugi::xml_node> fieldCode;
};

// The shapes at an address: the story's floating (or inline) shapes for an
// empty path, else the items of the group the path ends with. Raises when
// the path's shapes are gone.
std::vector<pugi::xml_node> shapesAt(const ShapeAddress& address);
FoundShape findShape(const ShapeAddress& address);
ExternalRelationship externalTest(DocumentState& document, XmlPart* part);

// The document's Shapes and a header's or footer's.
ole::OleVariant makeShapesObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                                 ShapeStory story);
// The story a HeaderFooter object shows.
ShapeStory headerFooterShapeStory(const std::shared_ptr<DocumentState>& document, int section, HeaderFooterKind kind, int index);
ShapeStory mainShapeStory(const std::shared_ptr<DocumentState>& document);

// A shape's text frame range: the box's type-5 story, an empty one for a
// box after the first of a linked chain. A shape without text refuses it.
ole::OleAnswer makeTextFrameRange(const std::shared_ptr<WordHost>& host, const ShapeAddress& address);

// The base of the objects bound to a shape address; errors name its document.
class ShapeBoundObject : public WordObject {
public:
    ShapeBoundObject(std::shared_ptr<WordHost> host, ShapeAddress address)
        : WordObject(std::move(host)), FAddress(std::move(address)) {}

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FAddress.document; }
    const ShapeAddress& address() const { return FAddress; }
    // `"<path>"` followed by `tail`, raised.
    [[noreturn]] void raiseShapeError(const QString& tail) const;
    // The same error as a failure a member refuses a call with.
    ole::OleFailure shapeFailure(const QString& tail) const;
    // The item `index` (1-based) of `items` as an address below this one.
    ShapeAddress itemAddress(const std::vector<pugi::xml_node>& items, const ole::OleVariant& index) const;

private:
    ShapeAddress FAddress;
};

// A collection of shapes: a story's floating shapes, its inline shapes, or a
// group's items.
class ShapesObject : public ShapeBoundObject {
public:
    ShapesObject(std::shared_ptr<WordHost> host, ShapeAddress address);
};

class ShapeObject : public ShapeBoundObject {
public:
    ShapeObject(std::shared_ptr<WordHost> host, ShapeAddress address);
};

class TextFrameObject : public ShapeBoundObject {
public:
    TextFrameObject(std::shared_ptr<WordHost> host, ShapeAddress address);
};

// One shape as a ShapeRange. It has no Find: Word's ShapeRange cannot search.
class ShapeRangeObject : public ShapeBoundObject {
public:
    ShapeRangeObject(std::shared_ptr<WordHost> host, ShapeAddress address);
};

} // namespace scribane::word
