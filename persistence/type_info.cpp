/*
 * Describes each Q_PROPERTY past QObject's own as a TPropInfo and caches the list per meta-object
 * for the whole process. GetPropValue and SetPropValue then use that description to move values
 * between a QObject and a QVariant. Ordinals are handled through the raw bytes of a variant of the
 * property's exact meta type, so widths and signedness follow the description rather than
 * QVariant's conversions. Text forms are "True"/"False", enumeration key names, comma-joined set
 * names and decimal numbers; a value that cannot be converted raises EConvertError. Dates cross as
 * a day count with the time of day as the fraction.
 */
#include "persistence/type_info.h"

#include "platform/rtl/float_text.h"
#include "foundation/text/shown_value.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace scribane {

namespace {

// Enumerations and QObject pointers are tested before the switch, because their meta type ids are
// not among the built-in ids listed below and would otherwise fall to tkUnknown.
TPropInfo describe(const QMetaObject* meta, int index)
{
    TPropInfo p;
    p.Property = meta->property(index);
    p.Name = QString::fromLatin1(p.Property.name());
    // The declaring class is the one whose own property range holds the index.
    const QMetaObject* owner = meta;
    // propertyOffset is the index of a class's first own property. Example: QObject has one
    // property, A adds two (offset 1) and B adds one (offset 3). Index 2 is below B's offset, so
    // the walk moves to A; 2 is not below A's offset 1, so A is the declaring class.
    while (owner->superClass() && index < owner->propertyOffset())
        owner = owner->superClass();
    p.DeclaringClass = owner;

    const QMetaType type = p.Property.metaType();
    if (p.Property.isEnumType()) {
        p.Enum = p.Property.enumerator();
        p.Kind = p.Property.isFlagType() ? tkSet : tkEnumeration;
        // The size of the enum or QFlags type itself, so readOrdinal and makeOrdinal touch exactly
        // its bytes.
        p.OrdinalSize = static_cast<int>(type.sizeOf());
        return p;
    }
    if (type.flags() & QMetaType::PointerToQObject) {
        p.Kind = tkClass;
        p.DeclaredClass = type.metaObject();
        return p;
    }
    // Fills the three ordinal fields together so each integer or character case below is a single
    // call.
    auto ordinal = [&](TTypeKind kind, int size, bool isUnsigned) {
        p.Kind = kind;
        p.OrdinalSize = size;
        p.Unsigned = isUnsigned;
    };
    switch (type.id()) {
    case QMetaType::Bool:
        p.Kind = tkEnumeration;
        p.IsBoolean = true;
        p.OrdinalSize = 1;
        break;
    case QMetaType::Char: ordinal(tkChar, 1, true); break;
    case QMetaType::SChar: ordinal(tkInteger, 1, false); break;
    case QMetaType::UChar: ordinal(tkInteger, 1, true); break;
    case QMetaType::Short: ordinal(tkInteger, 2, false); break;
    case QMetaType::UShort: ordinal(tkInteger, 2, true); break;
    case QMetaType::QChar:
    case QMetaType::Char16: ordinal(tkWChar, 2, true); break;
    case QMetaType::Int: ordinal(tkInteger, 4, false); break;
    case QMetaType::UInt: ordinal(tkInteger, 4, true); break;
    // long is 8 bytes on common 64-bit Unix systems and 4 on Windows, so the same C++ type becomes
    // tkInt64 or tkInteger depending on the platform.
    case QMetaType::Long: ordinal(sizeof(long) == 8 ? tkInt64 : tkInteger, sizeof(long), false); break;
    case QMetaType::ULong: ordinal(sizeof(long) == 8 ? tkInt64 : tkInteger, sizeof(long), true); break;
    case QMetaType::LongLong: ordinal(tkInt64, 8, false); break;
    case QMetaType::ULongLong: ordinal(tkInt64, 8, true); break;
    case QMetaType::Double:
    // Float and Double share tkFloat and leave OrdinalSize at 0; SetPropValue restores the exact
    // type through QVariant::convert.
    case QMetaType::Float: p.Kind = tkFloat; break;
    case QMetaType::QDateTime:
        p.Kind = tkFloat;
        p.IsDateTime = true;
        break;
    case QMetaType::QString: p.Kind = tkString; break;
    case QMetaType::QVariant: p.Kind = tkVariant; break;
    default: p.Kind = tkUnknown; break;
    }
    return p;
}

// Integers of any ordinal kind, read from and written to the variant's bytes.
qint64 readOrdinal(const QVariant& v, int size, bool isUnsigned)
{
    // The variant must hold a value exactly size bytes wide. Narrow widths are zero-extended when
    // unsigned and sign-extended otherwise: byte 0xFF reads as 255 or -1. Eight bytes are copied
    // as they are, so signedness is left to the caller.
    const void* data = v.constData();
    switch (size) {
    case 1: return isUnsigned ? qint64(*static_cast<const quint8*>(data)) : qint64(*static_cast<const qint8*>(data));
    case 2: return isUnsigned ? qint64(*static_cast<const quint16*>(data)) : qint64(*static_cast<const qint16*>(data));
    case 4: return isUnsigned ? qint64(*static_cast<const quint32*>(data)) : qint64(*static_cast<const qint32*>(data));
    default: {
        qint64 value = 0;
        std::memcpy(&value, data, sizeof(value));
        return value;
    }
    }
}

QVariant makeOrdinal(QMetaType type, int size, quint64 value)
{
    // Default-constructs a value of the property's own type, then overwrites its bytes, truncating
    // to the width. Example: 300 stored at size 1 becomes 44.
    QVariant v(type, nullptr);
    void* data = v.data();
    switch (size) {
    case 1: *static_cast<quint8*>(data) = static_cast<quint8>(value); break;
    case 2: *static_cast<quint16*>(data) = static_cast<quint16>(value); break;
    case 4: *static_cast<quint32*>(data) = static_cast<quint32>(value); break;
    default: std::memcpy(data, &value, sizeof(value)); break;
    }
    return v;
}

bool isTextVariant(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray;
}

[[noreturn]] void convertError(const QString& text, const QString& what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(ShownValue(text), what));
}

