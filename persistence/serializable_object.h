#pragma once
// TSerializableObject: the base of every persisted object. A persisted class
// declares its data as Q_PROPERTYs; the object keeps one property record per
// published property (declaration order, base classes first, the component's
// Name and Tag left out) and, after them, the dynamic properties added at run
// time. The formats walk these records; they are made when first asked for,
// so an object that is never saved, loaded or compared holds none.
//
// Declaring a persisted class:
//
//   class TNote : public TSerializableObject {
//       Q_OBJECT
//       Q_PROPERTY(QString Title READ Title WRITE SetTitle)
//       Q_PROPERTY(quint16 Size READ Size WRITE SetSize)          // a Word
//       Q_PROPERTY(TStringList* Lines READ Lines WRITE SetLines)  // created by the object
//   public:
//       Q_INVOKABLE explicit TNote(QObject* owner = nullptr) : TSerializableObject(owner)
//       {
//           SetDefaultPropertyValue("Size", 5);
//           SetPersistName("Title", "Caption");
//       }
//       ...
//   };
//   RegisterClass<TNote>();              // findable by the name "TNote"
//   auto note = create<TNote>();         // constructed, then AfterConstruction
//
// Objects are made by create<T>(), the class registry (CreateNewInstance) or
// Clone, all of which run AfterConstruction after the most-derived
// constructor: it lists the properties, writes every simple property once
// through its setter (its recorded default or its own value) and creates the
// objects of object-typed properties that hold none. Those objects become
// children of the object and are freed with it.

#include "persistence/class_registry.h"
#include "persistence/component.h"
#include "persistence/object_lists.h"
#include "persistence/serialization_types.h"
#include "persistence/type_info.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;

namespace scribane {

class TSerializableObject;
class XmlNode;

// One persisted value of an object: a published property (with PropInfo) or
// a dynamic one (without).
class TSerializableObjectProperty {
public:
    TSerializableObjectProperty(TSerializableObject* AOwner, const QString& AName, const TPropInfo* APropInfo,
                                TSerializableValueType AValueType, const QVariant& AValue, QObject* AObjectValue,
                                TPropertySerializationFlags AFlags);
    ~TSerializableObjectProperty();
    TSerializableObjectProperty(const TSerializableObjectProperty&) = delete;
    TSerializableObjectProperty& operator=(const TSerializableObjectProperty&) = delete;

    TPropertySerializationFlags Flags() const { return FFlags; }
    // Raises "Not implemented: " with the owner's serialization version unless
    // it is 1 to 4.
    void SetFlags(TPropertySerializationFlags AFlags);
    TSerializableObject* Owner() const { return FOwner; }
    bool Obscured() const { return FFlags.contains(psfObscured); }
    bool AsCdata() const { return FFlags.contains(psfCDATA); }
    bool IsPublished() const { return PropInfo != nullptr; }

    // The published property's current value (enumerations and sets as
    // numbers) or the dynamic property's Value.
    QVariant CurrentValue() const;
    // The object the published property holds, or the dynamic ObjectValue.
    QObject* CurrentObjectValue() const;

    QString Name;
    QVariant Value;
    QObject* ObjectValue = nullptr;
    TSerializableValueType ValueType = svtUnknown;
    const TPropInfo* PropInfo = nullptr;
    // A dynamic record frees its ObjectValue when this is set (objects a load
    // creates for it); objects shared with other records are not owned.
    bool OwnsObjectValue = false;

private:
    TPropertySerializationFlags FFlags;
    TSerializableObject* FOwner;
};

// Name=value pairs; lookups ignore case.
class TNameValueList {
public:
    void SetValue(const QString& name, const QString& value);
    QString Value(const QString& name) const;
    bool Contains(const QString& name) const;
    bool IsEmpty() const { return FPairs.isEmpty(); }

private:
    QList<QPair<QString, QString>> FPairs;
};

class TSerializableObject : public TComponent {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSerializableObject(QObject* AOwner = nullptr);
    TSerializableObject(QObject* AOwner, bool AManageObjectProperties);
    ~TSerializableObject() override;

    // Runs once after the most-derived constructor (create<T>(), the class
    // registry and Clone call it).
    virtual void AfterConstruction();
    bool Constructed() const { return FConstructed; }

    // ---- property records
    int AllPropertyCount() const;
    // The record at a position; outside the list raises EListError.
    TSerializableObjectProperty* AllProperty(int AIndex) const;
    // The first record whose name equals AName ignoring case; null for "".
    virtual TSerializableObjectProperty* FindProp(const QString& AName) const;
    // The published property of that name (ignoring case); raises EListError.
    const TPropInfo* PropInfoByName(const QString& AName) const;
    TSerializableValueType GetValueType(const TPropInfo* APropInfo) const;
    // Lower-cased names of the published properties in order.
    QStringList PropertyNames() const;

