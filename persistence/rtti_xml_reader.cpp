/*
 * Fills serializable objects from an XML node tree. Each element child of an object's node is
 * mapped to a property through the object's unpersist name. Its text is decoded by the object and
 * set through published property info or stored in the record's Value. Elements that name no
 * property go to HandleUnknownProperty, which may add one. Class-typed properties recurse into
 * string lists, object lists or nested objects, and CreateNew builds objects from a "classname"
 * attribute before loading them. Each failure is logged and rethrown as an Exception that names
 * the element position and keeps the original as its inner exception.
 */
#include "persistence/rtti_xml_reader.h"

#include "persistence/object_creation.h"
#include "persistence/serializable_object.h"
#include "persistence/xml_document.h"

#include "foundation/logging/logging.h"
#include "foundation/text/secret_text.h"
#include "platform/rtl/float_text.h"
#include "foundation/text/shown_value.h"

namespace scribane {

namespace {

[[noreturn]] void notImplemented(const QString& what)
{
    throw ENotImplemented(QStringLiteral("Not implemented: ") + what);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

qint64 integerOf(const QString& AText, bool AUnsigned)
{
    bool ok = false;
    const QString t = AText.trimmed();
    // Unsigned text is parsed as quint64 and carried as qint64; 403 casts it back. For example,
    // "18446744073709551615" passes through as -1 and returns to the maximum.
    const qint64 n = AUnsigned ? static_cast<qint64>(t.toULongLong(&ok)) : t.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(ShownValue(AText)));
    return n;
}

// Obscured values and passwords are secrets (secret_text.h): the log shows
// that there was one, not what.
QString loggable(const TSerializableObjectProperty* ARecord, const QString& AText)
{
    // A non-empty obscured value shows only the mask. Other values go through MaskedValue with the
    // property's name.
    return ARecord->Obscured() && !AText.isEmpty() ? SecretMask() : ShownValue(MaskedValue(ARecord->Name, AText));
}

void setPublished(TSerializableObject& AObject, const TPropInfo& p, const XmlNode* AElement, const QString& AText)
{
    switch (p.Kind) {
    case tkInteger:
    case tkChar:
    // Character properties are read as numeric codes, not as literal characters.
    case tkWChar: SetPropValue(&AObject, p, integerOf(AText, false)); break;
    case tkInt64:
        SetPropValue(&AObject, p,
                     p.Unsigned ? QVariant(static_cast<quint64>(integerOf(AText, true))) : QVariant(integerOf(AText, false)));
        break;
    case tkEnumeration:
    case tkSet:
    // Enumerations and sets are handed over as text, for SetPropValue to resolve.
    case tkString: SetPropValue(&AObject, p, AText); break;
    case tkVariant: SetPropValue(&AObject, p, QVariant(AText)); break;
    case tkFloat: {
        double d = 0;
        if (!tryStrToFloat(AText, d))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(ShownValue(AText)));
        SetPropValue(&AObject, p, d);
        break;
    }
    case tkClass: {
        // The object the property already holds is filled in place, never replaced, so the owner
        // must have created it beforehand.
        QObject* held = GetObjectProp(&AObject, p);
        if (auto* strings = qobject_cast<TStringList*>(held)) {
            LoadStringsFromXML(strings, AElement);
        } else if (auto* list = qobject_cast<TObjectList*>(held)) {
            LoadObjectListFromXML(list, AElement);
        } else if (qobject_cast<TSerializableObject*>(held)) {
            LoadObjectFromXML(held, AElement);
        } else if (!held && AElement->attribute(QStringLiteral("IsNil")) == u"True") {
            // Written for a property that held none: it still holds none.
        } else {
            DefaultLogger()->logDebug(QStringLiteral("    object prop Not implemented! is Null? %1").arg(boolText(!held)));
            // A null held object without IsNil="True" ends up here with an empty name in the
            // message.
            notImplemented(held ? ShortClassName(held) : QString());
        }
        break;
    }
    // Any other kind raises "Not implemented: " with the property name.
    default: notImplemented(p.Name);
    }
}

} // namespace

