/*
 * Writes a persisted object's properties as XML child elements, one per property record, and
 * recurses into held objects, object lists and string lists. SaveToXML runs the version check and
 * BeforeSave first, then walks the records in order and skips published ones that are not stored.
 * It renders each simple value as text, lets the object rewrite that text through
 * EncodeXmlPropertyValue, and calls AfterSave at the end. SaveObjectToXML stamps "classname" and
 * calls back into SaveToXML, so the nesting of the XML follows the object graph. Any kind or class
 * it cannot write throws ENotImplemented.
 */
#include "persistence/rtti_xml_writer.h"

#include "persistence/object_saver.h"
#include "persistence/serializable_object.h"
#include "persistence/xml_document.h"

#include "foundation/logging/logging.h"
#include "foundation/text/secret_text.h"

namespace scribane {

namespace {

[[noreturn]] void notImplemented(const QString& what)
{
    throw ENotImplemented(QStringLiteral("Not implemented: ") + what);
}

// Renders one published property as text by its kind: integers and chars as the decimal number of
// their numeric value; enumerations, sets and strings through GetPropValue's text form (the true
// argument); floats and variants through the serializer helpers; 64-bit values as unsigned when
// the property says so. Any other kind throws.
QString publishedText(const TSerializableObject& AObject, const TPropInfo& p)
{
    switch (p.Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar: return QString::number(GetPropValue(&AObject, p, false).toLongLong());
    case tkEnumeration:
    case tkSet:
    case tkString: return GetPropValue(&AObject, p, true).toString();
    case tkFloat: return SerializerFloatToText(GetPropValue(&AObject, p, false).toDouble());
    case tkVariant: return VariantToText(GetPropValue(&AObject, p, false));
    case tkInt64: {
        const QVariant v = GetPropValue(&AObject, p, false);
        return p.Unsigned ? QString::number(v.toULongLong()) : QString::number(v.toLongLong());
    }
    default: notImplemented(p.Name);
    }
}

// Obscured values and passwords are secrets (secret_text.h): the log shows
// that there was one, not what.
QString loggable(const TSerializableObjectProperty* ARecord, const QString& AText)
{
    // An obscured but empty value is not replaced by SecretMask; it goes through MaskedValue like
    // any other text.
    return ARecord->Obscured() && !AText.isEmpty() ? SecretMask() : MaskedValue(ARecord->Name, AText);
}

} // namespace

void SaveToXML(TSerializableObject& AObject, XmlNode* ANode)
{
    AObject.CheckSupportedVersion();
    AObject.BeforeSave();
    TLogger* log = DefaultLogger();
    for (int i = 0; i < AObject.AllPropertyCount(); ++i) {
        TSerializableObjectProperty* record = AObject.AllProperty(i);
        const TPropInfo* p = record->PropInfo;
        // A property declared STORED false is read from older files and
        // never written.
        if (p && !p->Property.isStored())
            continue;
        // Object-valued properties become a nested element named by the property's own name, not
        // by GetPropertyPersistName, and they skip EncodeXmlPropertyValue and the debug log.
        if (p && p->Kind == tkClass) {
            QObject* held = GetObjectProp(&AObject, *p);
            XmlNode* child = ANode->appendElement(p->Name);
            if (!held)
                child->setAttribute(QStringLiteral("IsNil"), QStringLiteral("True"));
            else if (auto* strings = qobject_cast<TStringList*>(held))
                SaveStringsToXML(strings, child);
            else if (auto* list = qobject_cast<TObjectList*>(held))
                SaveObjectListToXML(list, child);
            else if (qobject_cast<TSerializableObject*>(held))
                SaveObjectToXML(held, child);
            else
                notImplemented(ShortClassName(held));
            continue;
        }
        QString text;
        if (p) {
            text = publishedText(AObject, *p);
        } else {
            // A record without published info is a dynamic one, and only simple value types can be
            // written from it; floats go through SerializerFloatToText, as published floats do.
            if (!IsSimpleValueType(record->ValueType))
                notImplemented(record->Name + QStringLiteral(": ") + ValueTypeName(record->ValueType));
            text = record->ValueType == svtFloat ? SerializerFloatToText(record->Value.toDouble())
                                                 : VariantToText(record->Value);
        }
        const QString persistName = AObject.GetPropertyPersistName(record);
        log->logDebug(QStringLiteral("Saving property %1 (persisted as %2) to xml as: %3")
                          .arg(record->Name, persistName, loggable(record, text)));
        // The override runs after the first log line, so the log shows the value both before and
        // after EncodeXmlPropertyValue; the element gets the overridden text.
        text = AObject.EncodeXmlPropertyValue(record, text);
        log->logDebug(QStringLiteral("  overriden value is: %1").arg(loggable(record, text)));
        log->logDebug(QStringLiteral("  target XML node is ") + ANode->name());
        log->logDebug(QStringLiteral("  target XML element type is xeElement"));
        ANode->appendElement(persistName)->setText(text);
    }
    AObject.AfterSave();
}

void SaveObjectToXML(QObject* AObject, XmlNode* AElement)
{
    auto* object = qobject_cast<TSerializableObject*>(AObject);
    if (!object) {
        AElement->setAttribute(QStringLiteral("IsNil"), QStringLiteral("True"));
        return;
    }
    // ActualClassName is written rather than the Qt class name; for anonymous objects the two can
    // differ (see SameClass).
    AElement->setAttribute(QStringLiteral("classname"), object->ActualClassName());
    SaveToXML(*object, AElement);
}

void SaveObjectListToXML(TObjectList* AList, XmlNode* AElement)
{
    if (!AList) {
        AElement->setAttribute(QStringLiteral("IsNil"), QStringLiteral("True"));
        return;
    }
    for (int i = 0; i < AList->Count(); ++i) {
        XmlNode* item = AElement->appendElement(QStringLiteral("item"));
        QObject* entry = AList->Items(i);
        // An entry that is not serializable still gets an empty "item", so the item count matches
        // the list count; a null entry gets "IsNil".
        if (!entry || qobject_cast<TSerializableObject*>(entry))
            SaveObjectToXML(entry, item);
    }
}

void SaveStringsToXML(TStringList* AStrings, XmlNode* AElement)
{
    if (!AStrings) {
        AElement->setAttribute(QStringLiteral("IsNil"), QStringLiteral("True"));
        return;
    }
    for (int i = 0; i < AStrings->Count(); ++i) {
        XmlNode* item = AElement->appendElement(QStringLiteral("item"));
        const QString text = AStrings->Strings(i);
        // An empty line gives an "item" with no "value" child, and an object on a line that is not
        // serializable is left out.
        if (!text.isEmpty())
            item->appendElement(QStringLiteral("value"))->setText(text);
        if (auto* object = qobject_cast<TSerializableObject*>(AStrings->Objects(i)))
            SaveObjectToXML(object, item->appendElement(QStringLiteral("object")));
    }
}

} // namespace scribane