    void AddProperty(const QString& AName, TSerializableValueType AValueType, const QVariant& AValue,
                     QObject* AObjectValue, TPropertySerializationFlags AFlags = {});
    void DeleteProperty(const QString& AName);
    void ModifyProperty(const QString& AName, TSerializableValueType AValueType, const QVariant& AValue,
                        QObject* AObjectValue);
    // Stores an object in a record: a published property gets it through its
    // setter (a parentless object becomes a child of this object when it
    // manages its object properties), a dynamic record in ObjectValue. An
    // object it replaces is not freed here: a child of this object goes with
    // it, anything else stays its owner's.
    void AssignPropertyObject(TSerializableObjectProperty* AProperty, QObject* AObject);

    // ---- defaults and on-disk names (called by constructors)
    void SetDefaultPropertyValue(const QString& AName, const QVariant& AValue);
    QVariant GetDefaultPropertyValue(const TPropInfo* APropInfo, const QVariant& ACurrent) const;
    void ApplyDefaultPropertyValues();
    void SetPersistName(const QString& AName, const QString& APersistName);
    QString GetPersistName(const TPropInfo* APropInfo) const;
    QString GetUnPersistName(const QString& AName) const;
    QString GetPropertyPersistName(const TSerializableObjectProperty* AProperty) const;

    // ---- file facts
    QString RegistryFileName() const { return FRegistryFileName; }
    void SetRegistryFileName(const QString& AName) { FRegistryFileName = AName; }
    bool LoadedFromFileRegistry() const { return FLoadedFromFileRegistry; }
    void SetLoadedFromFileRegistry(bool AValue) { FLoadedFromFileRegistry = AValue; }
    int LoadedVersion() const { return FLoadedVersion; }
    void SetLoadedVersion(int AValue) { FLoadedVersion = AValue; }
    TSerializationFlags LoadedFlags() const { return FLoadedFlags; }
    void SetLoadedFlags(TSerializationFlags AValue) { FLoadedFlags = AValue; }
    TSerializationMode LoadedMode() const { return FLoadedMode; }
    void SetLoadedMode(TSerializationMode AValue) { FLoadedMode = AValue; }
    bool Loading() const { return FLoading; }
    void SetLoading(bool AValue) { FLoading = AValue; }
    bool ManageObjectProperties() const { return FManageObjectProperties; }
    // Fills the object from its file-registry file (the loading side of the
    // serializer provides it).
    void LoadFromFileRegistry(const QString& AFileName);

    // ---- attribute mode
    // Saving and loading do not offer this form yet: they refuse an object
    // with the switch on (RefuseAttributeMode) instead of writing another form.
    bool StorePropertiesAsAttributes() const { return FStorePropertiesAsAttributes; }
    void SetStorePropertiesAsAttributes(bool AValue);
    TSerializableObjectProperty* ComplexPropertyAsAttribute() const { return FComplexPropertyAsAttribute; }

    // ---- renames between properties and XML names (empty unless a class fills them)
    TNameValueList FMapXmlNodeToContainerName;
    TNameValueList FMapContainerNameToXmlNode;
    TNameValueList FMapXmlNodeToContainerElementName;
    TNameValueList FMapContainerElementNameToXmlNode;

    // ---- anonymous objects
    // The class name of the data this object stands for, or its own class name.
    QString ActualClassName() const;
    void MakeAnonymousFor(const QString& AClassName) { FActualClassName = AClassName; }
    bool IsAnonymous() const { return !FActualClassName.isEmpty(); }
    bool IsUnknown() const;

    // The reference of the object's class (its class-level hooks included).
    const TClassInfo* ClassType() const { return ClassInfoOf(this); }

    // ---- hooks
    virtual int ClassVersion() const { return 4; }
    static QString XmlRootName() { return QStringLiteral("object"); }
    static void BeforeLoadXmlStream(QIODevice&) {}
    virtual QString XmlHeaderComment() const;
    virtual QString EncodePropertyValue(const TPropInfo* APropInfo, const QString& AValue) const;
    virtual QString EncodeXmlPropertyValue(const TSerializableObjectProperty* AProperty, const QString& AValue) const;
    virtual QString DecodePropertyValue(const TPropInfo* APropInfo, const QString& AValue) const;
    virtual QString DecodeXmlPropertyValue(const TSerializableObjectProperty* AProperty, const QString& AValue) const;
    virtual void SetPropertyValueType(TSerializableObjectProperty* AProperty, TSerializableValueType AValueType);
    virtual void BeforeLoad() {}
    virtual void AfterLoad() {}
    virtual void BeforeSave() {}
    virtual void AfterSave() {}
    // Offered an element that matches no property; true adds the outputs as a
    // dynamic property.
    virtual bool HandleUnknownProperty(const QString& AName, const XmlNode* ANode, TSerializableValueType& AValueType,
                                       QVariant& AValue, QObject*& AObjectValue, TPropertySerializationFlags& AFlags);
    virtual void AfterSaveXmlStream(QIODevice& AStream);
    virtual QString ComplexValueAttributeName() const { return QStringLiteral("complexValue"); }
    // An object to hold in an object-typed property, or null to let the
    // object create one of the declared class.
    virtual QObject* CreatePropertyObject(const QString& APropertyName, const TClassInfo* AClass);
    // The declared class name of a published record; the class name of the
    // held object for a dynamic one (empty when it holds none).
    virtual QString GetPropertyClassName(const TSerializableObjectProperty* AProperty) const;

