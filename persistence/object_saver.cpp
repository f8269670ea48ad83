/*
 * Turns a serializable object into bytes in binary or XML form, and hands those bytes to a caller,
 * a stream or a file. Each public entry goes through buildSave. buildSave runs the object's checks
 * and BeforeSave, settles the version, refuses binary flag combinations the format cannot hold,
 * and then runs one ObjectWriter. The writer keeps a TSaveSerializationInfo cursor (current
 * instance, property, XML node and validation mirror) and writes either to its BinaryWriter or to
 * its XmlDocument. It writes the header, then each property record by value type, recursing into
 * held objects, string lists and object lists. SaveToBytes and SaveToStream call AfterSave once
 * the bytes exist, and SaveToStream only after its write succeeds.
 */
#include "persistence/object_saver.h"

#include "persistence/file_registry.h"
#include "persistence/obscuring.h"
#include "persistence/serializable_object.h"
#include "persistence/serialization_info.h"
#include "persistence/serializer_binary.h"
#include "persistence/serializer_xml.h"

#include "foundation/files/common_utils.h"
#include "foundation/files/file_stream_retry.h"
#include "foundation/files/paths.h"
#include "foundation/logging/logging.h"
#include "platform/rtl/float_text.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include "platform/system/whole_file.h"

#include <vector>

namespace scribane {

namespace {

// Marked noreturn, so switch defaults that call it need no return value after it.
[[noreturn]] void notImplemented(const QString& what)
{
    throw ENotImplemented(QStringLiteral("Not implemented: ") + what);
}

// Pops what a writer pushed on the cursor when it leaves, also on failure.
struct InstanceScope {
    // The scopes reset the cursor to null when they end, whether normally or by an exception. The
    // referenced info must outlive the scope.
    TSerializationInfo& info;
    InstanceScope(TSerializationInfo& i, QObject* o) : info(i) { info.SetCurrentInstance(o); }
    ~InstanceScope() { info.SetCurrentInstance(nullptr); }
};

// Holds the current property for as long as a held object or list is being written for it.
struct PropertyScope {
    TSerializationInfo& info;
    PropertyScope(TSerializationInfo& i, TSerializableObjectProperty* p) : info(i) { info.SetCurrentProperty(p); }
    ~PropertyScope() { info.SetCurrentProperty(nullptr); }
};

// The value of a published property as the writer stores it in its record.
QVariant publishedValue(const TSerializableObject& AObject, const TPropInfo& p)
{
    // Enumerations, sets and strings are read as text (the true argument). Chars are cut to 16
    // bits. An unsigned int64 keeps its bit pattern as signed: for example 2^64-1 is stored as -1.
    // Class properties give an empty variant because writeProperty reads them with GetObjectProp.
    switch (p.Kind) {
    case tkInteger: return GetPropValue(&AObject, p, false).toLongLong();
    case tkChar:
    case tkWChar: return static_cast<quint16>(GetPropValue(&AObject, p, false).toLongLong());
    case tkEnumeration:
    case tkSet:
    case tkString: return GetPropValue(&AObject, p, true).toString();
    case tkFloat: return GetPropValue(&AObject, p, false).toDouble();
    case tkVariant: return VariantToText(GetPropValue(&AObject, p, false));
    case tkInt64: {
        const QVariant v = GetPropValue(&AObject, p, false);
        return p.Unsigned ? static_cast<qint64>(v.toULongLong()) : v.toLongLong();
    }
    case tkClass: return QVariant();
    default: notImplemented(p.Name);
    }
}

// Used once: the constructor fixes mode, version and flags, then save is called a single time.
class ObjectWriter {
public:
    ObjectWriter(TSerializationMode AMode, TSerializationFlags AFlags, int AVersion)
    {
        info.SaveMode = AMode;
        info.IndentLevel = 0;
        info.Version = AVersion;
        info.SetSaveFlags(AFlags);
    }

