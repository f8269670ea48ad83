// Copying, comparing and walking persisted objects, anonymous snapshots and
// lookups by property path.

#include "persistence/object_creation.h"
#include "persistence/serializable_object.h"

#include "foundation/logging/logging.h"

namespace scribane {

namespace {

[[noreturn]] void notImplemented(const QString& what)
{
    throw ENotImplemented(QStringLiteral("Not implemented: ") + what);
}

// Two nulls are equal. One null, or any object that is not serializable, makes the pair unequal,
// even when both pointers are the same object.
bool ObjectsEqual(const QObject* x, const QObject* y)
{
    if (!x && !y)
        return true;
    const auto* a = qobject_cast<const TSerializableObject*>(x);
    const auto* b = qobject_cast<const TSerializableObject*>(y);
    return a && b && TSerializableObject::AreComparable(a, b) && a->Equals(b);
}

// Object lists are equal only when their counts match and each pair at the same index passes
// ObjectsEqual, so order matters.
bool ListsEqual(const TObjectList& a, const TObjectList& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!ObjectsEqual(a.Items(i), b.Items(i)))
            return false;
    return true;
}

// Each line is compared by its text and by its attached object. For example, ["a"+null, "b"+X]
// equals ["a"+null, "b"+Y] only when X and Y are comparable and X->Equals(Y).
bool StringsEqual(const TStringList& a, const TStringList& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a.Strings(i) != b.Strings(i) || !ObjectsEqual(a.Objects(i), b.Objects(i)))
            return false;
    return true;
}

// A serializable item is deep-copied, including missing properties. Anything else becomes a null
// entry in the copy.
QObject* cloneItem(const QObject* item)
{
    if (const auto* object = qobject_cast<const TSerializableObject*>(item))
        return object->Clone(true).release();
    return nullptr;
}

// Appends to the target without clearing it, so copying into a list that already has entries keeps
// both sets.
void CopyList(const TObjectList& source, TObjectList& target)
{
    for (int i = 0; i < source.Count(); ++i)
        target.Add(cloneItem(source.Items(i)));
}

void CopyStrings(const TStringList& source, TStringList& target)
{
    for (int i = 0; i < source.Count(); ++i)
        target.AddObject(source.Strings(i), cloneItem(source.Objects(i)));
}

