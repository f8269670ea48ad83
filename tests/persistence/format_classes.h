/*
 * Declares the persisted QObject classes that the format and registry tests save and load. Each
 * keeps its data in private fields reached through Q_PROPERTY read and write pairs. Each has a
 * Q_INVOKABLE constructor with an optional owner, so Qt's meta-object system can create it. The
 * note variants hold the same data with a different order or set of properties. TRttiNote and
 * TAllTypes switch off managed object properties, while TSettings and TUserRecord serve the file
 * registry tests.
 */
#pragma once
// Persisted classes of the format tests.

#include "persistence/object_creation.h"
#include "persistence/serializable_object.h"

namespace scribane::testing {

// Two properties: the class of the worked examples.
class TNote : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Size READ Size WRITE SetSize)

public:
    // Q_INVOKABLE makes the constructor reachable through QMetaObject::newInstance, and a nullptr
    // owner leaves the object without a parent.
    Q_INVOKABLE explicit TNote(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }

private:
    QString FTitle;
    // Starts at 0 so a fresh note has a defined Size before any load.
    int FSize = 0;
};

// The same data declared in the other order (a later build of the class).
class TNoteSwapped : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    Q_INVOKABLE explicit TNoteSwapped(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }

private:
    QString FTitle;
    int FSize = 0;
};

// A build of the class that no longer has Size.
class TNoteTitleOnly : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    Q_INVOKABLE explicit TNoteTitleOnly(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }

private:
    QString FTitle;
};

// Title, Size and a string list at index 2.
class TNoteWithLines : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(TStringList* Lines READ Lines WRITE SetLines)

public:
    Q_INVOKABLE explicit TNoteWithLines(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    // This class never creates Lines; it stays nullptr until SetLines is called.
    TStringList* Lines() const { return FLines; }
    // Stores the pointer as given, without reparenting or freeing a previous list.
    void SetLines(TStringList* v) { FLines = v; }

private:
    QString FTitle;
    int FSize = 0;
    TStringList* FLines = nullptr;
};

// One object list.
class TItemsHolder : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(TObjectList* Items READ Items WRITE SetItems)

public:
    Q_INVOKABLE explicit TItemsHolder(QObject* owner = nullptr) : TSerializableObject(owner) {}
    // Items starts as nullptr and this class does not create it.
    TObjectList* Items() const { return FItems; }
    void SetItems(TObjectList* v) { FItems = v; }

private:
    TObjectList* FItems = nullptr;
};

// The RTTI XML example: a note that may hold another note. It does not create
// its held objects (a note creating a note would never end).
class TRttiNote : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(TStringList* Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TRttiNote* Child READ Child WRITE SetChild)

public:
    Q_INVOKABLE explicit TRttiNote(QObject* owner = nullptr) : TSerializableObject(owner)
    {
        // This is switched off first. Lines is then created by hand, while Child stays nullptr
        // until it is set.
        SetManageObjectProperties(false);
        // Parented to the note, so Qt deletes the list along with it.
        FLines = new TStringList(this);
    }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    TStringList* Lines() const { return FLines; }
    void SetLines(TStringList* v) { FLines = v; }
    TRttiNote* Child() const { return FChild; }
    // Child is kept as a plain pointer; this setter neither reparents nor deletes anything.
    void SetChild(TRttiNote* v) { FChild = v; }

private:
    QString FTitle;
    int FSize = 0;
    TStringList* FLines = nullptr;
    TRttiNote* FChild = nullptr;
};

// Every value type, held objects, a nil object and nested lists. It creates
// no held objects itself, so a nil stays nil through a load.
class TAllTypes : public TSerializableObject {
    Q_OBJECT

public:
    // Q_ENUM records the level names in the meta-object, so a level can be read and written by
    // name as well as by number.
    enum TLevel { lvNone, lvLow, lvHigh };
    Q_ENUM(TLevel)
    enum TPlace { plBody = 0x1, plHeaders = 0x2, plFooters = 0x4 };
    // Q_DECLARE_FLAGS defines TPlaces as QFlags<TPlace>, and Q_FLAG records it so combinations
    // have names in the meta-object.
    Q_DECLARE_FLAGS(TPlaces, TPlace)
    Q_FLAG(TPlaces)

private:
    // The Q_PROPERTY lines sit in a private section, which makes no difference to moc. The
    // properties are still in the meta-object, in this order.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Secret READ Secret WRITE SetSecret)
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(quint16 Word READ Word WRITE SetWord)
    Q_PROPERTY(qint16 Small READ Small WRITE SetSmall)
    Q_PROPERTY(quint32 Mask READ Mask WRITE SetMask)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(TLevel Level READ Level WRITE SetLevel)
    Q_PROPERTY(TPlaces Places READ Places WRITE SetPlaces)
    Q_PROPERTY(QChar Letter READ Letter WRITE SetLetter)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)
    Q_PROPERTY(QVariant Any READ Any WRITE SetAny)
    Q_PROPERTY(TNote* Child READ Child WRITE SetChild)
    Q_PROPERTY(TNote* NilChild READ NilChild WRITE SetNilChild)
    Q_PROPERTY(TStringList* Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TObjectList* Items READ Items WRITE SetItems)