    // Binary output is returned as it is. XML output is serialized first, and AfterSaveXmlStream
    // then gets a read/write buffer over those same bytes at position 0. Whatever it writes
    // changes the returned array.
    QByteArray save(TSerializableObject& AObject)
    {
        writeHeader(AObject);
        ++info.IndentLevel;
        writeObject(AObject);
        --info.IndentLevel;
        if (!xml())
            return bin.data();
        FinishXmlDocument(doc, info);
        QByteArray bytes = doc.toByteArray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        AObject.AfterSaveXmlStream(buffer);
        return bytes;
    }

private:
    // Every mode other than smXML takes the binary path. buildSave lets through only smBinary and
    // smXML.
    bool xml() const { return info.SaveMode == smXML; }

    // The stored form of a text by the file's and the property's obscuring.
    QString storedText(const QString& AText, TPropertySerializationFlags AFlags) const
    {
        // File-wide obscuring overrides the property flag. An empty text under the property flag
        // alone is kept as it is.
        if (info.Obscured())
            return ObscuredWholeForm(AText);
        if (AFlags.contains(psfObscured) && !AText.isEmpty())
            return ObscuredSuffixedForm(AText);
        return AText;
    }

    // The binary header is the version as int32, then a bool for obscuring in version 1 or the
    // flags as int64 in later versions, then the signature string. In XML the root element name
    // depends on class, version and compactness. A validation element hangs under the root when
    // HasSerInfo is set.
    void writeHeader(TSerializableObject& AObject)
    {
        if (!xml()) {
            bin.writeInt32(info.Version);
            if (info.Version == 1)
                bin.writeBool(info.Obscured());
            else
                bin.writeInt64(info.FlagsAsInt64());
            writeStringValue(QStringLiteral("Signature"), SerializerSignature(), {});
            return;
        }
        const QString root =
            TSerializableObject::GetRootElementName(ClassInfoOf(&AObject), info.Version, info.Compact());
        StartXmlDocument(doc, info, root, AObject.XmlHeaderComment());
        if (info.HasSerInfo())
            info.PushSerInfo(doc.root()->appendElement(QStringLiteral("SerializationInfo")));
        info.SetXmlNode(doc.root());
    }

    // ---- value writers

    void writeXmlStringValue(const QString& AName, const QString& AText, TPropertySerializationFlags AFlags)
    {
        // Version 1 XML never obscures, by neither the file-wide flag nor the property flag.
        const QString stored = info.Version == 1 ? AText : storedText(AText, AFlags);
        XmlNode* node = info.NodeNew(AName);
        if (AFlags.contains(psfCDATA))
            node->appendCData(stored);
        else
            node->setText(stored);
    }

    // Binary values carry no name, so a reader must expect the values in exactly this order.
    void writeStringValue(const QString& AName, const QString& AText, TPropertySerializationFlags AFlags)
    {
        if (xml())
            writeXmlStringValue(AName, AText, AFlags);
        else
            bin.writeString(storedText(AText, AFlags));
    }

    void writeIntegerValue(const QString& AName, qint32 AValue, TPropertySerializationFlags AFlags)
    {
        if (xml())
            writeXmlStringValue(AName, QString::number(AValue), AFlags);
        else
            bin.writeInt32(AValue);
    }

    void writeWordValue(const QString& AName, quint16 AValue, TPropertySerializationFlags AFlags)
    {
        if (xml())
            writeXmlStringValue(AName, QString::number(AValue), AFlags);
        else
            bin.writeUInt16(AValue);
    }

    // XML stores booleans as the words True and False. Binary stores them through writeBool.
    void writeBooleanValue(const QString& AName, bool AValue, TPropertySerializationFlags AFlags)
    {
        if (xml())
            writeXmlStringValue(AName, AValue ? QStringLiteral("True") : QStringLiteral("False"), AFlags);
        else
            bin.writeBool(AValue);
    }

