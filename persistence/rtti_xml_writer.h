#pragma once
// The RTTI XML form of a persisted object (the body of the job settings
// file): one child element per property, named by its stored name and holding
// the value as text; held objects, object lists and string lists as nested
// elements with "classname", "IsNil", "item", "value" and "object". No
// header, version, flags, obscuring or type information.

class QObject;

namespace scribane {

class TSerializableObject;
class TObjectList;
class TStringList;
class XmlNode;

// Writes the object's properties as children of ANode.
void SaveToXML(TSerializableObject& AObject, XmlNode* ANode);
// "IsNil"="True" for none, else "classname" and the object's properties.
void SaveObjectToXML(QObject* AObject, XmlNode* AElement);
// One "item" per entry.
void SaveObjectListToXML(TObjectList* AList, XmlNode* AElement);
// One "item" per line: "value" with a non-empty text, "object" with an object.
void SaveStringsToXML(TStringList* AStrings, XmlNode* AElement);

} // namespace scribane
