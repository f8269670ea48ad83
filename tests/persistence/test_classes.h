/*
 * Declares QObject test classes whose Q_PROPERTY lists give the persistence serializer values of
 * many kinds to read and write, including enums, flags, nested objects and lists. Each derives
 * from TSerializableObject, directly or through TTestBase or TTestHolder. Each constructor sets
 * its own serialization rules on the base: defaults through SetDefaultPropertyValue, a stored name
 * through SetPersistName, or no object-property management. TTestBase and TTestObject record every
 * setter call in a shared TSetterLog, so tests can check which properties a load wrote and how
 * often. Every constructor is Q_INVOKABLE with an optional owner, so the meta-object can create
 * instances.
 */
#pragma once
// Persisted classes used by the persistence tests.

#include "persistence/object_creation.h"
#include "persistence/serializable_object.h"

#include <QHash>

namespace scribane::testing {

// Counts the calls of every setter, by property name.
class TSetterLog {
public:
    // QHash::operator[] inserts a zero count for a new name before the increment, so the first
    // note of a name leaves 1.
    void note(const char* name) { ++FCalls[QString::fromLatin1(name)]; }
    // QHash::value returns 0 for a name never noted, so a setter that was never called reads as
    // zero calls.
    int calls(const QString& name) const { return FCalls.value(name); }
    const QHash<QString, int>& all() const { return FCalls; }

private:
    // Keyed by the literal each setter passes, which matches its property name, such as "Caption"
    // or "Count".
    QHash<QString, int> FCalls;
};

// Holds a single Caption property whose setter logs like those of TTestObject, so an inherited
// property appears in the same log as the subclass's own properties.
class TTestBase : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    Q_INVOKABLE explicit TTestBase(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v)
    {
        Log.note("Caption");
        FCaption = v;
    }
    // Public, so tests read counts straight from the object; one log serves the setters of the
    // base and of any subclass.
    TSetterLog Log;

private:
    QString FCaption;
};

class TTestObject : public TTestBase {
    Q_OBJECT

public:
    // Q_ENUM registers the enumerator names with the meta-object, which lets a default such as
    // "lvLow" name a value as text.
    enum TLevel { lvNone, lvLow, lvHigh };
    Q_ENUM(TLevel)
    enum TPlace { plBody = 0x1, plHeaders = 0x2, plFooters = 0x4, plShapes = 0x8 };
    // Q_DECLARE_FLAGS makes TPlaces a QFlags set of TPlace bits, and Q_FLAG registers it, so one
    // value can name several bits.
    Q_DECLARE_FLAGS(TPlaces, TPlace)
    Q_FLAG(TPlaces)

private:
    // moc registers these properties even though they sit under private, so the meta-object and
    // the serializer still see them.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(TPlaces Places READ Places WRITE SetPlaces)
    Q_PROPERTY(TLevel Level READ Level WRITE SetLevel)
    Q_PROPERTY(quint16 Size READ Size WRITE SetSize)
    Q_PROPERTY(quint32 Mask READ Mask WRITE SetMask)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
    Q_INVOKABLE explicit TTestObject(QObject* owner = nullptr) : TTestBase(owner)
    {
        // Defaults mix native values (7, true) with text that names enumerators or flags. The key
        // "count" is written in lower case while the property is named Count.
        SetDefaultPropertyValue("count", 7);
        // Two flag names joined by a comma: plBody | plFooters is 0x1 | 0x4, which is 5.
        SetDefaultPropertyValue("Places", "plBody,plFooters");
        SetDefaultPropertyValue("Level", "lvLow");
        SetDefaultPropertyValue("Enabled", true);
    }