    void writeFloatValue(const QString& AName, double AValue, TPropertySerializationFlags AFlags)
    {
        if (xml())
            writeXmlStringValue(AName, SerializerFloatToText(AValue), AFlags);
        else
            bin.writeDouble(AValue);
    }

    void writeInt64Value(const QString& AName, qint64 AValue, TPropertySerializationFlags AFlags)
    {
        if (xml())
            writeXmlStringValue(AName, QString::number(AValue), AFlags);
        else
            bin.writeInt64(AValue);
    }

    // An element that becomes the current node (its mirror follows it).
    void enterNew(const QString& AName) { info.SetXmlNode(info.XmlNode()->appendElement(AName)); }
    // Passing null pops the element the matching enterNew pushed, so each enterNew needs exactly
    // one leave.
    void leave() { info.SetXmlNode(nullptr); }

    // ---- objects

    void writeObject(TSerializableObject& AObject)
    {
        InstanceScope instance(info, &AObject);
        const int count = AObject.AllPropertyCount();
        // A non-compact save writes ClassName and PropCount. A compact save writes ClassName only
        // for list elements in versions above 2 without validation, and writes nothing at all
        // otherwise.
        if (!info.Compact()) {
            writeStringValue(QStringLiteral("ClassName"), AObject.ActualClassName(), {});
            writeIntegerValue(QStringLiteral("PropCount"), count, {});
        } else if (info.Version > 2 && info.CurrentInstanceIsListElement() && !info.HasSerInfo()) {
            writeStringValue(QStringLiteral("ClassName"), AObject.ActualClassName(), {});
        }
        // In compact XML with validation, the class name and count go onto the mirror node instead
        // of into the data.
        if (xml() && info.Compact() && info.HasSerInfo())
            TSerializationInfo::AddSerInfo(info.SerInfo(), {QStringLiteral("ClassName"), AObject.ActualClassName(),
                                                            QStringLiteral("PropCount"), QString::number(count)});
        // Non-compact XML nests each property under Properties/<index>: for example, the third
        // property goes under Properties/2.
        const bool wrapped = xml() && !info.Compact();
        if (wrapped)
            enterNew(QStringLiteral("Properties"));
        if (!info.Compact())
            ++info.IndentLevel;
        for (int i = 0; i < count; ++i) {
            TSerializableObjectProperty* record = AObject.AllProperty(i);
            // Published records get their type refreshed before the name is encoded. Dynamic
            // records keep the type they were loaded with.
            if (record->PropInfo)
                record->ValueType = AObject.GetValueType(record->PropInfo);
            if (wrapped)
                enterNew(QString::number(i));
            const QString persistName = EncodePropertyName(record, info);
            if (!info.Compact()) {
                writeStringValue(QStringLiteral("PropName"), persistName, {});
                writeIntegerValue(QStringLiteral("PropIndex"), i, {});
                writeWordValue(QStringLiteral("ValueType"), static_cast<quint16>(record->ValueType), {});
            }
            writeProperty(AObject, record);
            if (info.HasSerInfo()) {
                // Binary saves with validation are refused before writing starts.
                XmlNode* mirror = info.SerInfo();
                // Annotates the mirror's last element, which is the one just written for this
                // property, with its name, index and type. Nothing is annotated when the mirror
                // has no elements.
                if (mirror->elementCount() > 0)
                    TSerializationInfo::AddSerInfo(
                        mirror->elementAt(mirror->elementCount() - 1),
                        {QStringLiteral("PropName"), persistName, QStringLiteral("PropIndex"), QString::number(i),
                         QStringLiteral("ValueType"), QString::number(static_cast<int>(record->ValueType))});
            }
            if (wrapped)
                leave();
        }
        if (!info.Compact())
            --info.IndentLevel;
        if (wrapped)
            leave();
    }