void LoadFromXML(TSerializableObject& AObject, const XmlNode* ANode)
{
    TLogger* log = DefaultLogger();
    // Loading is flagged before BeforeLoad runs. AfterLoad runs only when every element has loaded
    // without throwing.
    AObject.SetLoading(true);
    AObject.BeforeLoad();
    log->logDebug(AObject.ActualClassName() + QStringLiteral(".LoadFromXML"));
    // Counts element children only, so the index in error messages skips text and comment nodes:
    // in <o>x<A/><B/></o>, B is 1.
    int position = 0;
    for (int k = 0; k < ANode->childCount(); ++k) {
        const XmlNode* element = ANode->child(k);
        if (!element->isElement())
            continue;
        const int i = position++;
        const QString n = element->name();
        const QString p = AObject.GetUnPersistName(n);
        TSerializableObjectProperty* record = AObject.FindProp(p);
        if (!record) {
            log->logDebug(QStringLiteral("  UNKNOWN: xml: ") + n + QStringLiteral(" (prop: ") + p + QStringLiteral(") = ")
                          + MaskedValue(p, element->text()));
            try {
                TSerializableValueType valueType = svtUnknown;
                QVariant value;
                QObject* objectValue = nullptr;
                TPropertySerializationFlags flags;
                // The property is added only when the handler returns true. The handler fills the
                // type, value, object and flags.
                if (AObject.HandleUnknownProperty(p, element, valueType, value, objectValue, flags))
                    AObject.AddProperty(p, valueType, value, objectValue, flags);
            } catch (const Exception& e) {
                const QString head =
                    QStringLiteral("Cannot process unknown property value for: %1 (xml: %2, %3): %4").arg(p, n).arg(i).arg(e.message());
                log->logError(head + QStringLiteral(" having value ") + MaskedValue(p, element->text()), &e);
                Exception error(head);
                // The new exception carries the one being handled as its inner, so callers see
                // both messages.
                error.withCurrentAsInner();
                throw error;
            }
            continue;
        }
        try {
            QString text = element->text();
            // Decoding happens before logging, so the log shows the decoded value, masked by
            // loggable.
            text = AObject.DecodeXmlPropertyValue(record, text);
            log->logDebug(QStringLiteral("  ") + record->Name + QStringLiteral(" = ") + loggable(record, text));
            if (record->PropInfo) {
                setPublished(AObject, *record->PropInfo, element, text);
            } else {
                // A record without published info stores the text as it stands, and only simple
                // value types are accepted.
                if (!IsSimpleValueType(record->ValueType))
                    notImplemented(record->Name + QStringLiteral(": ") + ValueTypeName(record->ValueType));
                record->Value = text;
            }
        } catch (const Exception& e) {
            const QString message =
                QStringLiteral("Cannot set property value for: %1 (%2): %3").arg(record->Name).arg(i).arg(e.message());
            log->logError(message, &e);
            Exception error(message);
            error.withCurrentAsInner();
            throw error;
        }
    }
    log->logDebug(QStringLiteral("  ----"));
    AObject.SetLoading(false);
    AObject.AfterLoad();
}

std::unique_ptr<QObject> CreateObjectFromXML(const XmlNode* AElement)
{
    // Only the exact, case-sensitive text "True" marks nil; then no instance is created at all.
    if (AElement->attribute(QStringLiteral("IsNil")) == u"True")
        return nullptr;
    return CreateNew(AElement);
}

std::unique_ptr<TSerializableObject> CreateNew(const XmlNode* AFromNode)
{
    return CreateNew(AFromNode->attribute(QStringLiteral("classname")), AFromNode);
}

