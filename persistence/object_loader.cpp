/*
 * Reads persisted objects back from binary or XML streams and files. The entry points detect the
 * format, read the whole stream into memory and hand it to an ObjectReader, which reads the header
 * into a LoadCursor and then reads one object recursively: its class name, its property count,
 * then each property, matched by stored index or name to the object's property records and written
 * back through the property info. In XML the cursor keeps a stack of current elements and, in
 * files with serialization info, pairs each element with its mirror under the SerializationInfo
 * element. Compact files take class names, counts and types from those mirrors or from element
 * names.
 */
#include "persistence/object_loader.h"

#include "persistence/file_registry.h"
#include "persistence/object_creation.h"
#include "persistence/obscuring.h"
#include "persistence/serializable_object.h"
#include "persistence/serialization_info.h"
#include "persistence/serializer_binary.h"
#include "persistence/serializer_xml.h"
#include "persistence/xml_document.h"

#include "foundation/files/file_stream_retry.h"
#include "platform/rtl/float_text.h"
#include "foundation/text/shown_value.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <climits>
#include <optional>

namespace scribane {

namespace {

[[noreturn]] void notImplemented(const QString& what)
{
    throw ENotImplemented(QStringLiteral("Not implemented: ") + what);
}

[[noreturn]] void invalidXml(const QString& what)
{
    throw EReadError(QStringLiteral("Invalid serializer XML: ") + what);
}

const QString kSignature = QStringLiteral("TSerializableObject-signature");

// The load cursor. Validation mirrors are found by position: the mirror of
// an element is the child of its parent's mirror at the element's position
// (the writer builds the mirror tree as a copy of the document's shape).
class LoadCursor : public TLoadSerializationInfo {
public:
    // The document's root element; its mirror is looked up by name directly under
    // serializationInfo.
    scribane::XmlNode* dataRoot = nullptr;
    // The SerializationInfo element, set only for files that carry serialization info; while it is
    // null no mirrors are tracked.
    scribane::XmlNode* serializationInfo = nullptr;

    // FSerInfos runs beside the element stack: each node entered pushes its mirror and each null
    // pops one. Re-entering the current node pushes the mirror already on top again. sameMirror is
    // read before the base call changes the current node.
    void SetXmlNode(scribane::XmlNode* ANode) override
    {
        const bool same = ANode && HasXmlNode() && XmlNode() == ANode;
        scribane::XmlNode* sameMirror = same && !FSerInfos.empty() ? FSerInfos.back() : nullptr;
        TSerializationInfo::SetXmlNode(ANode);
        // Without serialization info or a mirror tree FSerInfos is left untouched.
        if (!HasSerInfo() || !serializationInfo)
            return;
        if (!ANode) {
            if (!FSerInfos.empty())
                FSerInfos.pop_back();
            return;
        }
        FSerInfos.push_back(same ? sameMirror : mirrorOf(ANode));
    }

private:
    // Mirrors are found recursively from the data root down. An element's position counts only
    // element siblings before it; text and comments are skipped. Example: for B among parent
    // children [text, A, comment, B], position is 1, so the parent mirror's element 1 is taken if
    // it is also named B, else the first mirror child named B.
    scribane::XmlNode* mirrorOf(scribane::XmlNode* ANode)
    {
        auto it = FMirrors.constFind(ANode);
        if (it != FMirrors.cend())
            return it.value();
        scribane::XmlNode* mirror = nullptr;
        if (ANode == dataRoot) {
            mirror = serializationInfo->findElement(ANode->name());
        } else if (ANode->parent() && ANode->parent()->isElement()) {
            if (scribane::XmlNode* parentMirror = mirrorOf(ANode->parent())) {
                int position = 0;
                scribane::XmlNode* parent = ANode->parent();
                for (int i = 0; i < parent->childCount() && parent->child(i) != ANode; ++i)
                    if (parent->child(i)->isElement())
                        ++position;
                scribane::XmlNode* candidate = parentMirror->elementAt(position);
                if (candidate && candidate->name() == ANode->name())
                    mirror = candidate;
                else
                    mirror = parentMirror->findElement(ANode->name());
            }
        }
        // Null results are cached as well, so a failed lookup is not repeated for the same node.
        FMirrors.insert(ANode, mirror);
        return mirror;
    }

    QHash<const scribane::XmlNode*, scribane::XmlNode*> FMirrors;
};

// Looks up a list container's element children: by position, asked in
// increasing order, and by name (the first element of that name). Both cost
// nothing per item, so long lists read in linear time. The container must not
// change while it is walked.
class ContainerWalker {
public:
    explicit ContainerWalker(scribane::XmlNode* AContainer) : FContainer(AContainer) {}

    scribane::XmlNode* elementAt(int AIndex)
    {
        // Only a call for the next index after the last one steps from the last element; the first
        // call, a jump or a call after the end asks the container again. Example: 0, 1, 2 costs
        // one lookup and two sibling steps.
        if (FLast && AIndex == FLastIndex + 1)
            FLast = FLast->nextElementSibling();
        else
            FLast = FContainer->elementAt(AIndex);
        FLastIndex = AIndex;
        return FLast;
    }