// A whole number from a variant: numbers as they are, text in decimal.
quint64 ordinalFromVariant(const QVariant& value, bool isUnsigned)
{
    // Unsigned text first tries toULongLong. "-1" fails there and is parsed as signed, giving all
    // bits set, which makeOrdinal then truncates: for a quint16 property the result is 65535.
    if (isTextVariant(value)) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        quint64 result = isUnsigned ? text.toULongLong(&ok) : static_cast<quint64>(text.toLongLong(&ok));
        if (!ok && isUnsigned) // negative text for an unsigned property wraps, as the run time does
            result = static_cast<quint64>(text.toLongLong(&ok));
        if (!ok)
            convertError(value.toString(), QStringLiteral("integer value"));
        return result;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    // Floating values are rounded rather than truncated, so 2.5 gives 3.
    case QMetaType::Float: return static_cast<quint64>(qRound64(value.toDouble()));
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt: return value.toULongLong();
    case QMetaType::QChar: return value.toChar().unicode();
    // An invalid, empty variant counts as 0 instead of raising.
    case QMetaType::UnknownType: return 0;
    default: {
        // An enumeration held in a variant is read from its raw bytes as signed at the enum's own
        // width.
        if (value.metaType().flags() & QMetaType::IsEnumeration)
            return static_cast<quint64>(readOrdinal(value, static_cast<int>(value.metaType().sizeOf()), false));
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            convertError(VariantToText(value), QStringLiteral("integer value"));
        return static_cast<quint64>(n);
    }
    }
}

// Non-text values go straight to ordinalFromVariant. Text is trimmed and matched
// case-insensitively against "True"/"False" or the enumeration's key names, then falls back to
// decimal. A Boolean given a number is reduced to 0 or 1, so "5" gives 1. Any other text raises
// EConvertError.
qint64 enumFromVariant(const TPropInfo& prop, const QVariant& value)
{
    if (!isTextVariant(value))
        return static_cast<qint64>(ordinalFromVariant(value, false));
    const QString text = value.toString().trimmed();
    if (prop.IsBoolean) {
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return 1;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return 0;
    } else {
        for (int i = 0; i < prop.Enum.keyCount(); ++i)
            if (text.compare(QLatin1String(prop.Enum.key(i)), Qt::CaseInsensitive) == 0)
                return prop.Enum.value(i);
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (ok)
        return prop.IsBoolean ? (number != 0 ? 1 : 0) : number;
    throw EConvertError(QStringLiteral("Invalid property value %1 for %2").arg(ShownValue(value.toString()), prop.Name));
}

// An enumeration value the property's type has: a C++ enum cannot hold any
// other number, so a stored one that is not a value is refused.
qint64 checkedEnumValue(const TPropInfo& prop, const QVariant& value)
{
    const qint64 number = enumFromVariant(prop, value);
    // The range test comes before the cast to int, so a number such as 2^32 + 1 is refused rather
    // than truncated into a valid key's value. Without an enumeration description, every number
    // passes.
    if (!prop.Enum.isValid() ||
        (number >= INT_MIN && number <= INT_MAX && prop.Enum.valueToKey(static_cast<int>(number))))
        return number;
    throw EConvertError(QStringLiteral("Invalid property value %1 for %2").arg(ShownValue(VariantToText(value)), prop.Name));
}

} // namespace