    QString Text() const { return FText; }
    void SetText(const QString& v)
    {
        Log.note("Text");
        FText = v;
    }
    int Count() const { return FCount; }
    void SetCount(int v)
    {
        Log.note("Count");
        FCount = v;
    }
    TPlaces Places() const { return FPlaces; }
    void SetPlaces(TPlaces v)
    {
        Log.note("Places");
        FPlaces = v;
    }
    TLevel Level() const { return FLevel; }
    void SetLevel(TLevel v)
    {
        Log.note("Level");
        FLevel = v;
    }
    quint16 Size() const { return FSize; }
    void SetSize(quint16 v)
    {
        Log.note("Size");
        FSize = v;
    }
    quint32 Mask() const { return FMask; }
    void SetMask(quint32 v)
    {
        Log.note("Mask");
        FMask = v;
    }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v)
    {
        Log.note("Enabled");
        FEnabled = v;
    }

private:
    // These initial values are separate from the registered defaults. FCount starts at 0 and
    // FEnabled at false, while their defaults are 7 and true.
    QString FText = QStringLiteral("initial");
    int FCount = 0;
    // A default-constructed QFlags has no bits set, which is 0.
    TPlaces FPlaces;
    TLevel FLevel = lvNone;
    // Size has no registered default, so 12 is only the field's starting value.
    quint16 FSize = 12;
    quint32 FMask = 0;
    bool FEnabled = false;
};

// Declares operator| and related operators for TPlace, so combining enumerators gives TPlaces
// rather than int.
Q_DECLARE_OPERATORS_FOR_FLAGS(TTestObject::TPlaces)

// More value kinds, an ordinary "Name" property and an on-disk name.
class TKindsObject : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(QVariant Any READ Any WRITE SetAny)
    Q_PROPERTY(QChar Letter READ Letter WRITE SetLetter)
    Q_PROPERTY(qint8 Tiny READ Tiny WRITE SetTiny)
    Q_PROPERTY(QString Search_Box READ SearchBox WRITE SetSearchBox)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)

public:
    Q_INVOKABLE explicit TKindsObject(QObject* owner = nullptr) : TSerializableObject(owner)
    {
        // Maps the property Search_Box to the stored name FindWhat. The reader and writer use the
        // second name, while code keeps the property name.
        SetPersistName("Search_Box", "FindWhat");
        // The default of 0.5 differs from the field's starting value of 0.
        SetDefaultPropertyValue("Ratio", 0.5);
    }
    QString Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    qint64 Big() const { return FBig; }
    void SetBig(qint64 v) { FBig = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    QVariant Any() const { return FAny; }
    void SetAny(const QVariant& v) { FAny = v; }
    QChar Letter() const { return FLetter; }
    void SetLetter(QChar v) { FLetter = v; }
    qint8 Tiny() const { return FTiny; }
    void SetTiny(qint8 v) { FTiny = v; }
    QString SearchBox() const { return FSearchBox; }
    void SetSearchBox(const QString& v) { FSearchBox = v; }
    QDateTime Stamp() const { return FStamp; }
    void SetStamp(const QDateTime& v) { FStamp = v; }

private:
    QString FName;
    qint64 FBig = 0;
    double FRatio = 0;
    // A default-constructed QVariant is empty and holds no type.
    QVariant FAny;
    // A default QChar is the null character U+0000.
    QChar FLetter;
    qint8 FTiny = 0;
    QString FSearchBox;
    // A default-constructed QDateTime is null and invalid.
    QDateTime FStamp;
};

// Holds a nested object, a string list and an object list.
class TTestHolder : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(TTestObject* Child READ Child WRITE SetChild)
    Q_PROPERTY(TStringList* Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TObjectList* Items READ Items WRITE SetItems)

public:
    Q_INVOKABLE explicit TTestHolder(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    TTestObject* Child() const { return FChild; }
    void SetChild(TTestObject* v) { FChild = v; }
    TStringList* Lines() const { return FLines; }
    void SetLines(TStringList* v) { FLines = v; }
    TObjectList* Items() const { return FItems; }
    void SetItems(TObjectList* v) { FItems = v; }

private:
    QString FTitle;
    // These pointers start null. The setters only store a pointer: they neither parent the new
    // object nor delete the old one.
    TTestObject* FChild = nullptr;
    TStringList* FLines = nullptr;
    TObjectList* FItems = nullptr;
};

