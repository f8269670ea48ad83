#pragma once
// The custom document properties of a package (docProps/custom.xml): one
// `property` element each, with a name and one typed value element
// (vt:lpwstr, vt:i4, vt:r8, vt:bool, vt:filetime, ...). Names are compared
// ignoring case. A package without the part has no custom properties.

#include "platform/ole/ole_variant.h"
#include "platform/word/package/xml_part.h"

#include <QString>

namespace scribane::word {

class CustomProperties {
public:
    // Word's MsoDocProperties: the type of a property's value.
    enum Type { Number = 1, Boolean = 2, Date = 3, String = 4, Float = 5 };

    // `part` may be null (no custom properties).
    explicit CustomProperties(XmlPart* part) : FPart(part) {}

    int count() const;
    // Indexes count from 0.
    QString name(int index) const;
    Type type(int index) const;
    ole::OleVariant value(int index) const;
    // Stores `value` in the property's own type when it converts to it,
    // else as text. Returns whether the stored text changed.
    bool setValue(int index, const ole::OleVariant& value);
    // The index of the property named `name` (case ignored), or -1.
    int indexOf(const QString& name) const;

private:
    pugi::xml_node property(int index) const;

    XmlPart* FPart;
};

} // namespace scribane::word