const std::vector<TPropInfo>& PublishedProperties(const QMetaObject* meta)
{
    // One mutex guards both the lookup and the first fill, so concurrent first calls for one class
    // build the list only once. Each list lives in its own heap vector that is never replaced or
    // freed, which keeps returned references valid. meta must not be null.
    static std::mutex lock;
    static std::map<const QMetaObject*, std::unique_ptr<std::vector<TPropInfo>>> cache;
    std::lock_guard guard(lock);
    auto& slot = cache[meta];
    if (!slot) {
        slot = std::make_unique<std::vector<TPropInfo>>();
        // Starting at QObject's property count skips objectName. The rest are taken in meta-object
        // order, base classes' properties first.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
            slot->push_back(describe(meta, i));
    }
    return *slot;
}

int PublishedPropertyCount(const QMetaObject* meta)
{
    // The same count that PublishedProperties skips, without building or touching the cache.
    return meta->propertyCount() - QObject::staticMetaObject.propertyCount();
}

QString ShortClassName(const QMetaObject* meta)
{
    if (!meta)
        return {};
    const QString name = QString::fromLatin1(meta->className());
    // Only the last "::" counts: "scribane::TSettings" gives "TSettings", and a name without
    // colons is returned whole.
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

QString ShortClassName(const QObject* object)
{
    return object ? ShortClassName(object->metaObject()) : QString();
}

bool InheritsFrom(const QMetaObject* meta, const QMetaObject* base)
{
    return meta && base && meta->inherits(base);
}

QString SetToString(const QMetaEnum& setType, quint64 value)
{
    QStringList names;
    // Each set bit is named by a key whose value is exactly that single bit. Bits with no such
    // key, and keys covering several bits, produce nothing. Example: keys a=1, b=2, c=4 and value
    // 5 give "a,c". Key values pass through quint32, so a negative int key maps to bit 31.
    for (int bit = 0; bit < 64; ++bit) {
        const quint64 mask = quint64(1) << bit;
        if (!(value & mask))
            continue;
        for (int i = 0; i < setType.keyCount(); ++i)
            if (static_cast<quint64>(static_cast<quint32>(setType.value(i))) == mask) {
                names << QString::fromLatin1(setType.key(i));
                break;
            }
    }
    return names.join(u',');
}

quint64 StringToSet(const QMetaEnum& setType, const QString& text)
{
    // Brackets are dropped, and the text is split on any run of commas and whitespace with empty
    // pieces skipped. "[a, c]" gives 5 and "" gives 0. Key values are ORed in, so a multi-bit key
    // adds all its bits. An unknown name raises EConvertError.
    QString t = text.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        t = t.mid(1, t.size() - 2);
    quint64 result = 0;
    for (const QString& piece : t.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        bool found = false;
        for (int i = 0; i < setType.keyCount() && !found; ++i)
            if (piece.compare(QLatin1String(setType.key(i)), Qt::CaseInsensitive) == 0) {
                result |= static_cast<quint32>(setType.value(i));
                found = true;
            }
        if (!found)
            throw EConvertError(QStringLiteral("Invalid property element: %1").arg(ShownValue(piece)));
    }
    return result;
}

QVariant GetPropValue(const QObject* object, const TPropInfo& prop, bool preferStrings)
{
    const QVariant raw = prop.Property.read(object);
    switch (prop.Kind) {
    case tkEnumeration: {
        // Without preferStrings an enumeration comes back as int and a Boolean as bool. With it, a
        // value that has no key is written in decimal instead of failing.
        const qint64 n = prop.IsBoolean ? (raw.toBool() ? 1 : 0) : readOrdinal(raw, prop.OrdinalSize, false);
        if (!preferStrings)
            return prop.IsBoolean ? QVariant(n != 0) : QVariant(static_cast<int>(n));
        if (prop.IsBoolean)
            return n ? QStringLiteral("True") : QStringLiteral("False");
        const char* key = prop.Enum.valueToKey(static_cast<int>(n));
        return key ? QString::fromLatin1(key) : QString::number(n);
    }
    case tkSet: {
        // Only the low 32 bits of a set are kept, matching the quint32 cast that SetToString and
        // StringToSet apply to key values.
        const quint64 bits = static_cast<quint32>(readOrdinal(raw, prop.OrdinalSize, true));
        if (preferStrings)
            return SetToString(prop.Enum, bits);
        return QVariant(static_cast<qint64>(bits));
    }
    case tkInteger:
    case tkChar:
    case tkWChar: {
        const qint64 n = readOrdinal(raw, prop.OrdinalSize, prop.Unsigned);
        // Only a 32-bit unsigned value needs uint; narrower unsigned values fit in int unchanged,
        // so a quint16 of 65535 reads as int 65535.
        if (prop.OrdinalSize == 4 && prop.Unsigned)
            return QVariant(static_cast<uint>(n));
        return QVariant(static_cast<int>(n));
    }
    case tkInt64: {
        // The eight bytes are read as signed and reinterpreted for an unsigned property, so the
        // largest quint64 comes back intact.
        const qint64 n = readOrdinal(raw, 8, false);
        return prop.Unsigned ? QVariant(static_cast<quint64>(n)) : QVariant(n);
    }
    case tkFloat: return QVariant(prop.IsDateTime ? DateTimeToDays(raw.toDateTime()) : raw.toDouble());
    case tkString: return QVariant(raw.toString());
    case tkVariant: return raw;
    case tkClass: return QVariant::fromValue(VariantToObject(raw));
    default: return raw;
    }
}

void SetPropValue(QObject* object, const TPropInfo& prop, const QVariant& value)
{
    // The value is first built as a variant of the property's exact meta type (or its days-based
    // or text form). The write then only copies the value, leaving it no conversion of its own to
    // make.
    const QMetaType type = prop.Property.metaType();
    QVariant v;
    switch (prop.Kind) {
    case tkEnumeration:
        // A Boolean accepts any number, with nonzero meaning true. Other enumerations go through
        // checkedEnumValue, which refuses values that have no key.
        if (prop.IsBoolean)
            v = QVariant(enumFromVariant(prop, value) != 0);
        else
            v = makeOrdinal(type, prop.OrdinalSize, static_cast<quint64>(checkedEnumValue(prop, value)));
        break;
    case tkSet: {
        // Text is parsed as set names; anything else is taken as a number and read as unsigned.
        const quint64 bits = isTextVariant(value) ? StringToSet(prop.Enum, value.toString())
                                                  : ordinalFromVariant(value, true);
        v = makeOrdinal(type, prop.OrdinalSize, bits);
        break;
    }
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkInt64: v = makeOrdinal(type, prop.OrdinalSize, ordinalFromVariant(value, prop.Unsigned)); break;
    case tkFloat: {
        double d = 0;
        // Text, a QDateTime and other variants each yield a double. An invalid variant leaves 0,
        // which for a date property means day zero.
        if (isTextVariant(value)) {
            if (!tryStrToFloat(value.toString(), d))
                convertError(value.toString(), QStringLiteral("floating point value"));
        } else if (value.metaType().id() == QMetaType::QDateTime) {
            d = DateTimeToDays(value.toDateTime());
        } else if (value.isValid()) {
            bool ok = false;
            d = value.toDouble(&ok);
            if (!ok)
                convertError(VariantToText(value), QStringLiteral("floating point value"));
        }
        // A QDateTime given to a date property is written unchanged, skipping the round trip
        // through a day count.
        if (prop.IsDateTime && value.metaType().id() == QMetaType::QDateTime) {
            v = value;
        } else if (prop.IsDateTime) {
            v = QVariant(DaysToDateTime(d));
        } else {
            // Narrows the double to the property's own type, float where the property is a float.
            v = QVariant(d);
            v.convert(type);
        }
        break;
    }
    case tkString: v = QVariant(VariantToText(value)); break;
    case tkVariant: v = value; break;
    // Object properties are handled by SetObjectProp, which does its own class and writability
    // checks and returns early.
    case tkClass: SetObjectProp(object, prop, VariantToObject(value)); return;
    default:
        throw ENotImplemented(QStringLiteral("Not implemented: ") + prop.Name);
    }
    // Writability is checked only after conversion, so a value that does not convert raises
    // EConvertError even for a read-only property.
    if (!prop.Property.isWritable())
        throw Exception(QStringLiteral("PROGRAMMING ERROR: property %1 of %2 cannot be written")
                            .arg(prop.Name, ShortClassName(object)));
    if (prop.Kind == tkVariant) {
        if (!prop.Property.write(object, QVariant::fromValue(v)))
            throw EConvertError(QStringLiteral("Cannot write property %1").arg(prop.Name));
        return;
    }
    if (!prop.Property.write(object, v))
        throw EConvertError(QStringLiteral("Cannot write property %1").arg(prop.Name));
}

QObject* GetObjectProp(const QObject* object, const TPropInfo& prop)
{
    if (prop.Kind != tkClass)
        return nullptr;
    return VariantToObject(prop.Property.read(object));
}

void SetObjectProp(QObject* object, const TPropInfo& prop, QObject* value)
{
    if (prop.Kind != tkClass)
        throw EConvertError(QStringLiteral("Property %1 does not hold an object").arg(prop.Name));
    // A null value passes and clears the property. Otherwise the object must be or descend from
    // the declared class, for example any subclass of it.
    if (value && !InheritsFrom(value->metaObject(), prop.DeclaredClass))
        throw EConvertError(QStringLiteral("Invalid class typecast: %1 is not a %2")
                                .arg(ShortClassName(value), ShortClassName(prop.DeclaredClass)));
    if (!prop.Property.isWritable())
        throw Exception(QStringLiteral("PROGRAMMING ERROR: property %1 of %2 cannot be written")
                            .arg(prop.Name, ShortClassName(object)));
    // Persisted classes derive from QObject first, so the pointer needs no adjustment.
    const QVariant v(prop.Property.metaType(), &value);
    if (!prop.Property.write(object, v))
        throw EConvertError(QStringLiteral("Cannot write property %1").arg(prop.Name));
}

QObject* VariantToObject(const QVariant& value)
{
    // Only pointer-to-QObject meta types are unpacked; any other variant, including an invalid
    // one, gives null.
    if (!(value.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return *static_cast<QObject* const*>(value.constData());
}

namespace {

// Day 0 of the day count. Positive counts lie after it and negative ones before it.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 86400000;

} // namespace

double DateTimeToDays(const QDateTime& value)
{
    // An invalid date and time reads as 0, the same number as midnight of day zero.
    if (!value.isValid())
        return 0;
    const qint64 days = kDayZero.daysTo(value.date());
    const double fraction = static_cast<double>(value.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    // The fraction is always the time since midnight. It is added for days on or after day zero
    // and subtracted before it: 31 December 1899 12:00 gives 1.5, and 28 December 1899 18:00 gives
    // -2 - 0.75 = -2.75.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

// NaN fails the range comparison and so also gives an invalid date and time.
QDateTime DaysToDateTime(double days)
{
    // Past any calendar date (about 2.7 million years either way): no date.
    if (!(std::fabs(days) < 1e9))
        return QDateTime();
    // Truncation is toward zero, and the fraction's magnitude becomes milliseconds: -2.75 gives
    // whole -2 and 64,800,000 ms, so 28 December 1899 18:00, reversing DateTimeToDays.
    const double whole = std::trunc(days);
    qint64 msecs = qRound64(std::fabs(days - whole) * kMsecsPerDay);
    qint64 dayCount = static_cast<qint64>(whole);
    if (msecs >= kMsecsPerDay) { // rounding reached the next midnight
        msecs -= kMsecsPerDay;
        // The carry moves away from zero: -1.9999999999 becomes day -2 at 00:00.
        dayCount += days >= 0 ? 1 : -1;
    }
    return QDateTime(kDayZero.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

QString VariantToText(const QVariant& value)
{
    // Invalid and null variants both give empty text, which VariantsEqual relies on.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: return floatToStr(value.toDouble(), 15);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return QString::number(value.toULongLong());
    case QMetaType::QString: return value.toString();
    default:
        // Object pointers show as their short class name, or empty text when the pointer is null.
        if (value.metaType().flags() & QMetaType::PointerToQObject)
            return ShortClassName(VariantToObject(value));
        return value.toString();
    }
}

bool VariantsEqual(const QVariant& a, const QVariant& b)
{
    // Empty means invalid or null. Two empty values are equal. One empty value against a non-empty
    // one is compared by text, so an invalid variant equals an empty string but not "0".
    const bool aEmpty = !a.isValid() || a.isNull();
    const bool bEmpty = !b.isValid() || b.isNull();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty || VariantToText(a) == VariantToText(b);
    if (a.metaType() == b.metaType())
        return a == b;
    // Values of different types compare by text form, so int 5 equals the string "5".
    return VariantToText(a) == VariantToText(b);
}

} // namespace scribane