    // ---- format-facing queries
    int GetSerializationVersion() const;
    // XmlRootName of the class, or its own name for compact files of version 3 and up.
    static QString GetRootElementName(const TClassInfo* AClass, int AVersion, bool ACompact);
    QString GetContainerNameForNode(const QString& ANodeName, int AVersion) const;
    // 0 none, 1 an object whose class publishes no properties, 2 a
    // TSerializableObject; anything else raises "Not implemented: ".
    static int GetObjectMode(const QObject* AObject);

    // ---- copying, comparing, walks
    virtual std::unique_ptr<TSerializableObject> Clone(bool AIncludeMissingProperties) const;
    virtual void CopyFrom(const TSerializableObject* ASource, bool AIncludeMissingProperties);
    virtual bool Equals(const QObject* AObject) const;
    virtual void LinkUnder(const TSerializableObject* AContainerOrParent);
    void CheckSupportedVersion() const;
    void CheckSupportedVersion(int AMaxAllowedVersion) const;
    TSerializableObject* GetObjectFor(const QString& APropertyPathName) const;
    QVariant GetPropertyValue(const QString& APropertyPathName) const;

    // ---- creation by class name, anonymous objects, comparing classes
    static bool SameClass(const QObject* AObject1, const QObject* AObject2);
    static bool AreComparable(const QObject* AObject1, const QObject* AObject2);
    static std::unique_ptr<TSerializableObject> CreateAnonymous(const QString& AActualClassName);
    // A snapshot of any object: one dynamic record per published property.
    static std::unique_ptr<TSerializableObject> CreateAnonymous(const QObject* AFromObject,
                                                                bool AIgnoreComponentSpecific);

protected:
    // For constructors that decide whether their objects are managed.
    void SetManageObjectProperties(bool AValue) { FManageObjectProperties = AValue; }

private:
    // The class's published properties by name (shared by its objects).
    void EnsurePublishedNames() const;
    void EnumerateClass();
    // The property records, made when first asked for.
    void EnsurePublishedRecords() const;
    void BuildPublishedRecords();
    // Takes the class's copies of the defaults and on-disk names when they
    // are the same as this object's.
    void ShareClassTables();
    void CreateManagedObjects();
    void CopyProperty(TSerializableObjectProperty* ATarget, const TSerializableObjectProperty* ASource,
                      bool AIncludeMissingProperties);
    void CheckObjectSupported(const QObject* AObject, int AMaxAllowedVersion) const;

    const QMetaObject* FEnumeratedClass = nullptr;
    QStringList FPropertyNames;
    QHash<QString, const TPropInfo*> FProperties;
    QHash<QString, QVariant> FDefaultPropValues;  // lower-cased name -> default
    QHash<QString, QString> FPersistNames;        // lower-cased name -> on-disk name
    QHash<QString, QString> FUnPersistNames;      // on-disk name -> declared name
    bool FLoadedFromFileRegistry = false;
    bool FStorePropertiesAsAttributes = false;
    TSerializableObjectProperty* FComplexPropertyAsAttribute = nullptr;
    int FLoadedVersion = 0;
    TSerializationFlags FLoadedFlags;
    TSerializationMode FLoadedMode = smBinary;
    bool FLoading = false;
    QString FRegistryFileName;
    bool FManageObjectProperties = true;
    std::vector<std::unique_ptr<TSerializableObjectProperty>> FAllProperties;
    bool FRecordsBuilt = false;
    QString FActualClassName;
    bool FConstructed = false;
};

// An object that reports whatever version it is given.
class TVersionedSerializableObject : public TSerializableObject {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TVersionedSerializableObject(QObject* AOwner = nullptr) : TSerializableObject(AOwner) {}
    int ClassVersion() const override { return OverrideVersion; }

    int OverrideVersion = 0;
};

// The objects a complex property's value stands for: a string list's
// objects, an object list's items, or the value itself.
std::vector<const QObject*> HeldItems(const QObject* AHeld);

// Raises "Not supported: StorePropertiesAsAttributes (<class>)" when AObject
// or an object it holds has attribute mode on; saving and loading call it
// before anything is written or read.
void RefuseAttributeMode(const TSerializableObject& AObject);

} // namespace scribane