    scribane::XmlNode* findElement(const QString& AName)
    {
        // The name index is built on the first name lookup. It keeps only the first element of
        // each name, and a missing name gives null.
        if (!FByName) {
            FByName.emplace();
            for (int i = 0; i < FContainer->childCount(); ++i) {
                scribane::XmlNode* child = FContainer->child(i);
                if (child->isElement() && !FByName->contains(child->name()))
                    FByName->insert(child->name(), child);
            }
        }
        return FByName->value(AName);
    }

private:
    scribane::XmlNode* FContainer;
    scribane::XmlNode* FLast = nullptr;
    int FLastIndex = -1;
    std::optional<QHash<QString, scribane::XmlNode*>> FByName;
};

bool isExactlyBaseClass(const QObject* AObject)
{
    const QMetaObject* meta = AObject->metaObject();
    // Matches only these two exact classes, not their descendants; readObject turns such objects
    // into anonymous carriers of the stored class name.
    return meta == &TSerializableObject::staticMetaObject || meta == &TVersionedSerializableObject::staticMetaObject;
}

// A stored number for an ordinal property of the given size and sign: the
// writer keeps the low bits, so they are read back the same way.
QVariant ordinalFor(const TPropInfo& p, const QVariant& AValue)
{
    // Text, for instance an identifier, passes through unchanged for the property setter to
    // interpret.
    if (AValue.metaType().id() == QMetaType::QString)
        return AValue;
    const qint64 n = AValue.toLongLong();
    // Example: for size 1, a stored -1 becomes 255 unsigned, and a stored 200 becomes -56 signed.
    // Sizes other than 1, 2 and 4 are kept as 64-bit values.
    switch (p.OrdinalSize) {
    case 1: return p.Unsigned ? QVariant(static_cast<uint>(static_cast<quint8>(n))) : QVariant(static_cast<int>(static_cast<qint8>(n)));
    case 2: return p.Unsigned ? QVariant(static_cast<uint>(static_cast<quint16>(n))) : QVariant(static_cast<int>(static_cast<qint16>(n)));
    case 4: return p.Unsigned ? QVariant(static_cast<uint>(n)) : QVariant(static_cast<int>(n));
    default: return p.Unsigned ? QVariant(static_cast<quint64>(n)) : QVariant(n);
    }
}

bool parseBoolean(const QString& AText, bool& AValue)
{
    // Accepts True or False in any case, after trimming, or any integer, where non-zero means
    // true; other text returns false and leaves AValue as it was.
    const QString t = AText.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        AValue = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        AValue = false;
        return true;
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        AValue = n != 0;
    return ok;
}

class ObjectReader {
public:
    // FData is held by reference, so the data must outlive the reader; bin starts reading at
    // APosition.
    ObjectReader(const QByteArray& AData, qint64 APosition) : FData(AData), bin(AData, APosition) {}

    LoadCursor info;

    // ---- header

    void readBinaryHeader()
    {
        // Version 1 has a single obscuring byte, where 1 means on; later versions have a 64-bit
        // flag word. The header ends with the signature string.
        info.Version = bin.readInt32();
        if (info.Version == 1)
            info.SetObscured(bin.readByte() == 1);
        else
            info.SetFlagsAsInt64(bin.readInt64());
        readStringValue(); // the signature is not compared
    }

    void readXmlHeader()
    {
        // The header comment needs at least three pairs: the second gives the version and the
        // third the flags. In version 1 the flags are a boolean for obscuring; later versions
        // parse them as flag text.
        doc = XmlDocument::parse(FData);
        XmlNode* comment = doc.firstComment();
        if (!comment)
            invalidXml(QStringLiteral("the header comment is missing"));
        const THeaderPairs pairs = ParseHeaderComment(comment->value());
        if (pairs.size() < 3)
            invalidXml(QStringLiteral("the header comment \"%1\" lacks version or flags").arg(ShownValue(comment->value())));
        bool ok = false;
        const int version = pairs[1].second.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(ShownValue(pairs[1].second)));
        info.Version = version;
        if (version == 1) {
            bool obscured = false;
            if (!parseBoolean(pairs[2].second, obscured))
                throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(ShownValue(pairs[2].second)));
            info.SetObscured(obscured);
        } else {
            info.SetFlagsAsString(pairs[2].second);
        }
        XmlNode* root = doc.root();
        if (!root)
            invalidXml(QStringLiteral("the root element is missing"));
        info.dataRoot = root;
        if (info.HasSerInfo()) {
            // Files flagged as carrying serialization info must contain this element; each mirror
            // is looked up under it.
            info.serializationInfo = root->findElement(QStringLiteral("SerializationInfo"));
            if (!info.serializationInfo)
                invalidXml(QStringLiteral("the element \"SerializationInfo\" is missing"));
        }
        // Entering the root comes last because the cursor pushes the root's mirror only once
        // dataRoot and serializationInfo are set.
        info.SetXmlNode(root);
    }

    // ---- cursor helpers

    bool xml() const { return info.SaveMode == smXML; }
    XmlNode* cur() const { return info.XmlNode(); }

    void enter(XmlNode* ANode, const QString& AWhat)
    {
        // A missing node raises an error naming what was sought and the current element, so the
        // cursor is left unchanged.
        if (!ANode)
            invalidXml(QStringLiteral("%1 is missing in element \"%2\"").arg(AWhat, cur()->name()));
        info.SetXmlNode(ANode);
    }
    void enterElementChild(int AIndex) { enter(cur()->elementAt(AIndex), QStringLiteral("child %1").arg(AIndex)); }
    void unwindTo(int ADepth)
    {
        // Pops cursor levels down to ADepth; the mirror stack pops with them.
        while (info.XmlNodeDepth() > ADepth)
            info.SetXmlNode(nullptr);
    }
    // After a value: on to the next element, when there is one.
    void moveNext()
    {
        // On the last sibling the cursor stays where it is, so a following read sees the same
        // element again. Popping then pushing keeps the mirror stack in step.
        if (XmlNode* next = cur()->nextElementSibling()) {
            info.SetXmlNode(nullptr);
            info.SetXmlNode(next);
        }
    }

    XmlNode* mirror() const
    {
        // Raises rather than returning null, so callers can read mirror attributes directly.
        XmlNode* node = info.SerInfo();
        if (!node)
            throw Exception(QStringLiteral("Invalid serInfo. No validation node for element \"%1\"").arg(cur()->name()));
        return node;
    }
    QString notes() const { return mirror()->attribute(QStringLiteral("serInfo")); }
    // A mirror's attribute; in version 3 files, when it is missing, that of
    // the mirror's own child of the same name.
    QString mirrorAttribute(const QString& AName, const QString& ARequiredEntry = {}) const
    {
        // Example: in version 3, an attribute that is empty, or that lacks the required entry
        // text, is read from the mirror's child named like the mirror, if there is one; other
        // versions return the attribute as found.
        XmlNode* node = mirror();
        QString value = node->attribute(AName);
        const bool lacking = value.isEmpty() || (!ARequiredEntry.isEmpty() && !value.contains(ARequiredEntry));
        if (lacking && info.Version == 3)
            if (XmlNode* own = node->findElement(node->name()))
                value = own->attribute(AName);
        return value;
    }

