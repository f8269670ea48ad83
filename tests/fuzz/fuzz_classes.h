/*
 * Declares the serialisable classes the fuzz targets read into. TFuzzAll puts each value behind a
 * Qt property with a getter and setter: a string, several integer widths, a bool, a double, an
 * enum, a flag set, a date-time, a TFuzzNote child and two list pointers. Both classes have
 * Q_INVOKABLE constructors taking an owner, so once registered they can be built by class name.
 * registerFuzzClasses must run before any reading; it also installs an environment with a fixed
 * program path.
 */
#pragma once
// The class the fuzz targets read into: every value type, a held object and
// both kinds of list, which hold further objects.

#include "persistence/object_creation.h"
#include "persistence/serializable_object.h"

#include "foundation/files/environment.h"

namespace scribane::fuzz {

class TFuzzNote : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Size READ Size WRITE SetSize)

public:
    // Q_INVOKABLE lets the meta-object system call this constructor, which is how a registered
    // class is created from a stored name.
    Q_INVOKABLE explicit TFuzzNote(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }

private:
    QString FTitle;
    int FSize = 0;
};

class TFuzzAll : public TSerializableObject {
    Q_OBJECT

public:
    enum TLevel { lvNone, lvLow, lvHigh };
    // Q_ENUM gives the meta-object the names and values, lvNone 0 to lvHigh 2, so a level can be
    // stored and read by name.
    Q_ENUM(TLevel)
    enum TPlace { plBody = 0x1, plHeaders = 0x2 };
    Q_DECLARE_FLAGS(TPlaces, TPlace)
    Q_FLAG(TPlaces)

private:
    // moc registers a property whatever access section it sits in, so these are visible to reading
    // and writing even though they are declared private.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(quint16 Word READ Word WRITE SetWord)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(TLevel Level READ Level WRITE SetLevel)
    Q_PROPERTY(TPlaces Places READ Places WRITE SetPlaces)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)
    Q_PROPERTY(TFuzzNote* Child READ Child WRITE SetChild)
    Q_PROPERTY(TStringList* Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TObjectList* Items READ Items WRITE SetItems)

public:
    Q_INVOKABLE explicit TFuzzAll(QObject* owner = nullptr) : TSerializableObject(owner) {}
    QString Text() const { return FText; }
    void SetText(const QString& v) { FText = v; }
    int Number() const { return FNumber; }
    void SetNumber(int v) { FNumber = v; }
    quint16 Word() const { return FWord; }
    void SetWord(quint16 v) { FWord = v; }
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
    QDateTime Stamp() const { return FStamp; }
    void SetStamp(const QDateTime& v) { FStamp = v; }
    // The setters below store the pointer as given and free nothing, so the caller decides the
    // held object's lifetime.
    TFuzzNote* Child() const { return FChild; }
    void SetChild(TFuzzNote* v) { FChild = v; }
    TStringList* Lines() const { return FLines; }
    void SetLines(TStringList* v) { FLines = v; }
    TObjectList* Items() const { return FItems; }
    void SetItems(TObjectList* v) { FItems = v; }

private:
    QString FText;
    int FNumber = 0;
    quint16 FWord = 0;
    bool FFlag = false;
    double FRatio = 0;
    qint64 FBig = 0;
    TLevel FLevel = lvNone;
    // A default TPlaces has no bits set.
    TPlaces FPlaces;
    // A default QDateTime is null until a stamp is read.
    QDateTime FStamp;
    TFuzzNote* FChild = nullptr;
    TStringList* FLines = nullptr;
    TObjectList* FItems = nullptr;
};

// These operators let TPlace values combine with | into a TPlaces.
Q_DECLARE_OPERATORS_FOR_FLAGS(TFuzzAll::TPlaces)

// The program passes for "scribane" (identity is judged by the file name).
class FuzzEnvironment : public Environment {
public:
    // The path is fixed, whatever the location of the fuzzer's own binary.
    QString programFilePath() const override { return QStringLiteral("/usr/local/bin/scribane"); }
};

// Registers the classes once, so stored class names find them.
inline void registerFuzzClasses()
{
    // A function-local static is initialised only once, even with concurrent first calls, so later
    // calls neither re-register the classes nor replace the environment.
    static const bool done = [] {
        setEnvironment(std::make_shared<FuzzEnvironment>());
        RegisterClass<TFuzzNote>();
        RegisterClass<TFuzzAll>();
        return true;
    }();
    (void)done;
}

} // namespace scribane::fuzz