std::unique_ptr<TSerializableObject> CreateNew(const QString& AClassName, const XmlNode* AFromNode)
{
    std::unique_ptr<QObject> created = CreateNewInstance(AClassName);
    auto object = ownedAs<TSerializableObject>(std::move(created));
    if (!object)
        throw Exception(QStringLiteral("PROGRAMMING ERROR: %1 is not a persisted class").arg(AClassName));
    // The node that named the class also supplies the property elements.
    LoadFromXML(*object, AFromNode);
    return object;
}

void LoadObjectFromXML(QObject* AObject, const XmlNode* AElement)
{
    if (auto* object = qobject_cast<TSerializableObject*>(AObject)) {
        LoadFromXML(*object, AElement);
        return;
    }
    // Anything that is not a TSerializableObject, null included, is skipped with only a debug log
    // entry.
    DefaultLogger()->logDebug(QStringLiteral("    AObject is nil. XML IsNil = ") + AElement->attribute(QStringLiteral("IsNil")));
}

void LoadObjectListFromXML(TObjectList* AList, const XmlNode* AElement)
{
    TLogger* log = DefaultLogger();
    if (!AList) {
        log->logDebug(QStringLiteral("    TObjectList is nil. XML IsNil = ") + AElement->attribute(QStringLiteral("IsNil")));
        return;
    }
    log->logDebug(QStringLiteral("    loading %1 object xml nodes").arg(AElement->elementCount()));
    // Existing entries are cleared first, so the list ends up holding exactly the XML's items.
    if (AList->Count() > 0) {
        log->log(QStringLiteral("      clearing pre-existing %1 objects from the list").arg(AList->Count()), llNone);
        AList->Clear();
    }
    int position = 0;
    for (int k = 0; k < AElement->childCount(); ++k) {
        const XmlNode* child = AElement->child(k);
        if (!child->isElement())
            continue;
        log->logDebug(QStringLiteral("    [%1] %2 = item ? xml IsNil = %3")
                          .arg(position++, 2, 10, QLatin1Char('0'))
                          .arg(child->name(), child->attribute(QStringLiteral("IsNil"))));
        // A nil child yields nullptr, which is still added, so list positions match the XML's
        // element order.
        std::unique_ptr<QObject> item = CreateObjectFromXML(child);
        // When the list does not own its items, Qt parenting ties each item's lifetime to the list
        // instead.
        if (item && !AList->OwnsObjects())
            item->setParent(AList);
        AList->Add(item.release());
    }
}

void LoadStringsFromXML(TStringList* AStrings, const XmlNode* AElement)
{
    TLogger* log = DefaultLogger();
    if (!AStrings) {
        log->logDebug(QStringLiteral("    TStrings is nil. XML IsNil = ") + AElement->attribute(QStringLiteral("IsNil")));
        return;
    }
    log->logDebug(QStringLiteral("    loading string %1 xml nodes").arg(AElement->elementCount()));
    int position = 0;
    for (int k = 0; k < AElement->childCount(); ++k) {
        const XmlNode* child = AElement->child(k);
        if (!child->isElement())
            continue;
        log->logDebug(QStringLiteral("    [%1] %2 = item ? %3")
                          .arg(position++, 2, 10, QLatin1Char('0'))
                          .arg(child->name(), boolText(child->name() == u"item")));
        // The child's own name is only logged, not checked. A missing "value" element gives an
        // empty string.
        const XmlNode* value = child->findElement(QStringLiteral("value"));
        const XmlNode* objectNode = child->findElement(QStringLiteral("object"));
        const QString text = value ? value->text() : QString();
        log->logDebug(QStringLiteral("      value (length = %1) = %2 hasObject? %3")
                          .arg(text.size())
                          .arg(text, boolText(objectNode != nullptr)));
        // An object is created only when an "object" element exists and is not marked nil.
        std::unique_ptr<QObject> object = objectNode ? CreateObjectFromXML(objectNode) : nullptr;
        if (object && !AStrings->OwnsObjects())
            object->setParent(AStrings);
        AStrings->AddObject(text, object.release());
    }
}

} // namespace scribane