    static int toInt(const QString& AText)
    {
        bool ok = false;
        // The whole trimmed text must be an integer; otherwise an error raises that shows the
        // text.
        const int n = AText.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(ShownValue(AText)));
        return n;
    }

    // ---- value readers

    QString decodeStored(const QString& AText)
    {
        // With whole-file obscuring every stored text is decoded.
        if (info.Obscured())
            return UnobscureString(AText);
        QString decoded;
        // Otherwise a text ending in "_O" that decodes is taken as obscured, and the property
        // being read is flagged psfObscured; a text that fails to decode is kept as it stands.
        if (AText.endsWith(QLatin1String("_O")) && TryUnobscureString(AText, decoded)) {
            if (info.ReadingProperty)
                info.ReadingProperty->SetFlags(info.ReadingProperty->Flags() + TPropertySerializationFlags{psfObscured});
            return decoded;
        }
        return AText;
    }

    // The text of the current element as the string rules give it, then on.
    QString readXmlText()
    {
        QString text = cur()->text();
        // Version 1 text is not decoded here; the number and boolean readers and readProperty
        // handle obscuring for that version.
        if (info.Version != 1)
            text = decodeStored(text);
        moveNext();
        return text;
    }

    QString readStringValue()
    {
        if (xml())
            return readXmlText();
        const QByteArray bytes = bin.readStringBytes();
        // Obscured binary strings are decoded from Latin-1; plain ones are read as UTF-8.
        if (info.Obscured())
            return UnobscureString(QString::fromLatin1(bytes));
        QString decoded;
        if (bytes.endsWith("_O") && TryUnobscureString(QString::fromLatin1(bytes), decoded)) {
            if (info.ReadingProperty)
                info.ReadingProperty->SetFlags(info.ReadingProperty->Flags() + TPropertySerializationFlags{psfObscured});
            return decoded;
        }
        return QString::fromUtf8(bytes);
    }

    // A number's text; in version 1 files with obscuring, a text that is no
    // number is decoded first.
    template <class Parse>
    auto readNumberText(Parse parse, const char* what)
    {
        const QString text = readXmlText();
        bool ok = false;
        // Example: in a version 1 file with obscuring, "12" parses at once; a text that fails to
        // parse is decoded and parsed again. The error shows the stored text.
        auto value = parse(text, ok);
        if (!ok && info.Version == 1 && info.Obscured())
            value = parse(UnobscureString(text), ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(ShownValue(text), QLatin1String(what)));
        return value;
    }

    qint32 readIntegerValue()
    {
        if (!xml())
            return bin.readInt32();
        return readNumberText([](const QString& t, bool& ok) { return t.trimmed().toInt(&ok); }, "integer");
    }

    qint64 readInt64Value()
    {
        if (!xml())
            return bin.readInt64();
        return readNumberText([](const QString& t, bool& ok) { return t.trimmed().toLongLong(&ok); }, "integer");
    }

    double readFloatValue()
    {
        if (!xml())
            return bin.readDouble();
        return readNumberText(
            [](const QString& t, bool& ok) {
                double d = 0;
                ok = tryStrToFloat(t, d);
                return d;
            },
            "floating point");
    }

    quint16 readWordValue()
    {
        if (!xml())
            return bin.readUInt16();
        // XML words are parsed as integers and then range-checked, so 70000 or -1 raises
        // ERangeError.
        const qint32 n = readIntegerValue();
        if (n < 0 || n > 65535)
            throw ERangeError(QStringLiteral("Range check error"));
        return static_cast<quint16>(n);
    }

    bool readBooleanValue()
    {
        if (!xml())
            return bin.readBool();
        const QString text = readXmlText();
        bool value = false;
        // The decoded text is tried after the plain one in every version, not only in version 1.
        if (parseBoolean(text, value) || parseBoolean(UnobscureString(text), value))
            return value;
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(ShownValue(text)));
    }

    // ---- objects

    // Reads one object into AInstance, or into a new object (returned).
    std::unique_ptr<QObject> readObject(const TClassInfo* AClass, QObject* AInstance)
    {
        // Compact binary streams carry no value types: they are not read.
        if (!xml() && info.Compact())
            throw ENotSupported(QStringLiteral("Not supported: compact binary streams cannot be read"));
        // Binary streams have no nesting limit of their own; deep nesting
        // would exhaust the stack.
        if (FDepth >= kMaxXmlDepth)
            throw EReadError(QStringLiteral("Stream read error: objects nested deeper than %1 levels").arg(kMaxXmlDepth));
        // The guard undoes this increment on every exit, including when an exception is thrown.
        ++FDepth;
        struct DepthGuard {
            int& depth;
            ~DepthGuard() { --depth; }
        } depthGuard{FDepth};
        // depth0 is where the cursor returns after the object; objectNode is the element of the
        // object itself.
        const int depth0 = xml() ? info.XmlNodeDepth() : 0;
        XmlNode* objectNode = xml() ? cur() : nullptr;
        // In non-compact XML the object's first child holds the class name.
        if (xml() && !info.Compact())
            enterElementChild(0);

        // 2. The stored class name.
        QString className;
        // Set when a compact list element starts with a ClassName child: that child is not a
        // property, so the count and each property's position skip it.
        bool classNameConsumed = false;
        if (!info.Compact()) {
            className = readStringValue();
        } else if (info.HasSerInfo()) {
            className = TSerializationInfo::GetSerInfoValue(
                mirrorAttribute(QStringLiteral("serInfo"), QStringLiteral("ClassName")), QStringLiteral("ClassName"));
        } else if (info.Version >= 3 && info.CurrentInstanceIsListElement()) {
            XmlNode* first = objectNode->elementAt(0);
            if (first && first->name() == u"ClassName") {
                // The depth is saved and restored because readStringValue moves the cursor on;
                // afterwards the cursor is back on the object element.
                const int depth = info.XmlNodeDepth();
                info.SetXmlNode(first);
                className = readStringValue();
                unwindTo(depth);
                classNameConsumed = true;
            } else {
                className = QStringLiteral("TSerializableObject");
            }
        } else {
            className = compactClassName(AClass, AInstance);
        }

        // 3. The object.
        std::unique_ptr<QObject> created;
        // An object given by the caller is filled in place, and its class is not checked against
        // the stored name.
        QObject* object = AInstance;
        if (object) {
            auto* persisted = qobject_cast<TSerializableObject*>(object);
            // In version 1 obscured files a name that differs from the object's actual class name
            // is taken as obscured and decoded.
            if (info.Version == 1 && info.Obscured() && persisted && persisted->ActualClassName() != className)
                className = UnobscureString(className);
        } else {
            // Unknown names give an anonymous object, so this step raises only when the named
            // class cannot be constructed.
            created = CreateInstanceForLoad(AClass, info, className);
            object = created.get();
            if (!object)
                notImplemented(className);
        }
        auto* persisted = qobject_cast<TSerializableObject*>(object);

        // 5. The cursor's instance.
        info.SetCurrentInstance(object);
        // The object then reports the stored class name rather than the base class name.
        if (persisted && isExactlyBaseClass(persisted))
            persisted->MakeAnonymousFor(className);

        // 7. The number of stored properties.
        int count;
        // The count comes from the stream in non-compact files, from the PropCount entry with
        // serialization info, and otherwise from the number of child elements, minus the ClassName
        // child.
        if (!info.Compact())
            count = readIntegerValue();
        else if (info.HasSerInfo())
            count = toInt(TSerializationInfo::GetSerInfoValue(
                mirrorAttribute(QStringLiteral("serInfo"), QStringLiteral("PropCount")), QStringLiteral("PropCount")));
        else
            count = objectNode->elementCount() - (classNameConsumed ? 1 : 0);

        // Only persisted objects have property records. For other objects any stored property
        // raises; otherwise the cursor is restored and the new object returned.
        if (!persisted) {
            // Objects of classes without published properties carry none.
            if (count > 0)
                notImplemented(ShortClassName(object));
            info.SetCurrentInstance(nullptr);
            if (xml())
                unwindTo(depth0);
            return created;
        }

        // Loading stays set until every property is read and is cleared before AfterLoad.
        persisted->SetLoading(true);
        persisted->BeforeLoad();

        // 8. The "Properties" element.
        XmlNode* properties = nullptr;
        if (xml() && !info.Compact()) {
            // Reading the class name and count moved the cursor among the object's children, so it
            // returns to the object before looking up Properties by name.
            unwindTo(depth0);
            properties = objectNode->findElement(QStringLiteral("Properties"));
            enter(properties, QStringLiteral("element \"Properties\""));
        }
        // Each property is read from this depth and unwound back to it.
        const int propertyDepth = xml() ? info.XmlNodeDepth() : 0;

        const int publishedCount = persisted->PropertyNames().size();
        for (int i = 0; i < count; ++i) {
            // 9.1 Position the cursor.
            if (xml()) {
                // Non-compact properties sit in elements named by their decimal index under
                // Properties, each read from its first child. Compact properties are the object's
                // element children in order; example: with a consumed ClassName child, property 0
                // is element 1.
                if (!info.Compact()) {
                    enter(properties->findElement(QString::number(i)), QStringLiteral("element \"%1\"").arg(i));
                    enterElementChild(0);
                } else {
                    enterElementChild(i + (classNameConsumed ? 1 : 0));
                }
            }
            // 9.2 Stored name and index.
            QString name;
            // INT_MAX is never within the published range, so properties read without a stored
            // index are matched by name only.
            int index = INT_MAX;
            if (!info.Compact()) {
                name = readStringValue();
                index = readIntegerValue();
            } else if (info.HasSerInfo()) {
                const QString n = notes();
                name = TSerializationInfo::GetSerInfoValue(n, QStringLiteral("PropName"));
                index = toInt(TSerializationInfo::GetSerInfoValue(n, QStringLiteral("PropIndex")));
            } else {
                // In compact files without serialization info the element name is the property
                // name.
                name = cur()->name();
            }
            // 9.3 The property's name.
            if (xml() && info.Version == 1 && !name.isEmpty())
                name = DecodePropertyName(name, info);
            // GetUnPersistName maps the stored name to the name the object uses now.
            name = persisted->GetUnPersistName(name);

            // 9.4 Match.
            TSerializableObjectProperty* record = nullptr;
            bool byPublished = false;
            // The stored index is trusted when in range and the names agree ignoring case.
            // Otherwise the published names are searched, then FindProp finds a record that is not
            // published.
            if (index >= 0 && index < publishedCount
                && persisted->AllProperty(index)->Name.compare(name, Qt::CaseInsensitive) == 0) {
                record = persisted->AllProperty(index);
                byPublished = true;
            } else if (const int at = persisted->PropertyNames().indexOf(name); at >= 0) {
                record = persisted->AllProperty(at);
                byPublished = true;
            } else {
                record = persisted->FindProp(name);
            }

            // 9.5 Stored value type.
            int storedType = svtString;
            if (!info.Compact()) {
                storedType = readWordValue();
            } else if (info.HasSerInfo()) {
                storedType = toInt(TSerializationInfo::GetSerInfoValue(notes(), QStringLiteral("ValueType")));
                // Out-of-range types are refused here, as readWordValue refuses them in stream
                // files.
                if (storedType < 0 || storedType > 65535)
                    throw ERangeError(QStringLiteral("Range check error"));
            }

            // 9.6 The record and the type it is read as.
            std::optional<TSerializableValueType> restore;
            // For published properties, 65535 means the type is taken from the property info; any
            // other stored type is used for this read only, and the record's own type is restored
            // afterwards.
            if (byPublished) {
                const TSerializableValueType own = record->ValueType;
                if (storedType == 65535) {
                    record->ValueType = persisted->GetValueType(record->PropInfo);
                } else {
                    record->ValueType = static_cast<TSerializableValueType>(storedType);
                    if (record->ValueType != own)
                        restore = own;
                }
            } else if (!record) {
                // A stored property with no record gets a new record of the stored type; without a
                // stored type it cannot be read.
                if (storedType == 65535)
                    notImplemented(name);
                persisted->AddProperty(name, static_cast<TSerializableValueType>(storedType), QVariant(), nullptr, {});
                // AddProperty appends, so the new record is the last one.
                record = persisted->AllProperty(persisted->AllPropertyCount() - 1);
            }

            // 9.7, 9.8
            readProperty(*persisted, record);
            if (restore)
                persisted->SetPropertyValueType(record, *restore);
            if (xml())
                unwindTo(propertyDepth);
        }

        // The loaded file registry state, version, flags and mode are recorded before AfterLoad
        // runs, so AfterLoad can see them.
        persisted->SetLoading(false);
        persisted->SetLoadedFromFileRegistry(info.LoadingFromFileRegistry);
        persisted->SetLoadedVersion(info.Version);
        persisted->SetLoadedFlags(info.SaveFlags());
        persisted->SetLoadedMode(info.SaveMode);
        persisted->LinkUnder(persisted);
        persisted->AfterLoad();

        // The cursor returns to the object's element, so the caller continues from there.
        info.SetCurrentInstance(nullptr);
        if (xml())
            unwindTo(depth0);
        return created;
    }

    QString compactClassName(const TClassInfo* AClass, QObject* AInstance)
    {
        // An element name registered for a class wins.
        const QString nodeName = cur()->name();
        QString className = GetXmlNodeClassName(nodeName);
        if (!className.isEmpty())
            return className;
        // Any other element name stands for a list element of the base class, for the class of a
        // complex property of the object being read, or otherwise for a class named like the
        // element itself.
        if (nodeName != u"object") {
            if (info.CurrentInstanceIsListElement())
                return QStringLiteral("TSerializableObject");
            TSerializableObjectProperty* property = info.CurrentProperty();
            auto* owner = qobject_cast<TSerializableObject*>(info.CurrentInstance());
            if (property && owner && IsComplexValueType(property->ValueType))
                return owner->GetPropertyClassName(property);
            return nodeName;
        }
        // A generic "object" element takes its class from the object being filled, when there is
        // one.
        if (AInstance) {
            if (auto* persisted = qobject_cast<TSerializableObject*>(AInstance))
                return persisted->ActualClassName();
            return ShortClassName(AInstance);
        }
        // Otherwise the class's XML root name is used, and it must differ from "object"; the root
        // name is then mapped through the registered names.
        const QString root = AClass && AClass->XmlRootName ? AClass->XmlRootName() : QStringLiteral("object");
        if (root == u"object")
            throw Exception(QStringLiteral("Node name \"%1\" is not registered. Use RegisterXmlNodeClassName in the "
                                           "initialization section of the unit where it is defined.")
                                .arg(nodeName));
        const QString registered = GetXmlNodeClassName(root);
        return registered.isEmpty() ? root : registered;
    }

    // Stores an object the load made where it is freed with its holder.
    static void adopt(QObject* AObject, QObject* AHolder)
    {
        // Only objects without a parent are given one, so objects already held elsewhere stay
        // where they are.
        if (AObject && !AObject->parent())
            AObject->setParent(AHolder);
    }

    void readProperty(TSerializableObject& AObject, TSerializableObjectProperty* ARecord)
    {
        const TPropInfo* p = ARecord->PropInfo;
        // An unknown stored type is resolved from the property info, and a record without property
        // info cannot be read.
        if (ARecord->ValueType == svtUnknown) {
            if (!p)
                notImplemented(ARecord->Name);
            ARecord->ValueType = AObject.GetValueType(p);
        }
        const TSerializableValueType type = ARecord->ValueType;
        if (IsSimpleValueType(type)) {
            TSerializableObjectProperty* previous = info.ReadingProperty;
            // ReadingProperty lets the string decoders flag this record as obscured; the previous
            // record is restored on every exit.
            info.ReadingProperty = ARecord;
            try {
                switch (type) {
                case svtString: ARecord->Value = readStringValue(); break;
                case svtInteger: ARecord->Value = readIntegerValue(); break;
                case svtWord: ARecord->Value = static_cast<uint>(readWordValue()); break;
                case svtBoolean: ARecord->Value = readBooleanValue(); break;
                case svtFloat: ARecord->Value = readFloatValue(); break;
                // The other simple types are read as 64-bit integers.
                default: ARecord->Value = readInt64Value(); break;
                }
            } catch (...) {
                info.ReadingProperty = previous;
                throw;
            }
            info.ReadingProperty = previous;
        } else if (IsComplexValueType(type)) {
            readHeldObject(AObject, ARecord);
            return;
        } else {
            notImplemented(ARecord->Name);
        }
        // Records without property info keep only their Value.
        if (!p)
            return;
        const QVariant& value = ARecord->Value;
        switch (p->Kind) {
        case tkInteger:
        case tkChar:
        case tkWChar:
        // Ordinal kinds go through ordinalFor, so stored numbers are truncated to the property's
        // size and sign.
        case tkInt64: SetPropValue(&AObject, *p, ordinalFor(*p, value)); break;
        case tkEnumeration:
        case tkSet: {
            // A stored boolean is handed to the setter as it is.
            if (value.metaType().id() == QMetaType::Bool) {
                SetPropValue(&AObject, *p, value);
                break;
            }
            // Version 1 files with obscuring may hold the identifier obscured;
            // a plain set ("a,b") holds a non-identifier character too, so the
            // plain text is tried first.
            const QString text = VariantToText(value);
            // The plain text is tried first, and only an Exception from the setter leads to the
            // decoded text. Example: a plain set "a,b" holds a comma and succeeds as it stands.
            if (info.Version == 1 && info.Obscured() && HasNonIdentifierChar(text)) {
                try {
                    SetPropValue(&AObject, *p, text);
                } catch (const Exception&) {
                    SetPropValue(&AObject, *p, UnobscureString(text));
                }
                break;
            }
            SetPropValue(&AObject, *p, text);
            break;
        }
        case tkFloat: SetPropValue(&AObject, *p, value); break;
        case tkString: SetPropValue(&AObject, *p, VariantToText(value)); break;
        case tkVariant: SetPropValue(&AObject, *p, QVariant(VariantToText(value))); break;
        // A simple stored value leaves an object property unchanged.
        case tkClass: break; // a simple value leaves the held object as it is
        default: notImplemented(ARecord->Name);
        }
    }

    void readHeldObject(TSerializableObject& AObject, TSerializableObjectProperty* ARecord)
    {
        const TPropInfo* p = ARecord->PropInfo;
        const TSerializableValueType type = ARecord->ValueType;
        // Compact files mark nil with an IsNil attribute that must be exactly "True"; other files
        // store a boolean.
        const bool nil = info.Compact() ? cur()->attribute(QStringLiteral("IsNil")) == u"True" : readBooleanValue();
        QObject* current = nullptr;
        if (p && p->Kind == tkClass)
            current = GetObjectProp(&AObject, *p);
        // A nil value returns at once and leaves the property as it is.
        if (nil)
            return;
        // For records without property info, an owned previous value is freed and cleared, so a
        // fresh object is read.
        if (!p && ARecord->OwnsObjectValue) {
            delete ARecord->ObjectValue;
            ARecord->OwnsObjectValue = false;
        }
        if (!p)
            ARecord->ObjectValue = nullptr;

        // The current property is visible to findContainer and compactClassName while the value is
        // read, and is cleared on every exit.
        info.SetCurrentProperty(ARecord);
        QObject* result = nullptr;
        try {
            // A held object of the wrong list class casts to null, so a new list is made.
            if (type == svtSerializableObject)
                result = readListItem(current);
            else if (type == svtStringList)
                result = readStrings(qobject_cast<TStringList*>(current));
            else
                result = readList(qobject_cast<TObjectList*>(current));
        } catch (...) {
            info.SetCurrentProperty(nullptr);
            throw;
        }
        info.SetCurrentProperty(nullptr);

        if (!p) {
            ARecord->ObjectValue = result;
            // The record owns the result only when no QObject parent holds it.
            ARecord->OwnsObjectValue = result != nullptr && result->parent() == nullptr;
            return;
        }
        // An object filled in place needs no assignment.
        if (result == current)
            return;
        // Only an object of the declared class can be held; anything else is dropped.
        if (p->Kind != tkClass || (result && !InheritsFrom(result->metaObject(), p->DeclaredClass))) {
            if (result && result->parent() == nullptr)
                delete result;
            return;
        }
        // The object is assigned before adopt, and adopt gives it the holder as parent only if it
        // has none.
        AObject.AssignPropertyObject(ARecord, result);
        adopt(result, &AObject);
    }

    // One held object with its mode; returns what the holder holds afterwards.
    QObject* readListItem(QObject* AObject)
    {
        // The mode comes from a stream byte, from the som attribute of the mirror or of the
        // element, or, in compact files without serialization info, from whether the element has
        // any attributes, elements or text: 2 if so, 1 if not.
        int mode;
        bool fromStream = true;
        if (!xml()) {
            mode = bin.readByte();
        } else if (info.HasSerInfo()) {
            const QString som = mirrorAttribute(QStringLiteral("som"));
            if (som.isEmpty())
                invalidXml(QStringLiteral("the attribute \"som\" is missing on the validation node of \"%1\"").arg(cur()->name()));
            mode = toInt(som);
        } else if (!info.Compact()) {
            if (!cur()->hasAttribute(QStringLiteral("som")))
                invalidXml(QStringLiteral("the attribute \"som\" is missing on \"%1\"").arg(cur()->name()));
            mode = toInt(cur()->attribute(QStringLiteral("som")));
        } else {
            XmlNode* node = cur();
            const bool content = node->attributeCount() > 0 || node->elementCount() > 0 || !node->text().isEmpty();
            mode = content ? 2 : 1;
            fromStream = false;
        }
        // In files before version 4 a stored mode 1 is treated as 2, so the object is read anyway.
        if (fromStream && mode == 1 && info.Version < 4)
            mode = 2;
        switch (mode) {
        case 0:
            if (AObject && AObject->parent())
                delete AObject;
            return nullptr;
        // Mode 1 keeps the held object unchanged.
        case 1: return AObject;
        case 2: {
            // The owner's class is passed so that an element named "object" can resolve through
            // the owner's XML root name.
            const TClassInfo* ownerClass = ClassInfoOf(info.CurrentInstance());
            std::unique_ptr<QObject> created = readObject(ownerClass, AObject);
            // In non-compact XML the cursor then moves past the item's element.
            if (xml() && !info.Compact())
                moveNext();
            return created ? created.release() : AObject;
        }
        default: notImplemented(QString());
        }
    }

    int readXmlCount()
    {
        if (!info.Compact())
            return readIntegerValue();
        if (info.HasSerInfo()) {
            XmlNode* node = mirror();
            // With serialization info the Count entry is used first, then a Count attribute, then
            // in version 3 the attribute on the mirror's own child. A count that cannot be read is
            // -1, and the list then reads no items.
            int count = toInt(TSerializationInfo::GetSerInfoValue(node->attribute(QStringLiteral("serInfo")),
                                                                  QStringLiteral("Count"), QStringLiteral("-1")));
            if (count == -1) {
                bool ok = false;
                count = node->attribute(QStringLiteral("Count")).toInt(&ok);
                if (!ok && info.Version == 3)
                    if (XmlNode* own = node->findElement(node->name()))
                        count = own->attribute(QStringLiteral("Count")).toInt(&ok);
                if (!ok)
                    count = -1;
            }
            return count;
        }
        // Compact files without serialization info count the container's element children.
        return cur()->elementCount();
    }

    XmlNode* findContainer(bool AObjectList)
    {
        const TSerializableObjectProperty* property = info.CurrentProperty();
        const QString propertyName = property ? property->Name : QString();
        const QString name = GetContainerElementName(info, propertyName);
        XmlNode* node = cur();
        // The current element is the container itself in every form this
        // writer makes; otherwise it is looked for beside it.
        if (node->name() == name)
            return node;
        XmlNode* parent = node->parent();
        if (!parent)
            return nullptr;
        // The other places tried, in order: a sibling with the container name, in version 3 a
        // sibling named after the property (in obscured form when obscuring is on), and in version
        // 2 object lists an "Elements" sibling.
        if (XmlNode* found = parent->findElement(name))
            return found;
        if (info.Version == 3) {
            if (XmlNode* found = parent->findElement(
                    info.Obscured() ? ObscuredElementName(ObscuredWholeForm(propertyName)) : propertyName))
                return found;
        }
        if (info.Version == 2 && AObjectList)
            return parent->findElement(QStringLiteral("Elements"));
        return nullptr;
    }

    QObject* readList(TObjectList* AList)
    {
        std::unique_ptr<TObjectList> created;
        if (!AList) {
            // A list made here owns its items and goes to the caller.
            created = std::make_unique<TObjectList>(true);
            AList = created.get();
        }
        // Existing items are dropped before reading, and are freed when the list owns them.
        AList->Clear();
        if (!xml()) {
            const qint32 count = bin.readInt32();
            bin.checkCount(count, 1);
            for (qint32 i = 0; i < count; ++i) {
                QObject* item = readListItem(nullptr);
                AList->Add(item);
                adopt(item, AList);
            }
            return created ? created.release() : AList;
        }
        // The count is read before entering the container, and each item is unwound back to the
        // container's depth.
        const int count = readXmlCount();
        const int depth0 = info.XmlNodeDepth();
        XmlNode* container = findContainer(true);
        enter(container, QStringLiteral("the list container"));
        const int depth = info.XmlNodeDepth();
        // Compact lists are walked by position, so the walker keeps long lists linear.
        ContainerWalker children(container);
        for (int i = 0; i < count; ++i) {
            if (info.Compact()) {
                enter(children.elementAt(i), QStringLiteral("child %1").arg(i));
            } else {
                // When no element carries the index name, the cursor stays on the container and
                // its first element child is read.
                if (XmlNode* indexed = children.findElement(QString::number(i)))
                    info.SetXmlNode(indexed);
                enterElementChild(0);
            }
            QObject* item = readListItem(nullptr);
            AList->Add(item);
            adopt(item, AList);
            unwindTo(depth);
        }
        unwindTo(depth0);
        return created ? created.release() : AList;
    }

    QObject* readStrings(TStringList* AStrings)
    {
        std::unique_ptr<TStringList> created;
        if (!AStrings) {
            created = std::make_unique<TStringList>();
            // A string list made here owns the objects attached to its lines.
            created->SetOwnsObjects(true);
            AStrings = created.get();
        }
        if (!xml()) {
            const qint32 count = bin.readInt32();
            bin.checkCount(count, 5);
            // Lines are cleared only after the count has passed checkCount.
            AStrings->Clear();
            for (qint32 i = 0; i < count; ++i) {
                const QString text = readStringValue();
                QObject* object = readListItem(nullptr);
                AStrings->AddObject(text, object);
                adopt(object, AStrings);
            }
            return created ? created.release() : AStrings;
        }
        const int count = readXmlCount();
        const int depth0 = info.XmlNodeDepth();
        XmlNode* container = findContainer(false);
        enter(container, QStringLiteral("the list container"));
        const int depth = info.XmlNodeDepth();
        ContainerWalker children(container);
        for (int i = 0; i < count; ++i) {
            QString text;
            QObject* object = nullptr;
            // Compact files before version 3 store each line as an element: its text is the line,
            // and an object is read only if the element has attributes or elements, or the file
            // carries serialization info.
            if (info.Compact() && info.Version <= 2) {
                enter(children.elementAt(i), QStringLiteral("child %1").arg(i));
                XmlNode* item = cur();
                text = item->text();
                // An item holding only the line's text carries no object.
                const bool onlyText = item->attributeCount() == 0 && item->elementCount() == 0;
                if (!onlyText || info.HasSerInfo())
                    object = readListItem(nullptr);
            } else if (XmlNode* indexed = children.findElement(QString::number(i))) {
                info.SetXmlNode(indexed);
                enterElementChild(0);
                text = readStringValue();
                object = readListItem(nullptr);
            } else {
                enter(children.elementAt(i), QStringLiteral("child %1").arg(i));
                object = readListItem(nullptr);
            }
            AStrings->AddObject(text, object);
            adopt(object, AStrings);
            unwindTo(depth);
        }
        unwindTo(depth0);
        return created ? created.release() : AStrings;
    }

    // The reader keeps the document alive, so the cursor's nodes remain valid while reading.
    XmlDocument doc;

