#pragma once
// The source of a linked picture or object: the target of the relationship a
// shape's link names, read as a path, and written back together with the
// path in the INCLUDEPICTURE or LINK field code around the shape.

#include "platform/word/package/xml_part.h"

#include <QString>

#include <vector>

namespace scribane::word {

class Package;

// The Relationship element `id` of `part`'s relationships, or null.
pugi::xml_node relationshipElement(Package& package, const XmlPart& part, const QString& id);
bool isExternalRelationship(Package& package, const XmlPart& part, const QString& id);

// A relationship target read as a path: a file URI loses its scheme and is
// percent-decoded ("file:///C:\a%20b.png" -> "C:\a b.png"); anything else
// reads as stored.
QString linkSourcePath(const QString& target);
// The target that stores `path` in the style of `oldTarget` (a file URI
// stays one); linkSourcePath() of it gives `path` back.
QString linkTargetFor(const QString& oldTarget, const QString& path);

// Points the link of `shape` (a listed shape of `part`) at `path`. Every
// external relationship the shape names with the same target as `reference`
// gets the new target, split off first when something outside the shape
// names it too, and the path argument of the field code `fieldCode` (the
// field's w:instrText elements or its w:fldSimple) is rewritten with its
// backslashes doubled. Returns whether the field code changed.
bool setLinkSource(Package& package, XmlPart& part, const pugi::xml_node& shape, const pugi::xml_attribute& reference,
                   const std::vector<pugi::xml_node>& fieldCode, const QString& path);

} // namespace scribane::word