    void writeProperty(TSerializableObject& AObject, TSerializableObjectProperty* ARecord)
    {
        QObject* held = nullptr;
        // Published properties are read afresh into the record: class kinds into ObjectValue, all
        // others into Value. Dynamic records write the ObjectValue and Value they already hold.
        if (const TPropInfo* p = ARecord->PropInfo) {
            ARecord->ValueType = AObject.GetValueType(p);
            if (p->Kind == tkClass) {
                held = GetObjectProp(&AObject, *p);
                ARecord->ObjectValue = held;
            } else {
                ARecord->Value = publishedValue(AObject, *p);
            }
        } else {
            held = ARecord->ObjectValue;
        }
        // From version 3 on, non-compact saves have already written PropName, so the value element
        // gets the generic name PropValue. Compact saves and earlier versions name the value
        // element after the property.
        const QString name = (info.Compact() || info.Version < 3) ? GetPropertyElementName(ARecord, info)
                                                                  : QStringLiteral("PropValue");
        const TPropertySerializationFlags flags = ARecord->Flags();
        const QVariant& value = ARecord->Value;
        // An svtInteger value is cut to 32 bits, and an svtWord value to 16 bits.
        switch (ARecord->ValueType) {
        case svtString: writeStringValue(name, VariantToText(value), flags); break;
        case svtInteger: writeIntegerValue(name, static_cast<qint32>(value.toLongLong()), flags); break;
        case svtWord: writeWordValue(name, static_cast<quint16>(value.toLongLong()), flags); break;
        case svtBoolean: writeBooleanValue(name, value.toBool(), flags); break;
        case svtFloat: writeFloatValue(name, value.toDouble(), flags); break;
        case svtInt64: writeInt64Value(name, value.toLongLong(), flags); break;
        case svtSerializableObject:
        case svtStringList:
        case svtObjectList:
            // Non-compact saves mark nil explicitly before any content. A non-nil holder is then
            // dispatched on its actual class.
            if (!info.Compact())
                writeBooleanValue(QStringLiteral("IsNil"), held == nullptr, {});
            if (held) {
                PropertyScope scope(info, ARecord);
                if (auto* object = qobject_cast<TSerializableObject*>(held))
                    writeListItem(name, object);
                else if (auto* strings = qobject_cast<TStringList*>(held))
                    writeStrings(ARecord->Name, *strings, flags);
                else if (auto* list = qobject_cast<TObjectList*>(held))
                    writeList(ARecord->Name, *list);
                else
                    notImplemented(ShortClassName(held));
            } else if (info.Compact()) {
                // Compact binary saves holding nil are refused before writing starts.
                info.NodeNew(name)->setAttribute(QStringLiteral("IsNil"), QStringLiteral("True"));
            }
            break;
        default:
            notImplemented(ARecord->Name + QStringLiteral(": ") + ValueTypeName(ARecord->ValueType));
        }
    }

    // The object mode goes out as one byte in binary, or as the som attribute in XML. The
    // attribute is put on the validation mirror when there is one, on the item element when not
    // compact, and nowhere otherwise. Binary ignores AName.
    void writeListItem(const QString& AName, QObject* AObject)
    {
        const int mode = TSerializableObject::GetObjectMode(AObject);
        if (xml()) {
            enterNew(AName);
            const QString som = QString::number(mode);
            if (info.HasSerInfo())
                info.SerInfo()->setAttribute(QStringLiteral("som"), som);
            else if (!info.Compact())
                info.XmlNode()->setAttribute(QStringLiteral("som"), som);
        } else {
            bin.writeByte(static_cast<quint8>(mode));
        }
        // Mode 2 writes the full object. Mode 1 writes an empty object only below version 4. Any
        // other mode writes nothing after the mode.
        if (mode == 2)
            writeObject(*qobject_cast<TSerializableObject*>(AObject));
        else if (mode == 1 && info.Version < 4)
            writeEmptyObject(*AObject);
        if (xml())
            leave();
    }