private:
    const QByteArray& FData;
    int FDepth = 0;

public:
    // bin is declared after FData, so it is constructed from the same data.
    BinaryReader bin;
};

TSerializationMode detect(const QByteArray& AHead)
{
    // A little-endian 32-bit version from 1 to 4 in the first four bytes marks binary data, and
    // this check runs before the text checks. Example: bytes 02 00 00 00 give binary version 2.
    if (AHead.size() >= 4) {
        const qint32 version = qFromLittleEndian<qint32>(AHead.constData());
        if (version >= 1 && version <= 4)
            return smBinary;
    }
    if (AHead.isEmpty())
        throw EReadError(QStringLiteral("Stream read error: no data"));
    const char first = AHead[0];
    if (first == '<' || AHead.startsWith("\xEF\xBB\xBF<")) {
        // The XML kind depends on markers within the first 200 bytes: the old marker first, then
        // the signature; anything else is unknown XML.
        const QByteArray text = AHead.left(200);
        if (text.contains("UseRTTI"))
            return smOldXML;
        if (text.contains("TSerializableObject-signature"))
            return smXML;
        return smUnknownXML;
    }
    if (first == ';')
        return smIni;
    const auto code = static_cast<uchar>(first);
    // Any other first byte raises an error showing the character and its code.
    notImplemented(QString(QChar(code)) + QStringLiteral(" = ") + QString::number(code));
}