public:
    Q_INVOKABLE explicit TAllTypes(QObject* owner = nullptr) : TSerializableObject(owner)
    {
        SetManageObjectProperties(false);
    }
    // Runs the base step first, then marks Secret with psfObscured. Secret is the only property of
    // this class given that flag.
    void AfterConstruction() override
    {
        TSerializableObject::AfterConstruction();
        FindProp(QStringLiteral("Secret"))->SetFlags({psfObscured});
    }

    QString Text() const { return FText; }
    void SetText(const QString& v) { FText = v; }
    QString Secret() const { return FSecret; }
    void SetSecret(const QString& v) { FSecret = v; }
    int Number() const { return FNumber; }
    void SetNumber(int v) { FNumber = v; }
    quint16 Word() const { return FWord; }
    void SetWord(quint16 v) { FWord = v; }
    qint16 Small() const { return FSmall; }
    void SetSmall(qint16 v) { FSmall = v; }
    quint32 Mask() const { return FMask; }
    void SetMask(quint32 v) { FMask = v; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool v) { FFlag = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    qint64 Big() const { return FBig; }
    void SetBig(qint64 v) { FBig = v; }
    TLevel Level() const { return FLevel; }
    void SetLevel(TLevel v) { FLevel = v; }
    TPlaces Places() const { return FPlaces; }
    void SetPlaces(TPlaces v) { FPlaces = v; }
    QChar Letter() const { return FLetter; }
    void SetLetter(QChar v) { FLetter = v; }
    QDateTime Stamp() const { return FStamp; }
    void SetStamp(const QDateTime& v) { FStamp = v; }
    QVariant Any() const { return FAny; }
    void SetAny(const QVariant& v) { FAny = v; }
    TNote* Child() const { return FChild; }
    void SetChild(TNote* v) { FChild = v; }
    TNote* NilChild() const { return FNilChild; }
    void SetNilChild(TNote* v) { FNilChild = v; }
    TStringList* Lines() const { return FLines; }
    void SetLines(TStringList* v) { FLines = v; }
    TObjectList* Items() const { return FItems; }
    void SetItems(TObjectList* v) { FItems = v; }

private:
    QString FText;
    QString FSecret;
    int FNumber = 0;
    quint16 FWord = 0;
    qint16 FSmall = 0;
    quint32 FMask = 0;
    bool FFlag = false;
    double FRatio = 0;
    qint64 FBig = 0;
    TLevel FLevel = lvNone;
    // A default QFlags holds no bits, so Places starts empty.
    TPlaces FPlaces;
    QChar FLetter;
    QDateTime FStamp;
    QVariant FAny;
    TNote* FChild = nullptr;
    TNote* FNilChild = nullptr;
    TStringList* FLines = nullptr;
    TObjectList* FItems = nullptr;
};

// Declared at namespace scope, outside the class, so | on two TPlace values yields TPlaces and not
// an int.
Q_DECLARE_OPERATORS_FOR_FLAGS(TAllTypes::TPlaces)

// The job settings class as the file registry sees it.
class TSettings : public TSerializableObject {
    Q_OBJECT
    Q_CLASSINFO("CurrentApplicationID", "qvaScribane")

public:
    Q_INVOKABLE explicit TSettings(QObject* owner = nullptr) : TSerializableObject(owner) {}
};

// A per-user record of a file registry.
class TUserRecord : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Language READ Language WRITE SetLanguage)
    Q_PROPERTY(int Tips READ Tips WRITE SetTips)

public:
    Q_INVOKABLE explicit TUserRecord(QObject* owner = nullptr) : TSerializableObject(owner) {}
    // Version 1 is what the registry tests expect LoadedVersion to report after a save and after a
    // load.
    int ClassVersion() const override { return 1; }
    QString Language() const { return FLanguage; }
    void SetLanguage(const QString& v) { FLanguage = v; }
    int Tips() const { return FTips; }
    void SetTips(int v) { FTips = v; }

private:
    QString FLanguage;
    int FTips = 0;
};

} // namespace scribane::testing