    // After mode 1 readers of versions 1 to 3 expect an object: the class
    // name and no properties. Version 4 readers expect nothing.
    void writeEmptyObject(QObject& AObject)
    {
        // Mirrors the header of writeObject with zero properties. Non-compact XML adds an empty
        // Properties element.
        InstanceScope instance(info, &AObject);
        if (!info.Compact()) {
            writeStringValue(QStringLiteral("ClassName"), ShortClassName(&AObject), {});
            writeIntegerValue(QStringLiteral("PropCount"), 0, {});
            if (xml())
                info.NodeNew(QStringLiteral("Properties"));
        } else if (info.Version > 2 && info.CurrentInstanceIsListElement() && !info.HasSerInfo()) {
            writeStringValue(QStringLiteral("ClassName"), ShortClassName(&AObject), {});
        }
    }

    // AName: the property's name, from which the container's name is made.
    void writeList(const QString& AName, TObjectList& AList)
    {
        // Binary writes the count, then each item with its mode byte. For example, two items in
        // non-compact XML give Count=2, then container/0/item and container/1/item.
        const int count = AList.Count();
        if (!xml()) {
            bin.writeInt32(count);
            for (int i = 0; i < count; ++i)
                writeListItem(QString(), AList.Items(i));
            return;
        }
        if (!info.Compact())
            writeIntegerValue(QStringLiteral("Count"), count, {});
        enterNew(GetContainerElementName(info, AName));
        if (info.HasSerInfo())
            TSerializationInfo::AddSerInfo(info.SerInfo(), {QStringLiteral("Count"), QString::number(count)});
        for (int i = 0; i < count; ++i) {
            if (!info.Compact())
                enterNew(QString::number(i));
            writeListItem(GetContainerItemName(), AList.Items(i));
            if (!info.Compact())
                leave();
        }
        leave();
    }