// The shared core of the entry points: AInstance is filled, or a new object
// of the stored class is made.
std::unique_ptr<QObject> internalLoad(const TClassInfo* AClass, QIODevice& AStream, TSerializableObject* AInstance)
{
    // An empty stream gives null rather than raising.
    if (AStream.atEnd())
        return nullptr;
    const TSerializationMode mode = DetectSerializationMode(AStream);
    if (mode == smOldXML)
        throw Exception(QStringLiteral("PROGRAMMING ERROR: Previous version XML found. This is not supported here."));
    if (mode != smBinary && mode != smXML)
        notImplemented(QString());

    const qint64 start = AStream.pos();
    QByteArray data;
    if (mode == smXML) {
        // XML is read from the start of random-access streams; sequential ones are read from where
        // they are.
        if (!AStream.isSequential())
            AStream.seek(0);
        data = AStream.readAll();
        // The hook gets a read-only buffer over the data that is then parsed.
        QBuffer copy(&data);
        copy.open(QIODevice::ReadOnly);
        if (AClass && AClass->BeforeLoadXmlStream)
            AClass->BeforeLoadXmlStream(copy);
    } else {
        data = AStream.readAll();
    }

    ObjectReader reader(data, 0);
    reader.info.SaveMode = mode;
    reader.info.IndentLevel = 0;
    // Set only when the object to fill has a registry file name and that file exists.
    reader.info.LoadingFromFileRegistry =
        AInstance && !AInstance->RegistryFileName().isEmpty() && QFile::exists(AInstance->RegistryFileName());
    if (mode == smBinary)
        reader.readBinaryHeader();
    else
        reader.readXmlHeader();
    std::unique_ptr<QObject> created = reader.readObject(AClass, AInstance);
    // A random-access binary stream is left just after the object, so more data can follow it; an
    // XML stream is left at its end.
    if (mode == smBinary && !AStream.isSequential())
        AStream.seek(start + reader.bin.position());
    // The version check runs on the new object or on the object filled.
    if (auto* persisted = qobject_cast<TSerializableObject*>(created ? created.get() : AInstance))
        persisted->CheckSupportedVersion();
    return created;
}

} // namespace

