#pragma once
// Word's LinkFormat of a linked picture or object: SourceFullName reads the
// link's relationship target as a path and a put changes it, together with
// the path in the INCLUDEPICTURE or LINK field code around the shape.

#include "platform/word/automation/shapes_object.h"

namespace scribane::word {

// The LinkFormat of the shape at `address`, or Nothing when it is not linked.
ole::OleVariant makeLinkFormat(const std::shared_ptr<WordHost>& host, const ShapeAddress& address);

class LinkFormatObject : public ShapeBoundObject {
public:
    LinkFormatObject(std::shared_ptr<WordHost> host, ShapeAddress address);

private:
    QString sourceFullName() const;
    void setSourceFullName(const QString& path);
};

} // namespace scribane::word
