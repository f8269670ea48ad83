/*
 * Implements the base of persisted objects: a per-class cache of published property metadata,
 * property records built on first use, recorded defaults and on-disk renames, and the hooks and
 * queries the formats consult. AfterConstruction must run once after the most-derived constructor;
 * it re-lists the properties for the full class, checks types and recorded names, shares per-class
 * tables, applies defaults and creates managed objects. Published records are built from the
 * cached names and are placed before dynamic records added later, so lookups by name find a
 * published property first. Two process-wide maps, each guarded by its own mutex, hold the
 * per-class name cache and the shared tables.
 */
#include "persistence/serializable_object.h"

#include "persistence/object_creation.h"

#include "foundation/logging/logging.h"

#include <QFile>

#include <mutex>
#include <unordered_map>

namespace scribane {

namespace {

// Marked noreturn so that switch branches ending in it, as in GetValueType and GetObjectMode, need
// no return after the call.
[[noreturn]] void notImplemented(const QString& what)
{
    throw ENotImplemented(QStringLiteral("Not implemented: ") + what);
}

bool isSupportedVersion(int version)
{
    // Serialization versions 1 to 4 are accepted; SetFlags refuses any other.
    return version >= 1 && version <= 4;
}

} // namespace

// ---------------------------------------------------------------------------
// TSerializableObjectProperty

TSerializableObjectProperty::TSerializableObjectProperty(TSerializableObject* AOwner, const QString& AName,
                                                         const TPropInfo* APropInfo, TSerializableValueType AValueType,
                                                         const QVariant& AValue, QObject* AObjectValue,
                                                         TPropertySerializationFlags AFlags)
    : Name(AName), Value(AValue), ObjectValue(AObjectValue), ValueType(AValueType), PropInfo(APropInfo), FOwner(AOwner)
{
    // Every record is built through SetFlags, so constructing any record raises unless the owner's
    // serialization version is in range; version 5, for example, raises "Not implemented: 5".
    SetFlags(AFlags);
}

TSerializableObjectProperty::~TSerializableObjectProperty()
{
    // Only records flagged as owners free their object; shared objects are left to their other
    // holders.
    if (OwnsObjectValue)
        delete ObjectValue;
}

void TSerializableObjectProperty::SetFlags(TPropertySerializationFlags AFlags)
{
    const int version = FOwner->GetSerializationVersion();
    if (!isSupportedVersion(version))
        notImplemented(QString::number(version));
    FFlags = AFlags;
}

QVariant TSerializableObjectProperty::CurrentValue() const
{
    // A published record reads the live property each time, so its Value field plays no part here.
    if (PropInfo)
        return GetPropValue(FOwner, *PropInfo, false);
    return Value;
}

QObject* TSerializableObjectProperty::CurrentObjectValue() const
{
    // Same split as CurrentValue: a published property's getter wins over the stored ObjectValue.
    if (PropInfo)
        return GetObjectProp(FOwner, *PropInfo);
    return ObjectValue;
}

// ---------------------------------------------------------------------------
// TNameValueList

void TNameValueList::SetValue(const QString& name, const QString& value)
{
    // Linear scan; the first pair whose name matches ignoring case is overwritten and keeps its
    // original spelling, so SetValue("ITEM", x) after SetValue("Item", y) leaves one pair named
    // "Item".
    for (auto& pair : FPairs)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    // No match, so a new pair is appended and insertion order is kept.
    FPairs.append({name, value});
}

QString TNameValueList::Value(const QString& name) const
{
    for (const auto& pair : FPairs)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    // A missing name and a stored empty value both give an empty string; use Contains to tell them
    // apart.
    return {};
}

bool TNameValueList::Contains(const QString& name) const
{
    for (const auto& pair : FPairs)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Construction

TSerializableObject::TSerializableObject(QObject* AOwner) : TComponent(AOwner) {}

// Lets a subclass turn off the automatic creation and parenting of objects held by object-typed
// properties.
TSerializableObject::TSerializableObject(QObject* AOwner, bool AManageObjectProperties)
    : TComponent(AOwner), FManageObjectProperties(AManageObjectProperties)
{
}

// Objects held by managed properties are children of this object and go with
// it; dynamic records free only the objects they own.
TSerializableObject::~TSerializableObject() = default;

void TSerializableObject::AfterConstruction()
{
    // Guards against a second call, for example from both a factory and Clone.
    if (FConstructed)
        return;
    // During a base constructor metaObject() gives the base class, so names listed then cover only
    // the base's properties and are listed again here for the full class.
    if (FEnumeratedClass != metaObject()) {
        EnumerateClass();
        // Records made while a base class was being constructed are the
        // base class's: made again for the whole class.
        if (FRecordsBuilt)
            BuildPublishedRecords();
    }
    // Every published property has a value type this serializer knows
    // (the records are made when first asked for).
    for (const QString& name : FPropertyNames)
        GetValueType(FProperties.value(name));
    // Names recorded by the constructors must be published properties.
    for (auto it = FDefaultPropValues.cbegin(); it != FDefaultPropValues.cend(); ++it)
        PropInfoByName(it.key());
    // Constructors record on-disk names against the spelling they were given; this rebuilds the
    // reverse map with the declared spelling, and PropInfoByName raises EListError for a name that
    // is not published.
    QHash<QString, QString> unpersist;
    for (auto it = FPersistNames.cbegin(); it != FPersistNames.cend(); ++it)
        unpersist.insert(it.value(), PropInfoByName(it.key())->Name);
    FUnPersistNames = unpersist;
    // Sharing runs after the reverse map is final, so equal tables compare equal across objects of
    // the class.
    ShareClassTables();

    // Defaults are written before managed objects are made, and both come before FConstructed is
    // set, so SetDefaultPropertyValue and SetPersistName skip their name checks until this point.
    ApplyDefaultPropertyValues();
    if (FManageObjectProperties)
        CreateManagedObjects();
    FConstructed = true;
    // A registry file is loaded only after construction has finished, and only when a name is set
    // and the file exists.
    if (!FRegistryFileName.isEmpty() && QFile::exists(FRegistryFileName))
        LoadFromFileRegistry(FRegistryFileName);
}

void TSerializableObject::EnsurePublishedNames() const
{
    // Lazy caching behind const accessors; the const_cast lets read-only calls fill the per-class
    // name cache on first use.
    if (!FEnumeratedClass)
        const_cast<TSerializableObject*>(this)->EnumerateClass();
}

void TSerializableObject::EnsurePublishedRecords() const
{
    EnsurePublishedNames();
    // Records are built once; later calls only check the flag.
    if (!FRecordsBuilt)
        const_cast<TSerializableObject*>(this)->BuildPublishedRecords();
}

namespace {

// The published properties of a class by lower-cased name, made once per
// class and shared (implicitly) by all its objects: a list of a hundred
// thousand objects holds them once.
struct PublishedNames {
    // Lower-cased names in declaration order, base classes first; this order becomes the order of
    // the published records.
    QStringList lowerNames;
    // Points into the metadata returned by PublishedProperties; the key is the lower-cased name,
    // so lookups ignore case.
    QHash<QString, const TPropInfo*> byName;
};

bool isRecorded(const TPropInfo& p)
{
    // Tag is never recorded, whichever class declares it.
    if (p.Name == u"Tag")
        return false;
    // Name is left out only when TComponent declares it; a subclass that declares its own Name
    // property has it recorded.
    return !(p.Name == u"Name" && p.DeclaringClass == &TComponent::staticMetaObject);
}

const PublishedNames& publishedNames(const QMetaObject* meta)
{
    // A single mutex serialises every class's first fill; later calls only take the lock for the
    // lookup.
    static std::mutex lock;
    static std::unordered_map<const QMetaObject*, PublishedNames> classes;
    std::lock_guard guard(lock);
    // try_emplace inserts an empty entry only for an unseen class; unordered_map nodes do not move
    // on rehash and entries are never removed, so the returned reference stays valid after the
    // lock is released.
    auto [found, added] = classes.try_emplace(meta);
    if (added) {
        for (const TPropInfo& p : PublishedProperties(meta)) {
            if (!isRecorded(p))
                continue;
            const QString lower = p.Name.toLower();
            found->second.lowerNames << lower;
            found->second.byName.insert(lower, &p);
        }
    }
    // Entries are written only while being added, so readers outside the lock see a finished
    // table.
    return found->second;
}

// The defaults and on-disk names the objects of a class record in their
// constructors, kept once per class: an object whose tables are the same
// holds the class's (implicitly shared) copies, so a list of a hundred
// thousand objects holds them once.
struct ClassTables {
    // The three tables mirror the object's FDefaultPropValues, FPersistNames and FUnPersistNames.
    QHash<QString, QVariant> defaults;
    QHash<QString, QString> persistNames;
    QHash<QString, QString> unpersistNames;
};

} // namespace

void TSerializableObject::EnumerateClass()
{
    const QMetaObject* meta = metaObject();
    // Recorded before the lookup so AfterConstruction can tell whether the names listed match the
    // most-derived class.
    FEnumeratedClass = meta;
    const PublishedNames& names = publishedNames(meta);
    // Plain assignment of the cached lists, so every object of a class refers to the same data
    // through Qt's implicit sharing.
    FPropertyNames = names.lowerNames;
    FProperties = names.byName;
}

void TSerializableObject::ShareClassTables()
{
    static std::mutex lock;
    static std::unordered_map<const QMetaObject*, ClassTables> classes;
    std::lock_guard guard(lock);
    // The first object of a class to get here stores its tables as the shared copy.
    auto [found, added] = classes.try_emplace(metaObject());
    ClassTables& shared = found->second;
    // When this object's tables match the stored ones it drops its own copies and takes the shared
    // ones, so equal tables are held once.
    if (!added && shared.defaults == FDefaultPropValues && shared.persistNames == FPersistNames &&
        shared.unpersistNames == FUnPersistNames) {
        FDefaultPropValues = shared.defaults;
        FPersistNames = shared.persistNames;
        FUnPersistNames = shared.unpersistNames;
        return;
    }
    // A first object, or one whose constructor recorded different values, replaces the stored
    // copy; later objects are compared against the newest tables.
    shared = ClassTables{FDefaultPropValues, FPersistNames, FUnPersistNames};
}

void TSerializableObject::BuildPublishedRecords()
{
    // Dynamic records added before the object was complete stay, after the
    // published ones.
    std::vector<std::unique_ptr<TSerializableObjectProperty>> dynamic;
    // Dynamic records are moved aside with their values and ownership intact; published ones are
    // thrown away and made again.
    for (auto& record : FAllProperties)
        if (!record->IsPublished())
            dynamic.push_back(std::move(record));
    FAllProperties.clear();
    // The pointer may refer to a destroyed published record, so it is cleared; the attribute mode
    // must be set again to choose a complex property.
    FComplexPropertyAsAttribute = nullptr;

    EnsurePublishedNames();
    FAllProperties.reserve(static_cast<std::size_t>(FPropertyNames.size()) + dynamic.size());
    for (const QString& name : FPropertyNames) {
        const TPropInfo* p = FProperties.value(name);
        // Published records start with no stored value and empty flags; their values are always
        // read from the property itself.
        FAllProperties.push_back(std::make_unique<TSerializableObjectProperty>(this, p->Name, p, GetValueType(p),
                                                                              QVariant(), nullptr,
                                                                              TPropertySerializationFlags()));
    }
    for (auto& record : dynamic)
        FAllProperties.push_back(std::move(record));
    FRecordsBuilt = true;
}

void TSerializableObject::CreateManagedObjects()
{
    for (const QString& name : FPropertyNames) {
        const TPropInfo* p = FProperties.value(name);
        // Only object-typed properties that hold nothing yet get an object; an object set by the
        // constructor is kept.
        if (p->Kind != tkClass || GetObjectProp(this, *p))
            continue;
        const TClassInfo* declared = ClassInfoOf(p->DeclaredClass);
        // The CreatePropertyObject hook is asked first; a null result falls back to a new object
        // of the declared class.
        QObject* object = CreatePropertyObject(p->Name, declared);
        std::unique_ptr<QObject> created;
        if (!object) {
            // The unique_ptr frees the new object if a later step throws before it has a parent.
            created = CreateInstanceOfClass(declared);
            if (!created)
                notImplemented(ShortClassName(p->DeclaredClass) + QStringLiteral(" for ") + p->Name);
            object = created.get();
            // Lists created here own their items, so objects they hold are freed with the list.
            if (auto* strings = qobject_cast<TStringList*>(object))
                strings->SetOwnsObjects(true);
            else if (auto* list = qobject_cast<TObjectList*>(object))
                list->SetOwnsObjects(true);
        }
        // A hook-supplied object that already has a parent keeps it; any other becomes a child of
        // this object and is freed with it.
        if (!object->parent())
            object->setParent(this);
        SetObjectProp(this, *p, object);
        // Ownership has passed to the parent by now; releasing prevents a second delete. For a
        // hook-supplied object the pointer is empty and this does nothing.
        created.release();
    }
}

// ---------------------------------------------------------------------------
// Records

int TSerializableObject::AllPropertyCount() const
{
    EnsurePublishedRecords();
    // Published records first, then dynamic ones in the order they were added.
    return static_cast<int>(FAllProperties.size());
}

TSerializableObjectProperty* TSerializableObject::AllProperty(int AIndex) const
{
    EnsurePublishedRecords();
    if (AIndex < 0 || AIndex >= static_cast<int>(FAllProperties.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return FAllProperties[static_cast<size_t>(AIndex)].get();
}

TSerializableObjectProperty* TSerializableObject::FindProp(const QString& AName) const
{
    // Returns before building records, so an empty name never forces the records to be made.
    if (AName.isEmpty())
        return nullptr;
    EnsurePublishedRecords();
    // Because published records come first, a dynamic record can never shadow a published one of
    // the same name.
    for (const auto& record : FAllProperties)
        if (record->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return record.get();
    return nullptr;
}

const TPropInfo* TSerializableObject::PropInfoByName(const QString& AName) const
{
    EnsurePublishedNames();
    // Names are stored lower-cased, so "title" and "TITLE" both find the Title property.
    if (const TPropInfo* p = FProperties.value(AName.toLower()))
        return p;
    throw EListError(QStringLiteral("Item not found: %1").arg(AName));
}

QStringList TSerializableObject::PropertyNames() const
{
    EnsurePublishedNames();
    return FPropertyNames;
}

TSerializableValueType TSerializableObject::GetValueType(const TPropInfo* APropInfo) const
{
    const TPropInfo& p = *APropInfo;
    switch (p.Kind) {
    case tkInteger:
        // Sizes of 1 or 2 bytes are written as a Word, 4 bytes as an Integer; any other size
        // raises.
        if (p.OrdinalSize <= 2)
            return svtWord;
        if (p.OrdinalSize == 4)
            return svtInteger;
        notImplemented(QString());
    case tkChar:
    case tkWChar: return svtWord;
    // Boolean enumerations are written as booleans; other enumerations are written as text.
    case tkEnumeration: return p.IsBoolean ? svtBoolean : svtString;
    case tkFloat: return svtFloat;
    case tkInt64: return svtInt64;
    case tkString:
    case tkSet:
    case tkVariant: return svtString;
    case tkClass:
        // Checked from the most specific base down; a class inheriting none of the three raises,
        // except on an anonymous object, where it stays unknown.
        if (InheritsFrom(p.DeclaredClass, &TSerializableObject::staticMetaObject))
            return svtSerializableObject;
        if (InheritsFrom(p.DeclaredClass, &TStringList::staticMetaObject))
            return svtStringList;
        if (InheritsFrom(p.DeclaredClass, &TObjectList::staticMetaObject))
            return svtObjectList;
        if (IsAnonymous())
            return svtUnknown;
        notImplemented(ShortClassName(p.DeclaredClass) + QStringLiteral(" for ") + p.Name);
    default: notImplemented(p.Name);
    }
}

void TSerializableObject::AddProperty(const QString& AName, TSerializableValueType AValueType, const QVariant& AValue,
                                      QObject* AObjectValue, TPropertySerializationFlags AFlags)
{
    // FindProp also builds the published records, so a new dynamic record goes after them and its
    // name cannot match an existing one, ignoring case.
    if (FindProp(AName))
        throw Exception(QStringLiteral("Property %1 already exists").arg(AName));
    FAllProperties.push_back(std::make_unique<TSerializableObjectProperty>(this, AName, nullptr, AValueType, AValue,
                                                                          AObjectValue, AFlags));
}

void TSerializableObject::DeleteProperty(const QString& AName)
{
    TSerializableObjectProperty* record = FindProp(AName);
    if (!record)
        return;
    // A published property belongs to the class and cannot be removed; a missing name is silently
    // ignored above.
    if (record->IsPublished())
        throw Exception(QStringLiteral("Cannot delete property %1 because it exists on the current class.").arg(AName));
    // Cleared before erasing so the attribute-mode pointer never outlives its record.
    if (record == FComplexPropertyAsAttribute)
        FComplexPropertyAsAttribute = nullptr;
    // Destroying the record frees its ObjectValue if it owns it.
    std::erase_if(FAllProperties, [record](const auto& r) { return r.get() == record; });
}

void TSerializableObject::ModifyProperty(const QString& AName, TSerializableValueType AValueType,
                                         const QVariant& AValue, QObject* AObjectValue)
{
    TSerializableObjectProperty* record = FindProp(AName);
    if (!record)
        throw Exception(QStringLiteral("Property %1 does not exists.").arg(AName));
    // A dynamic record takes all three values as given, type included.
    if (!record->IsPublished()) {
        record->ValueType = AValueType;
        record->ObjectValue = AObjectValue;
        record->Value = AValue;
        return;
    }
    // A published property's type comes from its declaration, so only a matching type is accepted;
    // the value then goes through the property's setter.
    if (AValueType != record->ValueType)
        throw Exception(
            QStringLiteral("Cannot change property %1 type because it exists on the current class.").arg(AName));
    if (record->PropInfo->Kind == tkClass)
        AssignPropertyObject(record, AObjectValue);
    else
        SetPropValue(this, *record->PropInfo, AValue);
}

void TSerializableObject::AssignPropertyObject(TSerializableObjectProperty* AProperty, QObject* AObject)
{
    // A dynamic record just stores the pointer; ownership stays with OwnsObjectValue.
    if (!AProperty->IsPublished()) {
        AProperty->ObjectValue = AObject;
        return;
    }
    SetObjectProp(this, *AProperty->PropInfo, AObject);
    // Parenting happens only when this object manages its objects and the object has no parent
    // yet.
    if (AObject && FManageObjectProperties && !AObject->parent())
        AObject->setParent(this);
}

// ---------------------------------------------------------------------------
// Defaults and on-disk names

void TSerializableObject::SetDefaultPropertyValue(const QString& AName, const QVariant& AValue)
{
    // Before construction ends the name is not checked; AfterConstruction checks every recorded
    // name later and raises EListError for an unknown one.
    if (FConstructed)
        PropInfoByName(AName);
    FDefaultPropValues.insert(AName.toLower(), AValue);
}

QVariant TSerializableObject::GetDefaultPropertyValue(const TPropInfo* APropInfo, const QVariant& ACurrent) const
{
    auto it = FDefaultPropValues.constFind(APropInfo->Name.toLower());
    // Without a recorded default the current value is returned, so applying defaults rewrites the
    // property with its own value.
    return it == FDefaultPropValues.cend() ? ACurrent : it.value();
}

void TSerializableObject::ApplyDefaultPropertyValues()
{
    // The published properties in the order of their records (which come
    // first), without making the records.
    EnsurePublishedNames();
    // Walks names rather than records so applying defaults never causes the records to be made.
    for (qsizetype i = 0; i < FPropertyNames.size(); ++i) {
        const TPropInfo& p = *FProperties.value(FPropertyNames[i]);
        try {
            switch (p.Kind) {
            case tkClass: continue;
            case tkInteger:
            case tkChar:
            case tkWChar:
            case tkEnumeration:
            case tkFloat:
            case tkString:
            case tkSet:
            case tkVariant:
            case tkInt64: {
                // Every simple property is written once through its setter, so setter side effects
                // run even when no default is recorded.
                const QVariant current = GetPropValue(this, p, true);
                SetPropValue(this, p, GetDefaultPropertyValue(&p, current));
                break;
            }
            // Any other property kind raises "Not implemented: " with the property's name and is
            // reported through the handler below.
            default: notImplemented(p.Name);
            }
        } catch (const Exception& e) {
            // The failure is logged, then raised again as a new Exception that carries the
            // property name, its position in the list and the original message, with the original
            // kept as inner exception.
            DefaultLogger()->logError(QStringLiteral("Cannot set default property value for: %1 (%2): %3")
                                          .arg(p.Name)
                                          .arg(static_cast<int>(i))
                                          .arg(e.message()));
            Exception error(QStringLiteral("Cannot set property value for: %1 (%2): %3")
                                .arg(p.Name)
                                .arg(static_cast<int>(i))
                                .arg(e.message()));
            error.withCurrentAsInner();
            throw error;
        }
    }
}

void TSerializableObject::SetPersistName(const QString& AName, const QString& APersistName)
{
    const QString key = AName.toLower();
    // Both directions must stay one-to-one: a property renamed twice, or two properties given the
    // same on-disk name, raises EListError.
    if (FPersistNames.contains(key) || FUnPersistNames.contains(APersistName))
        throw EListError(QStringLiteral("Duplicates not allowed"));
    QString declared = AName;
    // After construction the declared spelling is looked up at once; before it, AfterConstruction
    // fixes the spelling, so SetPersistName("title", "Caption") in a constructor maps "Caption"
    // back to "Title".
    if (FConstructed)
        declared = PropInfoByName(AName)->Name;
    FPersistNames.insert(key, APersistName);
    FUnPersistNames.insert(APersistName, declared);
}

QString TSerializableObject::GetPersistName(const TPropInfo* APropInfo) const
{
    // An unrenamed property is written under its declared name.
    return FPersistNames.value(APropInfo->Name.toLower(), APropInfo->Name);
}

QString TSerializableObject::GetUnPersistName(const QString& AName) const
{
    // Lookup here is case-sensitive on the on-disk name; a name with no entry is returned
    // unchanged.
    return FUnPersistNames.value(AName, AName);
}

QString TSerializableObject::GetPropertyPersistName(const TSerializableObjectProperty* AProperty) const
{
    // Dynamic records have no rename table entry and are always written under their own name.
    return AProperty->PropInfo ? GetPersistName(AProperty->PropInfo) : AProperty->Name;
}

// ---------------------------------------------------------------------------
// Attribute mode

void TSerializableObject::SetStorePropertiesAsAttributes(bool AValue)
{
    // A refused switch leaves the object without a complex property.
    FComplexPropertyAsAttribute = nullptr;
    // At most one record with a non-simple value type is allowed; it is remembered as the complex
    // property when the mode is switched on.
    TSerializableObjectProperty* complex = nullptr;
    if (AValue) {
        EnsurePublishedRecords();
        for (const auto& record : FAllProperties) {
            if (IsSimpleValueType(record->ValueType))
                continue;
            // A second complex record raises before either field is set, leaving the mode
            // unchanged and the complex pointer null.
            if (complex)
                throw ENotSupported(
                    QStringLiteral("Not supported: Property %1 is not a simple type and there is already another "
                                   "complex type which will be used as default (%2), so this one cannot be "
                                   "serialized as attribute.")
                        .arg(record->Name, complex->Name));
            complex = record.get();
        }
    }
    // Switching off never raises and leaves the complex pointer null.
    FComplexPropertyAsAttribute = complex;
    FStorePropertiesAsAttributes = AValue;
}

std::vector<const QObject*> HeldItems(const QObject* AHeld)
{
    std::vector<const QObject*> items;
    // A string list yields the object of each line, which may be null; an object list yields its
    // items; any other non-null object is its own single item; null yields none.
    if (const auto* strings = qobject_cast<const TStringList*>(AHeld)) {
        for (int j = 0; j < strings->Count(); ++j)
            items.push_back(strings->Objects(j));
    } else if (const auto* list = qobject_cast<const TObjectList*>(AHeld)) {
        for (int j = 0; j < list->Count(); ++j)
            items.push_back(list->Items(j));
    } else if (AHeld) {
        items.push_back(AHeld);
    }
    return items;
}

void RefuseAttributeMode(const TSerializableObject& AObject)
{
    // Checked on the object itself first, then on every object reachable through its complex
    // properties, depth first.
    if (AObject.StorePropertiesAsAttributes())
        throw ENotSupported(
            QStringLiteral("Not supported: StorePropertiesAsAttributes (%1)").arg(AObject.ActualClassName()));
    for (int i = 0; i < AObject.AllPropertyCount(); ++i) {
        const TSerializableObjectProperty* record = AObject.AllProperty(i);
        // For a published record the type comes from the declaration rather than the stored
        // ValueType, which SetPropertyValueType can change.
        const TSerializableValueType type =
            record->PropInfo ? AObject.GetValueType(record->PropInfo) : record->ValueType;
        if (!IsComplexValueType(type))
            continue;
        // Items that are not serializable objects, nulls included, are skipped because
        // qobject_cast gives null for them.
        for (const QObject* item : HeldItems(record->CurrentObjectValue()))
            if (const auto* object = qobject_cast<const TSerializableObject*>(item))
                RefuseAttributeMode(*object);
    }
}

// ---------------------------------------------------------------------------
// Anonymous objects

QString TSerializableObject::ActualClassName() const
{
    // An anonymous object reports the class it stands for; otherwise its own short class name.
    return FActualClassName.isEmpty() ? ShortClassName(this) : FActualClassName;
}

bool TSerializableObject::IsUnknown() const
{
    // True only when the anonymous object stands for one of the two base classes themselves.
    return FActualClassName == u"TSerializableObject" || FActualClassName == u"TVersionedSerializableObject";
}

// ---------------------------------------------------------------------------
// Hooks

QString TSerializableObject::XmlHeaderComment() const
{
    return QStringLiteral("https://www.quorvel.com");
}

QString TSerializableObject::EncodePropertyValue(const TPropInfo*, const QString& AValue) const
{
    // The default encode and decode hooks return the text unchanged; subclasses override them to
    // change how values are written or read.
    return AValue;
}

QString TSerializableObject::EncodeXmlPropertyValue(const TSerializableObjectProperty*, const QString& AValue) const
{
    return AValue;
}

QString TSerializableObject::DecodePropertyValue(const TPropInfo*, const QString& AValue) const
{
    return AValue;
}

QString TSerializableObject::DecodeXmlPropertyValue(const TSerializableObjectProperty*, const QString& AValue) const
{
    return AValue;
}

void TSerializableObject::SetPropertyValueType(TSerializableObjectProperty* AProperty,
                                               TSerializableValueType AValueType)
{
    // Changes only the stored type; RefuseAttributeMode still reads a published record's type from
    // its declaration.
    AProperty->ValueType = AValueType;
}

bool TSerializableObject::HandleUnknownProperty(const QString&, const XmlNode*, TSerializableValueType&, QVariant&,
                                                QObject*&, TPropertySerializationFlags&)
{
    // By default unknown elements are not kept as dynamic properties.
    return false;
}

void TSerializableObject::AfterSaveXmlStream(QIODevice&) {}

QObject* TSerializableObject::CreatePropertyObject(const QString&, const TClassInfo*)
{
    // Null asks CreateManagedObjects to create an object of the declared class itself.
    return nullptr;
}

QString TSerializableObject::GetPropertyClassName(const TSerializableObjectProperty* AProperty) const
{
    // A published record names its declared class even when it holds an object of a subclass.
    if (AProperty->PropInfo)
        return ShortClassName(AProperty->PropInfo->DeclaredClass);
    // A held anonymous object reports the class it stands for, not its own.
    if (const auto* held = qobject_cast<const TSerializableObject*>(AProperty->ObjectValue))
        return held->ActualClassName();
    return ShortClassName(AProperty->ObjectValue);
}

// ---------------------------------------------------------------------------
// Format-facing queries

int TSerializableObject::GetSerializationVersion() const
{
    const int version = ClassVersion();
    // Only a class at version 4 that was loaded from the file registry reports the loaded version;
    // a class version of 4 with a loaded version of 2 gives 2, and any other class version is
    // returned unchanged.
    if (version == 4 && FLoadedFromFileRegistry)
        return FLoadedVersion;
    return version;
}

QString TSerializableObject::GetRootElementName(const TClassInfo* AClass, int AVersion, bool ACompact)
{
    // The class's own root-name hook is used when it has one; otherwise the base's "object".
    const QString root = AClass->XmlRootName ? AClass->XmlRootName() : XmlRootName();
    // With version 3 and compact output, a class whose root is "object" uses its class name
    // instead; with version 2 the result stays "object".
    if (AVersion > 2 && ACompact && root == u"object")
        return AClass->ClassName();
    return root;
}

QString TSerializableObject::GetContainerNameForNode(const QString& ANodeName, int AVersion) const
{
    // A name mapped by the class wins; otherwise version 1 groups items under "Elements" and later
    // versions reuse the node name.
    if (FMapXmlNodeToContainerName.Contains(ANodeName))
        return FMapXmlNodeToContainerName.Value(ANodeName);
    return AVersion == 1 ? QStringLiteral("Elements") : ANodeName;
}

int TSerializableObject::GetObjectMode(const QObject* AObject)
{
    if (!AObject)
        return 0;
    // Checked before the property count because a serializable object publishes properties and
    // would otherwise raise.
    if (qobject_cast<const TSerializableObject*>(AObject))
        return 2;
    // An object with no published properties needs no property data.
    if (PublishedPropertyCount(AObject->metaObject()) == 0)
        return 1;
    notImplemented(ShortClassName(AObject));
}

} // namespace scribane
