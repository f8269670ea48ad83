#pragma once
// Run-time type information of published properties, read from Qt's
// meta-object system: the properties a class declares with Q_PROPERTY, in
// declaration order with the base classes' first (QObject's own objectName
// left out), each with its kind, size, enumeration and declared class.
//
// The property's C++ type decides its kind:
//   bool                                  enumeration "Boolean"
//   Q_ENUM enumeration                    enumeration (written by name)
//   Q_FLAG flags (QFlags<E>)              set; member n is the key whose value is 1 << n
//   char                                  8-bit character
//   qint8, quint8, qint16, quint16        8- and 16-bit integers (a Word is quint16)
//   QChar, char16_t                       16-bit character
//   qint32, quint32                       32-bit integers (a Cardinal is quint32)
//   qint64, quint64, long                 Int64
//   double, float                         floating point
//   QDateTime                             floating point: days since 30 December
//                                         1899, the time of day as the fraction
//                                         (an invalid value reads as day 0)
//   QString                               string
//   QVariant                              variant
//   pointer to a QObject class            class, with that declared class
// Anything else has the kind tkUnknown.
//
// Values cross as QVariant: reads give enumerations and sets as numbers or, on
// request, as names ("True"/"False", "a,b"); writes accept either.

#include "platform/rtl/exception.h"

#include <QDateTime>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>

#include <vector>

namespace scribane {

enum TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkVariant,
    tkInt64
};

struct TPropInfo {
    QString Name;
    QMetaProperty Property;
    TTypeKind Kind = tkUnknown;
    // Bytes of an integer or character kind (1, 2, 4 or 8).
    int OrdinalSize = 0;
    bool Unsigned = false;
    // An enumeration whose base type is Boolean.
    bool IsBoolean = false;
    // A floating-point kind that holds a date and time (a QDateTime).
    bool IsDateTime = false;
    // The enumeration of an enumeration or set kind.
    QMetaEnum Enum;
    // The declared class of a class kind.
    const QMetaObject* DeclaredClass = nullptr;
    // The class that declares the property.
    const QMetaObject* DeclaringClass = nullptr;
};

// The published properties of a class, computed once per class and kept for
// the life of the process (the pointers stay valid).
const std::vector<TPropInfo>& PublishedProperties(const QMetaObject* meta);
// Number of published properties (QObject's objectName not counted).
int PublishedPropertyCount(const QMetaObject* meta);

// The class name without its namespace ("TSettings").
QString ShortClassName(const QMetaObject* meta);
QString ShortClassName(const QObject* object);
// True when the class is or descends from the given one.
bool InheritsFrom(const QMetaObject* meta, const QMetaObject* base);

// Reads a property. With preferStrings, enumerations and sets give their
// names (a Boolean "True"/"False", a set "a,b"); otherwise numbers.
// A class kind gives the object as QObject*.
QVariant GetPropValue(const QObject* object, const TPropInfo& prop, bool preferStrings);
// Writes a property from a value of any fitting kind: numbers or text for
// numbers and enumerations, names or numbers for sets, a QObject* (of the
// declared class) or null for a class kind. A value that does not fit raises
// EConvertError.
void SetPropValue(QObject* object, const TPropInfo& prop, const QVariant& value);
// The object a class-kind property holds (or null).
QObject* GetObjectProp(const QObject* object, const TPropInfo& prop);
void SetObjectProp(QObject* object, const TPropInfo& prop, QObject* value);

// Sets as text: member names in ordinal order joined by "," ("" when empty);
// the reverse accepts "," and blanks as separators and optional brackets.
QString SetToString(const QMetaEnum& setType, quint64 value);
quint64 StringToSet(const QMetaEnum& setType, const QString& text);

// Date and time as a day count since 30 December 1899 (local wall time), the
// time of day as the fraction; before that day the fraction still counts
// forward from midnight ("-1.25" is 29 December 1899, 06:00).
double DateTimeToDays(const QDateTime& value);
QDateTime DaysToDateTime(double days);

// The text form of a variant value: empty and null as empty text, Booleans
// "True"/"False", integers in decimal, floating point with "." and at most
// 15 significant digits, objects as their class name.
QString VariantToText(const QVariant& value);
// Equality of two values as the property records compare them: values of the
// same kind compare directly (texts case-sensitively), others by text form.
bool VariantsEqual(const QVariant& a, const QVariant& b);
// A QObject* held in a variant (any QObject-derived pointer type), or null.
QObject* VariantToObject(const QVariant& value);

} // namespace scribane