TSerializationMode DetectSerializationMode(QIODevice& AStream)
{
    // peek leaves the stream position unchanged.
    return detect(AStream.peek(200));
}

TSerializationMode DetectSerializationMode(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    return DetectSerializationMode(file);
}

std::unique_ptr<TSerializableObject> LoadFromStream(const TClassInfo* AClass, QIODevice& AStream)
{
    std::unique_ptr<QObject> object = internalLoad(AClass, AStream, nullptr);
    if (!object)
        return nullptr;
    // The class name is taken first because ownedAs frees an object that is not persisted.
    const QString name = ShortClassName(object.get());
    auto persisted = ownedAs<TSerializableObject>(std::move(object));
    if (!persisted)
        notImplemented(name);
    return persisted;
}

void LoadFromStreamInto(TSerializableObject& AObject, QIODevice& AStream)
{
    // The mode check runs before anything is read.
    RefuseAttributeMode(AObject);
    internalLoad(ClassInfoOf(&AObject), AStream, &AObject);
}

void LoadFromFile(TSerializableObject& AObject, const QString& AFileName)
{
    RefuseAttributeMode(AObject);
    // The file name is recorded even when it is empty or the file is missing; in those cases
    // nothing is loaded and the object keeps its values.
    AObject.SetRegistryFileName(AFileName);
    if (AFileName.isEmpty() || !QFile::exists(AFileName))
        return;
    // A file another process is writing is waited for a moment.
    const std::unique_ptr<QFile> file = OpenFileStreamRetry(AFileName, QIODevice::ReadOnly, 3, 50);
    // An empty file leaves the object unchanged.
    if (file->size() <= 0)
        return;
    try {
        internalLoad(ClassInfoOf(&AObject), *file, &AObject);
    } catch (const Exception& e) {
        // The exception is cloned so that its type is kept while the file name is added to its
        // message.
        auto copy = e.clone();
        copy->setMessage(e.message() + QStringLiteral(" in file ") + AFileName);
        copy->raise();
    }
}

