#pragma once
// The naming and header rules of the serializer's XML form, shared by the
// writer and the reader: element names of properties and list containers,
// the header comment (signature, version, flags) and its parsing, and the
// start and finish of a written document.

#include "persistence/serialization_types.h"
#include "persistence/xml_document.h"

#include <QList>
#include <QPair>
#include <QString>

namespace scribane {

class TSerializableObject;
class TSerializableObjectProperty;
class TSerializationInfo;

// The element name of a property: its published (or dynamic) name; in
// version 2 with obscuring, the element-name form of its obscured name.
QString GetPropertyElementName(const TSerializableObjectProperty* AProperty, const TSerializationInfo& AInfo);
// The container of a string-list or object-list property: "Elements" in
// version 1, the property's name in version 2 (obscured with sfObscured), in
// versions 3 and 4 the name in compact files and "PropValue" otherwise.
QString GetContainerElementName(const TSerializationInfo& AInfo, const QString& AName);
// "Obj": the element of every held object.
QString GetContainerItemName();

// The header comment's text for a version and flags.
QString XmlHeaderCommentText(const TSerializationInfo& AInfo);
// Name=value pairs of a header comment, in order (see the .cpp for the rules).
using THeaderPairs = QList<QPair<QString, QString>>;
THeaderPairs ParseHeaderComment(const QString& AText);

// A document with the declaration, the header comment, the object's own
// comment and a root element of the given name.
void StartXmlDocument(XmlDocument& ADocument, const TSerializationInfo& AInfo, const QString& ARootName,
                      const QString& AObjectComment);
// With validation notes: moves "SerializationInfo" to the end of the root,
// behind the comment "Do NOT edit beyond this line!".
void FinishXmlDocument(XmlDocument& ADocument, const TSerializationInfo& AInfo);

} // namespace scribane