    void writeStrings(const QString& AName, TStringList& AStrings, TPropertySerializationFlags AFlags)
    {
        const int count = AStrings.Count();
        if (!xml()) {
            bin.writeInt32(count);
            for (int i = 0; i < count; ++i) {
                // Binary writes each line's text, then the mode (and object, if any) of the object
                // attached to that line.
                bin.writeString(storedText(AStrings.Strings(i), AFlags));
                writeListItem(QString(), AStrings.Objects(i));
            }
            return;
        }
        if (!info.Compact())
            writeIntegerValue(QStringLiteral("Count"), count, {});
        enterNew(GetContainerElementName(info, AName));
        if (info.HasSerInfo())
            TSerializationInfo::AddSerInfo(info.SerInfo(), {QStringLiteral("Count"), QString::number(count)});
        // Compact saves of versions 1 and 2 put the line text into the item element itself, with
        // no separate Str element.
        const bool lineInItem = info.Compact() && info.Version < 3;
        for (int i = 0; i < count; ++i) {
            if (lineInItem) {
                writeListItem(GetContainerItemName(), AStrings.Objects(i));
                // The line's text goes first into its own item element.
                XmlNode* item = info.XmlNode()->elementAt(info.XmlNode()->elementCount() - 1);
                const QString text = AStrings.Strings(i);
                // Empty lines add no text node, so the item holds only what writeListItem put
                // there.
                if (!text.isEmpty())
                    item->insertChild(0, std::make_unique<XmlNode>(XmlNode::Kind::Text, QString(), text));
                continue;
            }
            enterNew(QString::number(i));
            writeStringValue(QStringLiteral("Str"), AStrings.Strings(i), AFlags);
            writeListItem(GetContainerItemName(), AStrings.Objects(i));
            leave();
        }
        leave();
    }

public:
    // The cursor and both targets are public; save reads bin or doc depending on the mode.
    TSaveSerializationInfo info;
    BinaryWriter bin;
    XmlDocument doc;
};

// 0 selects the object's own version, and any value up to that version is used as given. For
// example, with own version 3, enforcing 2 gives 2. Enforcing 4 raises the second message, and
// enforcing 5 raises the first, citing 4. Negative values are refused.
int settleVersion(const TSerializableObject& AObject, int AEnforceVersion)
{
    const int own = AObject.GetSerializationVersion();
    if (AEnforceVersion < 0)
        throw ENotSupported(QStringLiteral("Not supported: EnforceVersion must be 0 or positive"));
    if (AEnforceVersion == 0)
        return own;
    if (AEnforceVersion <= own)
        return AEnforceVersion;
    if (AEnforceVersion > 4)
        throw ENotSupported(QStringLiteral("Not supported: EnforceVersion %1 must be smaller or equal to current "
                                           "serializer version %2")
                                .arg(AEnforceVersion)
                                .arg(4));
    throw ENotSupported(QStringLiteral("Not supported: Version %1 must be smaller or equal to supported version %2")
                            .arg(AEnforceVersion)
                            .arg(own));
}

// The first object, string-list or object-list property holding nothing, in
// AObject or anything it holds; none when there is none.
const TSerializableObjectProperty* findNilComplexProperty(const TSerializableObject& AObject)
{
    // Depth first: a record holding nothing is returned at once. Otherwise the search goes into
    // every serializable item that HeldItems reports for the holder.
    for (int i = 0; i < AObject.AllPropertyCount(); ++i) {
        const TSerializableObjectProperty* record = AObject.AllProperty(i);
        const TSerializableValueType type =
            record->PropInfo ? AObject.GetValueType(record->PropInfo) : record->ValueType;
        if (!IsComplexValueType(type))
            continue;
        const QObject* held = record->CurrentObjectValue();
        if (!held)
            return record;
        const std::vector<const QObject*> items = HeldItems(held);
        for (const QObject* item : items)
            if (const auto* object = qobject_cast<const TSerializableObject*>(item))
                if (const TSerializableObjectProperty* found = findNilComplexProperty(*object))
                    return found;
    }
    return nullptr;
}

// The binary form has no validation tree and no compact form of nil: such a
// save is refused before anything is written. An object without properties
// needs neither and saves.
void checkBinaryFlags(const TSerializableObject& AObject, TSerializationFlags AFlags)
{
    // Validation is refused only when there is at least one property. Without sfCompact, nil
    // holders are allowed, because IsNil records them.
    if (AFlags.contains(sfCompactValidation) && AObject.AllPropertyCount() > 0)
        throw ENotSupported(QStringLiteral("Not supported: CompactValidation in binary mode"));
    if (!AFlags.contains(sfCompact))
        return;
    if (const TSerializableObjectProperty* record = findNilComplexProperty(AObject))
        throw ENotSupported(
            QStringLiteral("Not supported: nil value of property %1 in compact binary mode").arg(record->Name));
}

} // namespace

QString SerializerFloatToText(double AValue)
{
    // Every XML float passes through here with the fixed argument 15, so all float values are
    // formatted the same way.
    return floatToStr(AValue, 15);
}

namespace {

// Every step of a save up to (not including) the copy to the target and AfterSave.
QByteArray buildSave(TSerializableObject& AObject, TSerializationMode ASaveMode, TSerializationFlags ASaveFlags,
                     int AEnforceVersion)
{
    // These checks and BeforeSave come before the mode check, so BeforeSave has already run when
    // an unsupported mode throws. The binary flag checks run before the writer exists, so a
    // refusal leaves no partial output.
    AObject.CheckSupportedVersion();
    RefuseAttributeMode(AObject);
    AObject.BeforeSave();
    if (ASaveMode != smBinary && ASaveMode != smXML)
        notImplemented(QString());
    const int version = settleVersion(AObject, AEnforceVersion);
    if (ASaveMode == smBinary)
        checkBinaryFlags(AObject, ASaveFlags);
    ObjectWriter writer(ASaveMode, ASaveFlags, version);
    return writer.save(AObject);
}

} // namespace

QByteArray SaveToBytes(TSerializableObject& AObject, TSerializationMode ASaveMode, TSerializationFlags ASaveFlags,
                       int AEnforceVersion)
{
    // AfterSave is reached only when buildSave returned without throwing.
    QByteArray bytes = buildSave(AObject, ASaveMode, ASaveFlags, AEnforceVersion);
    AObject.AfterSave();
    return bytes;
}

void SaveToStream(TSerializableObject& AObject, QIODevice& AStream, TSerializationMode ASaveMode,
                  TSerializationFlags ASaveFlags, int AEnforceVersion)
{
    const QByteArray bytes = buildSave(AObject, ASaveMode, ASaveFlags, AEnforceVersion);
    // A short write raises, and AfterSave is then skipped.
    if (AStream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error: ") + AStream.errorString());
    AObject.AfterSave();
}

void SaveToFile(TSerializableObject& AObject, const QString& AFileName, TSerializationMode ASaveMode,
                TSerializationFlags ASaveFlags, int AEnforceVersion)
{
    // A name without a folder part is refused. mkpath also succeeds when the folder already
    // exists. The bytes are built, and AfterSave is called, before the file is opened, so a file
    // error is raised after AfterSave has run.
    DefaultLogger()->logDebug(QStringLiteral("saving %1 to file %2").arg(AObject.ActualClassName(), AFileName));
    const QString folder = extractFilePath(AFileName);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Unable to create directory \"%1\"").arg(folder) + AllUsersFolderWriteHint(AFileName));
    const QByteArray bytes = SaveToBytes(AObject, ASaveMode, ASaveFlags, AEnforceVersion);
    // An existing file is locked while it is replaced; one another process
    // holds is waited for a moment.
    std::unique_ptr<QFile> held;
    // held stays open until the function returns, which keeps the file locked across the write and
    // commit.
    if (QFileInfo(AFileName).isWritable())
        held = OpenFileStreamRetry(AFileName, QIODevice::ReadWrite, 3, 50);
    platform::WholeFile file(AFileName);
    if (!file.open())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString())
                            + AllUsersFolderWriteHint(AFileName));
    // Nothing counts as written until commit succeeds. A failed write or commit raises with the
    // file's error text.
    if (!file.write(bytes) || !file.commit())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, file.errorString())
                          + AllUsersFolderWriteHint(AFileName));
}