void LoadFromFileRegistry(TSerializableObject& AObject, const QString& AFileName, TFileRegistryFolderType AFolderType)
{
    LoadFromFile(AObject, GetRegistryFileName(AFileName, AFolderType));
}

TRegistryPlace RegistryPathToFileName(const QString& AFileName, TRegistryRootKey ARegKey, const QString& ARegPath)
{
    static const char* const names[] = {"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
                                        "HKEY_USERS",            "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                        "HKEY_DYN_DATA"};
    // Only the current-user and local-machine keys are accepted; any other key raises, named from
    // the table when in range.
    TRegistryPlace place{frftUser, QString()};
    if (ARegKey == HKEY_CURRENT_USER)
        place.FolderType = frftUser;
    else if (ARegKey == HKEY_LOCAL_MACHINE)
        place.FolderType = frftAdmin;
    else
        throw Exception(QStringLiteral("Key %1 is not supported for file persistance.")
                            .arg(ARegKey >= 0 && ARegKey <= HKEY_DYN_DATA ? QLatin1String(names[ARegKey])
                                                                          : QLatin1String("?")));
    // Example: "A\B\C" and "f.xml" give "B/C/f.xml", as does "\A\B\C", whose leading empty part is
    // dropped too. An empty path gives "/f.xml".
    QStringList parts = ARegPath.split(u'\\');
    const bool leading = !parts.isEmpty() && parts.first().isEmpty();
    if (!parts.isEmpty())
        parts.removeFirst();
    if (leading && !parts.isEmpty())
        parts.removeFirst();
    place.FileName = parts.join(u'/') + u'/' + AFileName;
    return place;
}

void LoadFromFileRegistry(TSerializableObject& AObject, const QString& AFileName, TRegistryRootKey ARegKey,
                          const QString& ARegPath)
{
    const TRegistryPlace place = RegistryPathToFileName(AFileName, ARegKey, ARegPath);
    LoadFromFileRegistry(AObject, place.FileName, place.FolderType);
}

// Objects that know their file-registry file load it when they are complete.
void TSerializableObject::LoadFromFileRegistry(const QString& AFileName)
{
    // Loads from the given name only; no registry folder lookup is made.
    LoadFromFile(*this, AFileName);
}

} // namespace scribane