// Does not create the objects of its object-typed properties.
class TUnmanagedHolder : public TTestHolder {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TUnmanagedHolder(QObject* owner = nullptr) : TTestHolder(owner)
    {
        // Called in the constructor, so the setting is in force before this object is loaded or
        // saved.
        SetManageObjectProperties(false);
    }
};

// No published properties of its own.
class TEmptyObject : public TSerializableObject {
    Q_OBJECT

public:
    // Only properties inherited from TSerializableObject, if any, remain for the serializer.
    Q_INVOKABLE explicit TEmptyObject(QObject* owner = nullptr) : TSerializableObject(owner) {}
};

// Two list properties: attribute mode cannot choose one.
class TTwoLists : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Key READ Key WRITE SetKey)
    Q_PROPERTY(TStringList* First READ First WRITE SetFirst)
    Q_PROPERTY(TObjectList* Second READ Second WRITE SetSecond)

public:
    // First and Second hold different list kinds, a string list and an object list, beside the
    // plain Key.
    Q_INVOKABLE explicit TTwoLists(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Key() const { return FKey; }
    void SetKey(const QString& v) { FKey = v; }
    TStringList* First() const { return FFirst; }
    void SetFirst(TStringList* v) { FFirst = v; }
    TObjectList* Second() const { return FSecond; }
    void SetSecond(TObjectList* v) { FSecond = v; }

private:
    QString FKey;
    TStringList* FFirst = nullptr;
    TObjectList* FSecond = nullptr;
};

// An object-typed property of a class the serializer does not support.
class TBadHolder : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(TComponent* Other READ Other WRITE SetOther)

public:
    Q_INVOKABLE explicit TBadHolder(QObject* owner = nullptr) : TSerializableObject(owner) {}
    TComponent* Other() const { return FOther; }
    void SetOther(TComponent* v) { FOther = v; }

private:
    // Starts null. The setter stores the pointer unchanged.
    TComponent* FOther = nullptr;
};

// A setter that refuses a value.
class TFailingSetter : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString First READ First WRITE SetFirst)
    Q_PROPERTY(int Second READ Second WRITE SetSecond)

public:
    Q_INVOKABLE explicit TFailingSetter(QObject* owner = nullptr) : TSerializableObject(owner)
    {
        // Text that does not parse as a number is registered as the default of the int property
        // Second.
        SetDefaultPropertyValue("Second", "abc");
    }
    QString First() const { return FFirst; }
    void SetFirst(const QString& v) { FFirst = v; }
    int Second() const { return FSecond; }
    void SetSecond(int v) { FSecond = v; }

private:
    QString FFirst;
    int FSecond = 0;
};

// Reached only through its meta-object (a Q_INVOKABLE constructor).
class TMetaOnlyObject : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)

public:
    Q_INVOKABLE explicit TMetaOnlyObject(QObject* owner = nullptr) : TSerializableObject(owner)
    {
        // The default of 3 differs from the field's starting value of 0.
        SetDefaultPropertyValue("Value", 3);
    }
    int Value() const { return FValue; }
    void SetValue(int v) { FValue = v; }

private:
    int FValue = 0;
};

// A class with its own root name and version.
class TRootedObject : public TSerializableObject {
    Q_OBJECT

public:
    // Pairs a static root element name with an override of the virtual ClassVersion. Neither reads
    // any instance state.
    Q_INVOKABLE explicit TRootedObject(QObject* owner = nullptr) : TSerializableObject(owner) {}
    static QString XmlRootName() { return QStringLiteral("settings"); }
    int ClassVersion() const override { return 1; }
};

} // namespace scribane::testing