// Hands the file facts down to one held object of any supported kind.
void linkHeld(QObject* held, const TSerializableObject* parent)
{
    // Objects inside a held list or string list are linked under the parent that holds the list,
    // not under the list. Items that are not serializable are skipped, and a held object of any
    // other class throws.
    if (!held)
        return;
    if (auto* object = qobject_cast<TSerializableObject*>(held)) {
        object->LinkUnder(parent);
    } else if (auto* list = qobject_cast<TObjectList*>(held)) {
        for (int i = 0; i < list->Count(); ++i)
            if (auto* item = qobject_cast<TSerializableObject*>(list->Items(i)))
                item->LinkUnder(parent);
    } else if (auto* strings = qobject_cast<TStringList*>(held)) {
        for (int i = 0; i < strings->Count(); ++i)
            if (auto* item = qobject_cast<TSerializableObject*>(strings->Objects(i)))
                item->LinkUnder(parent);
    } else {
        notImplemented(ShortClassName(held));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Comparing

bool TSerializableObject::SameClass(const QObject* AObject1, const QObject* AObject2)
{
    // The short class names are compared first. After that, either side can match through its
    // ActualClassName, so an anonymous object made for class "X" matches a real X in either
    // argument order.
    const QString name1 = ShortClassName(AObject1);
    const QString name2 = ShortClassName(AObject2);
    if (name1 == name2)
        return true;
    if (const auto* s1 = qobject_cast<const TSerializableObject*>(AObject1); s1 && s1->ActualClassName() == name2)
        return true;
    if (const auto* s2 = qobject_cast<const TSerializableObject*>(AObject2); s2 && s2->ActualClassName() == name1)
        return true;
    return false;
}

bool TSerializableObject::AreComparable(const QObject* AObject1, const QObject* AObject2)
{
    if (SameClass(AObject1, AObject2))
        return true;
    const auto* s1 = qobject_cast<const TSerializableObject*>(AObject1);
    const auto* s2 = qobject_cast<const TSerializableObject*>(AObject2);
    // Objects of different classes are still comparable when both are serializable and either one
    // reports IsUnknown.
    return s1 && s2 && (s1->IsUnknown() || s2->IsUnknown());
}

bool TSerializableObject::Equals(const QObject* AObject) const
{
    const auto* other = qobject_cast<const TSerializableObject*>(AObject);
    if (!other)
        return false;
    // The records are built first, so FAllProperties and both counts cover published as well as
    // dynamic properties.
    EnsurePublishedRecords();
    // On a class or count mismatch, the names missing on each side are logged at debug level
    // before false is returned; values that differ are not logged.
    if (!AreComparable(this, other) || AllPropertyCount() != other->AllPropertyCount()) {
        TLogger* log = DefaultLogger();
        for (const auto& mine : FAllProperties)
            if (!other->FindProp(mine->Name))
                log->logDebug(QStringLiteral("    - %1 missing in AObject").arg(mine->Name));
        for (int i = 0; i < other->AllPropertyCount(); ++i)
            if (!FindProp(other->AllProperty(i)->Name))
                log->logDebug(QStringLiteral("    - %1 missing in Self").arg(other->AllProperty(i)->Name));
        return false;
    }
    // Matching is by name, so record order does not matter; even with equal counts, a name missing
    // on the other side fails.
    for (const auto& mine : FAllProperties) {
        const TSerializableObjectProperty* theirs = other->FindProp(mine->Name);
        if (!theirs)
            return false;
        if (IsSimpleValueType(mine->ValueType)) {
            if (!VariantsEqual(mine->CurrentValue(), theirs->CurrentValue()))
                return false;
            continue;
        }
        if (!IsComplexValueType(mine->ValueType))
            notImplemented(mine->Name);
        const QObject* a = mine->CurrentObjectValue();
        const QObject* b = theirs->CurrentObjectValue();
        if (!a && !b)
            continue;
        if (!a || !b)
            return false;
        bool equal = false;
        // String lists and object lists also need the same short class name on both sides. A held
        // object of any other kind leaves equal false.
        if (const auto* strings = qobject_cast<const TStringList*>(a)) {
            const auto* otherStrings = qobject_cast<const TStringList*>(b);
            equal = otherStrings && ShortClassName(a) == ShortClassName(b) && StringsEqual(*strings, *otherStrings);
        } else if (const auto* list = qobject_cast<const TObjectList*>(a)) {
            const auto* otherList = qobject_cast<const TObjectList*>(b);
            equal = otherList && ShortClassName(a) == ShortClassName(b) && ListsEqual(*list, *otherList);
        } else if (const auto* object = qobject_cast<const TSerializableObject*>(a)) {
            equal = AreComparable(a, b) && object->Equals(b);
        }
        if (!equal)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Copying

std::unique_ptr<TSerializableObject> TSerializableObject::Clone(bool AIncludeMissingProperties) const
{
    // A fresh instance of this object's runtime class is created from its class info, and a class
    // that cannot be created as a TSerializableObject throws. The copy is then filled by CopyFrom.
    auto copy = ownedAs<TSerializableObject>(CreateInstanceOfClass(ClassInfoOf(metaObject())));
    if (!copy)
        notImplemented(ShortClassName(this));
    copy->CopyFrom(this, AIncludeMissingProperties);
    return copy;
}

void TSerializableObject::CopyFrom(const TSerializableObject* ASource, bool AIncludeMissingProperties)
{
    // A null source leaves this object unchanged.
    if (!ASource)
        return;
    // Two objects of one class that have made no records (so hold no
    // dynamic ones): property by property, through records that live for
    // the copy only, so neither object keeps records for it.
    if (!FRecordsBuilt && !ASource->FRecordsBuilt && ASource->metaObject() == metaObject() &&
        !FLoadedFromFileRegistry && !ASource->FLoadedFromFileRegistry) {
        // The fast path walks the published names only. Each record pair is built on the stack
        // with no value of its own, so CurrentValue reads through to each object's property. The
        // source is const_cast only because the record needs a non-const owner.
        EnsurePublishedNames();
        auto* source = const_cast<TSerializableObject*>(ASource);
        for (const QString& name : FPropertyNames) {
            const TPropInfo* p = FProperties.value(name);
            TSerializableObjectProperty mine(this, p->Name, p, GetValueType(p), QVariant(), nullptr, {});
            const TSerializableObjectProperty theirs(source, p->Name, p, source->GetValueType(p), QVariant(), nullptr, {});
            CopyProperty(&mine, &theirs, AIncludeMissingProperties);
        }
        return;
    }
    // The general path copies only into target records whose name also exists in the source;
    // properties found only in this object keep their values.
    EnsurePublishedRecords();
    for (size_t i = 0; i < FAllProperties.size(); ++i) {
        TSerializableObjectProperty* target = FAllProperties[i].get();
        if (const TSerializableObjectProperty* source = ASource->FindProp(target->Name))
            CopyProperty(target, source, AIncludeMissingProperties);
    }
    // Without AIncludeMissingProperties, properties that only the source has are dropped.
    if (!AIncludeMissingProperties)
        return;
    for (int i = 0; i < ASource->AllPropertyCount(); ++i) {
        const TSerializableObjectProperty* source = ASource->AllProperty(i);
        // A published source record keeps its value in its object, not in the
        // record: take what it currently holds.
        if (!FindProp(source->Name))
            AddProperty(source->Name, source->ValueType, source->CurrentValue(), source->CurrentObjectValue(),
                        source->Flags());
    }
}

void TSerializableObject::CopyProperty(TSerializableObjectProperty* ATarget, const TSerializableObjectProperty* ASource,
                                       bool AIncludeMissingProperties)
{
    // A published simple target is written through SetPropValue, and a dynamic one stores the
    // source's current value in its record.
    if (IsSimpleValueType(ATarget->ValueType)) {
        if (ATarget->PropInfo)
            SetPropValue(this, *ATarget->PropInfo, ASource->CurrentValue());
        else
            ATarget->Value = ASource->CurrentValue();
        return;
    }
    if (!IsComplexValueType(ATarget->ValueType))
        notImplemented(ATarget->Name);
    QObject* target = ATarget->CurrentObjectValue();
    const QObject* source = ASource->CurrentObjectValue();
    if (!target && !source)
        return;
    // A null source never clears the target; an object the target already holds is kept as is.
    if (!source)
        return;
    if (!target) {
        // The target holds nothing yet: it gets a copy of its own.
        std::unique_ptr<QObject> created;
        // A serializable source is cloned. Any other source is created empty from its class and
        // then filled below if it is a list.
        if (const auto* object = qobject_cast<const TSerializableObject*>(source))
            created = object->Clone(AIncludeMissingProperties);
        else
            created = CreateInstanceOfClass(ClassInfoOf(source->metaObject()));
        if (!created)
            notImplemented(ShortClassName(source));
        // The new lists are made to own their copied items, since cloneItem returns fresh objects
        // that nothing else holds.
        if (auto* strings = qobject_cast<TStringList*>(created.get())) {
            strings->SetOwnsObjects(true);
            CopyStrings(*qobject_cast<const TStringList*>(source), *strings);
        } else if (auto* list = qobject_cast<TObjectList*>(created.get())) {
            list->SetOwnsObjects(true);
            CopyList(*qobject_cast<const TObjectList*>(source), *list);
        }
        if (ATarget->PropInfo) {
            // A managing object adopts it; otherwise it is the caller's, as
            // every object of an unmanaged object is.
            AssignPropertyObject(ATarget, created.get());
            // The pointer is released only after AssignPropertyObject has taken it.
            created.release();
        } else {
            // A dynamic record takes ownership through OwnsObjectValue.
            ATarget->ObjectValue = created.release();
            ATarget->OwnsObjectValue = true;
        }
        return;
    }
    // An existing target is filled in place. A serializable object is copied recursively (a source
    // of another kind reaches CopyFrom as null, which returns at once). Lists are appended to, not
    // cleared, and a source of a different list kind leaves the target unchanged.
    if (auto* object = qobject_cast<TSerializableObject*>(target)) {
        object->CopyFrom(qobject_cast<const TSerializableObject*>(source), AIncludeMissingProperties);
    } else if (auto* strings = qobject_cast<TStringList*>(target)) {
        if (const auto* sourceStrings = qobject_cast<const TStringList*>(source))
            CopyStrings(*sourceStrings, *strings);
    } else if (auto* list = qobject_cast<TObjectList*>(target)) {
        if (const auto* sourceList = qobject_cast<const TObjectList*>(source))
            CopyList(*sourceList, *list);
    } else {
        notImplemented(ShortClassName(target));
    }
}

// ---------------------------------------------------------------------------
// Walks

void TSerializableObject::LinkUnder(const TSerializableObject* AContainerOrParent)
{
    if (!AContainerOrParent)
        return;
    // The loaded version, registry flag, flags and mode are taken from the parent and then pushed
    // down through linkHeld, which calls LinkUnder again on each held object, list item and line
    // object.
    FLoadedVersion = AContainerOrParent->FLoadedVersion;
    FLoadedFromFileRegistry = AContainerOrParent->FLoadedFromFileRegistry;
    FLoadedFlags = AContainerOrParent->FLoadedFlags;
    FLoadedMode = AContainerOrParent->FLoadedMode;
    EnsurePublishedRecords();
    for (const auto& record : FAllProperties)
        if (IsComplexValueType(record->ValueType))
            linkHeld(record->CurrentObjectValue(), this);
}

void TSerializableObject::CheckSupportedVersion() const
{
    // The object's own serialization version is the upper limit passed down the walk.
    CheckSupportedVersion(GetSerializationVersion());
}

void TSerializableObject::CheckObjectSupported(const QObject* AObject, int AMaxAllowedVersion) const
{
    // Only objects for which GetObjectMode gives 2 go on to their own version check; all others
    // are skipped.
    if (GetObjectMode(AObject) == 2)
        qobject_cast<const TSerializableObject*>(AObject)->CheckSupportedVersion(AMaxAllowedVersion);
}

// The walk passes simple kinds and recurses into held objects and list entries. A class-typed
// published property must be declared as a serializable object, string list or object list, and
// any other kind or held class throws.
void TSerializableObject::CheckSupportedVersion(int AMaxAllowedVersion) const
{
    EnsurePublishedRecords();
    for (const auto& record : FAllProperties) {
        const QObject* held = nullptr;
        if (record->PropInfo) {
            const TPropInfo& p = *record->PropInfo;
            switch (p.Kind) {
            case tkInteger:
            case tkChar:
            case tkWChar:
            case tkEnumeration:
            case tkFloat:
            case tkString:
            case tkSet:
            case tkVariant:
            case tkInt64: continue;
            case tkClass:
                if (!InheritsFrom(p.DeclaredClass, &TSerializableObject::staticMetaObject)
                    && !InheritsFrom(p.DeclaredClass, &TStringList::staticMetaObject)
                    && !InheritsFrom(p.DeclaredClass, &TObjectList::staticMetaObject))
                    notImplemented(ShortClassName(p.DeclaredClass) + QStringLiteral(" for ") + p.Name);
                held = GetObjectProp(this, p);
                break;
            default: notImplemented(p.Name);
            }
        } else {
            if (IsSimpleValueType(record->ValueType))
                continue;
            if (!IsComplexValueType(record->ValueType))
                notImplemented(record->Name);
            // A dynamic record's held object is read straight from ObjectValue.
            held = record->ObjectValue;
        }
        if (!held)
            continue;
        if (const auto* object = qobject_cast<const TSerializableObject*>(held)) {
            object->CheckSupportedVersion(AMaxAllowedVersion);
        } else if (const auto* strings = qobject_cast<const TStringList*>(held)) {
            for (int i = 0; i < strings->Count(); ++i)
                CheckObjectSupported(strings->Objects(i), AMaxAllowedVersion);
        } else if (const auto* list = qobject_cast<const TObjectList*>(held)) {
            for (int i = 0; i < list->Count(); ++i)
                CheckObjectSupported(list->Items(i), AMaxAllowedVersion);
        } else {
            notImplemented(ShortClassName(held));
        }
    }
}

TSerializableObject* TSerializableObject::GetObjectFor(const QString& APropertyPathName) const
{
    // Every segment but the last must name a held serializable object. For "Printer\Margins\Left",
    // the walk goes through Printer, then Margins, and returns Margins. A single name returns this
    // object, and a missing segment or a holder that is not serializable gives null.
    const QStringList path = APropertyPathName.split(u'\\');
    const TSerializableObject* current = this;
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        const TSerializableObjectProperty* record = current->FindProp(path[i]);
        if (!record)
            return nullptr;
        current = qobject_cast<const TSerializableObject*>(record->CurrentObjectValue());
        if (!current)
            return nullptr;
    }
    return const_cast<TSerializableObject*>(current);
}

QVariant TSerializableObject::GetPropertyValue(const QString& APropertyPathName) const
{
    const TSerializableObject* owner = GetObjectFor(APropertyPathName);
    if (!owner)
        throw Exception(QStringLiteral("Cannot find object for property %1").arg(APropertyPathName));
    // section(-1) takes the last segment, so "Printer\Margins\Left" looks up "Left" in the owner
    // found above.
    const TSerializableObjectProperty* record = owner->FindProp(APropertyPathName.section(u'\\', -1));
    if (!record)
        throw Exception(QStringLiteral("Cannot find property %1").arg(APropertyPathName));
    return record->CurrentValue();
}

// ---------------------------------------------------------------------------
// Anonymous objects

std::unique_ptr<TSerializableObject> TSerializableObject::CreateAnonymous(const QString& AActualClassName)
{
    return CreateAnonymousOf<TSerializableObject>(AActualClassName);
}

std::unique_ptr<TSerializableObject> TSerializableObject::CreateAnonymous(const QObject* AFromObject,
                                                                          bool AIgnoreComponentSpecific)
{
    // The snapshot is named after the source's short class name, and a null source gives a
    // snapshot with no properties.
    auto snapshot = CreateAnonymous(ShortClassName(AFromObject));
    if (!AFromObject)
        return snapshot;
    for (const TPropInfo& p : PublishedProperties(AFromObject->metaObject())) {
        // With AIgnoreComponentSpecific set, Tag from any class and the Name declared by
        // TComponent are left out.
        if (AIgnoreComponentSpecific
            && (p.Name == u"Tag" || (p.Name == u"Name" && p.DeclaringClass == &TComponent::staticMetaObject)))
            continue;
        // The type comes from the snapshot's GetValueType. A complex value is stored as the
        // source's object, and an unknown type is stored as the string "[unsupported]", so the
        // snapshot still lists the property.
        const TSerializableValueType type = snapshot->GetValueType(&p);
        if (IsComplexValueType(type))
            snapshot->AddProperty(p.Name, type, QVariant(), GetObjectProp(AFromObject, p));
        else if (type == svtUnknown)
            snapshot->AddProperty(p.Name, svtString, QStringLiteral("[unsupported]"), nullptr);
        else
            snapshot->AddProperty(p.Name, type, GetPropValue(AFromObject, p, false), nullptr);
    }
    return snapshot;
}

} // namespace scribane
