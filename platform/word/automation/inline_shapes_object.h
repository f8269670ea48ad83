#pragma once
// Word's InlineShapes collections (a document's, a header's or footer's:
// ShapesObjects over inline shapes) and InlineShape: inline drawings, inline
// VML, embedded objects and the pictures INCLUDEPICTURE fields show.

#include "platform/word/automation/shapes_object.h"

namespace scribane::word {

ole::OleVariant makeInlineShapesObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                                       ShapeStory story);

class InlineShapeObject : public ShapeBoundObject {
public:
    InlineShapeObject(std::shared_ptr<WordHost> host, ShapeAddress address);
};

} // namespace scribane::word