void SaveToFileRegistry(TSerializableObject& AObject, TSerializationMode ASaveMode, TSerializationFlags ASaveFlags)
{
    // SaveToFile is called with version 0, so the object's own version was written. The loaded
    // state is set to match what was just saved.
    SaveToFileRegistry(AObject, AObject.RegistryFileName(), ASaveMode, ASaveFlags);
    AObject.SetLoadedVersion(AObject.GetSerializationVersion());
    AObject.SetLoadedFromFileRegistry(true);
    AObject.SetLoadedFlags(ASaveFlags);
    AObject.SetLoadedMode(ASaveMode);
    AObject.LinkUnder(&AObject);
}

void SaveToFileRegistry(TSerializableObject& AObject, const QString& AFileName, TSerializationMode ASaveMode,
                        TSerializationFlags ASaveFlags)
{
    SaveToFile(AObject, AFileName, ASaveMode, ASaveFlags, 0);
}

void SaveToFileRegistry(TSerializableObject& AObject, const QString& AFileName, TFileRegistryFolderType AFolderType,
                        TSerializationMode ASaveMode, TSerializationFlags ASaveFlags)
{
    // GetRegistryFileName turns the name and folder type into the full file path that is written.
    SaveToFile(AObject, GetRegistryFileName(AFileName, AFolderType), ASaveMode, ASaveFlags, 0);
}

QString ToString(TSerializableObject& AObject, TSerializationMode ASaveMode)
{
    // Saves with no flags at the object's own version, and reads the resulting bytes as UTF-8.
    return QString::fromUtf8(SaveToBytes(AObject, ASaveMode, {}, 0));
}

} // namespace scribane
