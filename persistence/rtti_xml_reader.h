#pragma once
// Reading the RTTI XML form: every element child of the given element is one
// stored property, matched by name only (order, missing and extra elements do
// not matter); the class of the object being filled gives the types.

#include <QString>

#include <memory>

class QObject;

namespace scribane {

class TSerializableObject;
class TObjectList;
class TStringList;
class XmlNode;

// Fills the object from the children of ANode. A failure while a property
// is set ends the load with "Cannot set property value for: %s (%d): %s".
void LoadFromXML(TSerializableObject& AObject, const XmlNode* ANode);
// None for IsNil="True", else CreateNew(AElement).
std::unique_ptr<QObject> CreateObjectFromXML(const XmlNode* AElement);
// A new object of the class named by the "classname" attribute (an anonymous
// object for a name no class bears), filled by LoadFromXML.
std::unique_ptr<TSerializableObject> CreateNew(const XmlNode* AFromNode);
std::unique_ptr<TSerializableObject> CreateNew(const QString& AClassName, const XmlNode* AFromNode);
// The readers of held objects: filled in place, lists cleared first, lines
// added after the ones present.
void LoadObjectFromXML(QObject* AObject, const XmlNode* AElement);
void LoadObjectListFromXML(TObjectList* AList, const XmlNode* AElement);
void LoadStringsFromXML(TStringList* AStrings, const XmlNode* AElement);

} // namespace scribane
