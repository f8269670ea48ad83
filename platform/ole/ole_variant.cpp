#include "platform/ole/ole_variant.h"

#include "platform/ole/ole_object.h"
#include "platform/rtl/float_text.h"

#include <QDateTime>
#include <QMetaType>

#include <cfloat>
#include <cmath>
#include <limits>

namespace scribane::ole {

namespace {

[[noreturn]] void typeMismatch()
{
    throw EOleSysError(DISP_E_TYPEMISMATCH);
}

[[noreturn]] void overflow()
{
    throw EOleSysError(DISP_E_OVERFLOW);
}

constexpr std::int64_t CurrencyScale = 10000;
// The range of dates Automation accepts: 0100-01-01 to 9999-12-31.
constexpr double MinDate = -657434.0;
// Every check uses `< MaxDate`, so this bound itself is out of range while any time of the day
// before it is in.
constexpr double MaxDate = 2958466.0;
// 2^63 and 2^64 as doubles, the first values out of range of int64 and uint64.
constexpr double TwoPow63 = 9223372036854775808.0;
// Checks compare against these exact powers instead of the int64 or uint64 maximum, because that
// maximum converted to double rounds up to 2^63 (or 2^64) and would let an overflowing value slip
// through.
constexpr double TwoPow64 = 18446744073709551616.0;

// Rounds to the nearest whole number, halves to the even one (as Automation does).
double roundHalfEven(double value)
{
    // Trace: 2.5 gives floor 2 and diff 0.5, and 2 is even, so 2; 3.5 gives 4; -2.5 gives floor
    // -3, fmod(-3,2) is -1, so -2.
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5)
        return floor;
    if (diff > 0.5)
        return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// `scaled` / 10000 rounded half to even.
std::int64_t roundCurrency(std::int64_t scaled)
{
    // Integer division truncates toward zero, so the remainder carries scaled's sign and step
    // moves away from zero. Trace: 25000 gives 2 (tie, even); 35000 gives 4; -15000 gives quotient
    // -1 and twice 10000, odd, so -2; 12501 gives 1.
    std::int64_t quotient = scaled / CurrencyScale;
    const std::int64_t remainder = scaled % CurrencyScale; // same sign as scaled
    // |remainder| is below 10000, so doubling it cannot overflow.
    const std::int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
    const std::int64_t step = scaled < 0 ? -1 : 1;
    if (twice > CurrencyScale || (twice == CurrencyScale && quotient % 2 != 0))
        quotient += step;
    return quotient;
}

// Compares after trimming and ignores case; any other text, "1" or "yes" among them, returns false
// and leaves value untouched, so the caller falls back to its own parsing.
bool parseBool(const QString& text, bool& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

template <typename T>
T checkedSigned(std::int64_t value)
{
    // The value arrives widened to int64 and is tested against T's own limits:
    // checkedSigned<std::int8_t>(200) raises DISP_E_OVERFLOW.
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        overflow();
    return static_cast<T>(value);
}

template <typename T>
T checkedUnsigned(std::uint64_t value)
{
    // checkedUnsigned<std::uint8_t>(256) raises DISP_E_OVERFLOW; negative values are already
    // rejected by toUInt64 before they reach this.
    if (value > std::numeric_limits<T>::max())
        overflow();
    return static_cast<T>(value);
}

const QDateTime& dateOrigin()
{
    // A function-local static, built once on first use and shared by both date conversions.
    static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    return origin;
}

// OLE dates: the whole part counts days from the origin, the fraction is the
// time of that day whatever the sign (-1.25 is 1899-12-29 06:00). A value
// out of the date range gives an invalid QDateTime.
QDateTime dateToDateTime(double days)
{
    constexpr qint64 msPerDay = 86400000;
    // Written as a negated conjunction so that NaN, which fails every comparison, also gives an
    // invalid QDateTime.
    if (!(days >= MinDate && days < MaxDate))
        return QDateTime();
    // trunc, not floor, so the whole part counts toward zero and the fraction's absolute value is
    // the time: 0.5 is the origin day at 12:00.
    const double whole = std::trunc(days);
    auto dayNumber = static_cast<qint64>(whole);
    auto ms = static_cast<qint64>(std::llround(std::fabs(days - whole) * msPerDay));
    if (ms >= msPerDay) { // rounded up to the next midnight
        ms -= msPerDay;
        ++dayNumber;
    }
    return QDateTime(dateOrigin().date().addDays(dayNumber), QTime(0, 0).addMSecs(static_cast<int>(ms)));
}

// The inverse of dateToDateTime; an invalid QDateTime has no day count and raises a type mismatch.
double dateTimeToDate(const QDateTime& value)
{
    if (!value.isValid())
        typeMismatch();
    const double whole = static_cast<double>(dateOrigin().date().daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the origin the time is subtracted, matching dateToDateTime: 1899-12-29 06:00 gives
    // whole -1 and fraction 0.25, so -1.25.
    return whole < 0 ? whole - fraction : whole + fraction;
}

} // namespace

// A value seen as a number: which of the fields holds it.
struct OleVariant::Number {
    // A default Number is Signed 0, which is what an Empty value reads as.
    enum Kind { Signed, Unsigned, Real, Currency } kind = Signed;
    std::int64_t integer = 0;   // Signed; Currency scaled by 10,000
    std::uint64_t unsignedValue = 0;
    double real = 0;
};

// Each factory below starts from this Empty value and then overwrites the tag and one field.
OleVariant::OleVariant() : FVt(VT_EMPTY) {}

// True is stored as -1, the Automation VARIANT_TRUE with all bits set; toBool and operator== read
// FInt.
OleVariant::OleVariant(bool value) : FVt(VT_BOOL), FInt(value ? -1 : 0) {}

OleVariant::OleVariant(std::int16_t value) : FVt(VT_I2), FInt(value) {}

OleVariant::OleVariant(std::int32_t value) : FVt(VT_I4), FInt(value) {}

OleVariant::OleVariant(std::int64_t value) : FVt(VT_I8), FInt(value) {}

OleVariant::OleVariant(std::uint32_t value) : FVt(VT_UI4), FUInt(value) {}

OleVariant::OleVariant(std::uint64_t value) : FVt(VT_UI8), FUInt(value) {}

OleVariant::OleVariant(float value) : FVt(VT_R4), FReal(value) {}

OleVariant::OleVariant(double value) : FVt(VT_R8), FReal(value) {}

OleVariant::OleVariant(const QString& value) : FVt(VT_BSTR), FText(value) {}

// The bytes are decoded as UTF-8.
OleVariant::OleVariant(const char* value) : FVt(VT_BSTR), FText(QString::fromUtf8(value)) {}

// Keeps the handle's shared Dispatch; a Nothing handle gives VT_DISPATCH with a null FObject,
// which toObject hands back as Nothing and defaultValue rejects.
OleVariant::OleVariant(const OleObject& object) : FVt(VT_DISPATCH), FObject(object.dispatch()) {}

// The tag is not checked against the field: callers pass only tags whose value lives in FInt.
OleVariant OleVariant::withInt(VarType vt, std::int64_t value)
{
    OleVariant result;
    result.FVt = vt;
    result.FInt = value;
    return result;
}

OleVariant OleVariant::withUInt(VarType vt, std::uint64_t value)
{
    OleVariant result;
    result.FVt = vt;
    result.FUInt = value;
    return result;
}

OleVariant OleVariant::withReal(VarType vt, double value)
{
    OleVariant result;
    result.FVt = vt;
    result.FReal = value;
    return result;
}

OleVariant OleVariant::null()
{
    OleVariant result;
    result.FVt = VT_NULL;
    return result;
}

// The SCODE sits in FInt; toString and toQVariant expose it as a plain number.
OleVariant OleVariant::error(HResult scode)
{
    return withInt(VT_ERROR, scode);
}

// isMissing recognizes only this code; an error value with any other code is not missing.
OleVariant OleVariant::missing()
{
    return error(DISP_E_PARAMNOTFOUND);
}

OleVariant OleVariant::currency(std::int64_t scaledBy10000)
{
    return withInt(VT_CY, scaledBy10000);
}

// No range check here, unlike changeType(VT_DATE).
OleVariant OleVariant::date(double daysSince18991230)
{
    return withReal(VT_DATE, daysSince18991230);
}

OleVariant OleVariant::i1(std::int8_t value)
{
    return withInt(VT_I1, value);
}

OleVariant OleVariant::ui1(std::uint8_t value)
{
    return withUInt(VT_UI1, value);
}

OleVariant OleVariant::ui2(std::uint16_t value)
{
    return withUInt(VT_UI2, value);
}

bool OleVariant::isMissing() const
{
    return FVt == VT_ERROR && FInt == DISP_E_PARAMNOTFOUND;
}

namespace {

// The value of an object's default member (how Automation turns an object
// into a plain value); Nothing will not coerce.
OleVariant defaultValue(const std::shared_ptr<Dispatch>& object)
{
    if (!object)
        typeMismatch();
    // The result may itself be an object, in which case the caller's conversion recurses through
    // that object's default value as well.
    return object->invoke(DISPID_VALUE, InvokeKind::PropertyGet, {}, {});
}

} // namespace

QString OleVariant::toString() const
{
    // Empty and Null both give an empty string, whereas changeType(VT_BSTR) refuses Null.
    switch (FVt) {
    case VT_EMPTY:
    case VT_NULL:
        return QString();
    case VT_BOOL:
        return FInt != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_ERROR:
        return QString::number(FInt);
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
        return QString::number(FUInt);
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        // A 32-bit value is held widened: 0.1f reads 0.100000001490116.
        return floatToStr(FReal, 15);
    case VT_CY:
        // At 15 significant digits, 15000 gives "1.5".
        return floatToStr(static_cast<double>(FInt) / CurrencyScale, 15);
    case VT_BSTR:
        return FText;
    case VT_DISPATCH:
        // Makes one call to the object each time it runs.
        return defaultValue(FObject).toString();
    }
    // Reached only when the tag lies outside the cases handled above.
    throw EOleSysError(DISP_E_BADVARTYPE);
}

OleVariant::Number OleVariant::toNumber() const
{
    // Text is tried in order as int64, then uint64, then a finite double, then True/False: "12" is
    // Signed, "18446744073709551615" fits only Unsigned, "1.5" is Real, "true" is Signed -1, and
    // "abc" raises.
    Number number;
    switch (FVt) {
    case VT_EMPTY:
        return number;
    case VT_BOOL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
        number.integer = FInt;
        return number;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
        number.kind = Number::Unsigned;
        number.unsignedValue = FUInt;
        return number;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        number.kind = Number::Real;
        number.real = FReal;
        return number;
    case VT_CY:
        number.kind = Number::Currency;
        number.integer = FInt;
        return number;
    case VT_BSTR: {
        const QString text = FText.trimmed();
        bool ok = false;
        number.integer = text.toLongLong(&ok, 10);
        if (ok)
            return number;
        number.unsignedValue = text.toULongLong(&ok, 10);
        // The sign test keeps negative text out of the Unsigned kind whatever the unsigned parser
        // makes of it.
        if (ok && !text.startsWith(QLatin1Char('-'))) {
            number.kind = Number::Unsigned;
            return number;
        }
        // Only finite numbers: "nan" and "inf" are no numbers to Automation.
        if (tryStrToFloat(text, number.real) && std::isfinite(number.real)) {
            number.kind = Number::Real;
            return number;
        }
        bool flag = false;
        if (parseBool(text, flag)) {
            number.kind = Number::Signed;
            number.integer = flag ? -1 : 0;
            return number;
        }
        typeMismatch();
    }
    case VT_DISPATCH:
        return defaultValue(FObject).toNumber();
    // Null and Error have no number, whereas Empty reads as 0.
    case VT_NULL:
    case VT_ERROR:
        typeMismatch();
    }
    throw EOleSysError(DISP_E_BADVARTYPE);
}

// Currency 25000 (2.5) rounds to 2; Real 3.5 rounds to 4; an Unsigned value above the int64
// maximum overflows.
std::int64_t OleVariant::toInt64() const
{
    const Number number = toNumber();
    switch (number.kind) {
    case Number::Signed:
        return number.integer;
    case Number::Unsigned:
        if (number.unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            overflow();
        return static_cast<std::int64_t>(number.unsignedValue);
    case Number::Currency:
        return roundCurrency(number.integer);
    case Number::Real: {
        const double rounded = roundHalfEven(number.real);
        // The negated form also sends NaN and the infinities to overflow.
        if (!(rounded >= -TwoPow63 && rounded < TwoPow63))
            overflow();
        return static_cast<std::int64_t>(rounded);
    }
    }
    // Reached only with a kind outside the four handled above.
    overflow();
}

// Any negative signed value overflows, even -1. Real -0.5 rounds half-even to -0, which passes
// `rounded >= 0`, so it gives 0.
std::uint64_t OleVariant::toUInt64() const
{
    const Number number = toNumber();
    switch (number.kind) {
    case Number::Signed:
        if (number.integer < 0)
            overflow();
        return static_cast<std::uint64_t>(number.integer);
    case Number::Unsigned:
        return number.unsignedValue;
    case Number::Currency: {
        const std::int64_t rounded = roundCurrency(number.integer);
        if (rounded < 0)
            overflow();
        return static_cast<std::uint64_t>(rounded);
    }
    case Number::Real: {
        const double rounded = roundHalfEven(number.real);
        if (!(rounded >= 0 && rounded < TwoPow64))
            overflow();
        return static_cast<std::uint64_t>(rounded);
    }
    }
    overflow();
}

std::int32_t OleVariant::toInt() const
{
    // A fast path for Int32 and Bool that reads FInt directly (true gives -1). Every other tag
    // goes through toInt64 and a range check: 3e9 overflows.
    if ((FVt == VT_I4 || FVt == VT_BOOL) && FInt >= std::numeric_limits<std::int32_t>::min() &&
        FInt <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(FInt);
    return checkedSigned<std::int32_t>(toInt64());
}

double OleVariant::toDouble() const
{
    const Number number = toNumber();
    switch (number.kind) {
    case Number::Signed:
        // int64 values beyond 2^53 lose precision here.
        return static_cast<double>(number.integer);
    case Number::Unsigned:
        return static_cast<double>(number.unsignedValue);
    case Number::Currency:
        return static_cast<double>(number.integer) / CurrencyScale;
    case Number::Real:
        return number.real;
    }
    typeMismatch();
}

bool OleVariant::toBool() const
{
    // Int32 and Bool test FInt directly. Text tries True/False first, then a number: "False" and
    // "0" give false, "2" gives true, "abc" raises. Empty reads as false.
    if (FVt == VT_BOOL || FVt == VT_I4)
        return FInt != 0;
    if (FVt == VT_BSTR) {
        bool flag = false;
        if (parseBool(FText, flag))
            return flag;
    }
    const Number number = toNumber();
    switch (number.kind) {
    case Number::Signed:
    case Number::Currency:
        return number.integer != 0;
    case Number::Unsigned:
        return number.unsignedValue != 0;
    case Number::Real:
        return number.real != 0;
    }
    typeMismatch();
}

OleObject OleVariant::toObject() const
{
    // Only Empty becomes Nothing. Any other tag raises, and no default value is asked for.
    if (FVt == VT_DISPATCH)
        return OleObject(FObject);
    if (FVt == VT_EMPTY)
        return OleObject();
    typeMismatch();
}

OleVariant OleVariant::changeType(VarType target) const
{
    // The same tag returns an unchanged copy, so no range check applies: a VT_DATE out of range
    // stays as it is.
    if (target == FVt)
        return *this;
    switch (target) {
    case VT_EMPTY:
        return OleVariant();
    case VT_NULL:
    case VT_ERROR:
        typeMismatch();
    case VT_I1:
        return i1(checkedSigned<std::int8_t>(toInt64()));
    case VT_I2:
        return OleVariant(checkedSigned<std::int16_t>(toInt64()));
    case VT_I4:
        return OleVariant(checkedSigned<std::int32_t>(toInt64()));
    case VT_I8:
        return OleVariant(toInt64());
    case VT_UI1:
        return ui1(checkedUnsigned<std::uint8_t>(toUInt64()));
    case VT_UI2:
        return ui2(checkedUnsigned<std::uint16_t>(toUInt64()));
    case VT_UI4:
        return OleVariant(checkedUnsigned<std::uint32_t>(toUInt64()));
    case VT_UI8:
        return OleVariant(toUInt64());
    case VT_R4: {
        const double value = toDouble();
        // Finite values beyond FLT_MAX overflow, while the infinities and NaN pass through the
        // float cast.
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
            overflow();
        return OleVariant(static_cast<float>(value));
    }
    case VT_R8:
        return OleVariant(toDouble());
    case VT_CY: {
        const Number number = toNumber();
        // The largest whole amount whose scaled form fits in int64. Signed and unsigned values are
        // checked against it before multiplying, so the product cannot overflow: 7 becomes 70000.
        constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / CurrencyScale;
        switch (number.kind) {
        case Number::Currency:
            return currency(number.integer);
        case Number::Signed:
            if (number.integer > limit || number.integer < -limit)
                overflow();
            return currency(number.integer * CurrencyScale);
        case Number::Unsigned:
            if (number.unsignedValue > static_cast<std::uint64_t>(limit))
                overflow();
            return currency(static_cast<std::int64_t>(number.unsignedValue) * CurrencyScale);
        case Number::Real: {
            const double scaled = roundHalfEven(number.real * CurrencyScale);
            if (!(scaled >= -TwoPow63 && scaled < TwoPow63))
                overflow();
            return currency(static_cast<std::int64_t>(scaled));
        }
        }
        typeMismatch();
    }
    case VT_DATE: {
        const double value = toDouble();
        // The same range dateToDateTime accepts, so text "2" becomes the date 2.0, while 3e6
        // overflows.
        if (!(value >= MinDate && value < MaxDate))
            overflow();
        return date(value);
    }
    case VT_BSTR:
        // Null and Error refuse text here, although toString gives "" for Null and the code for
        // Error.
        if (FVt == VT_NULL || FVt == VT_ERROR)
            typeMismatch();
        return OleVariant(toString());
    case VT_BOOL:
        return OleVariant(toBool());
    case VT_DISPATCH:
        // Only Empty reaches this case through toObject; every other tag raises.
        return OleVariant(toObject());
    }
    throw EOleSysError(DISP_E_BADVARTYPE);
}

QVariant OleVariant::toQVariant() const
{
    switch (FVt) {
    case VT_EMPTY:
        return QVariant();
    case VT_NULL:
        // Null becomes a QVariant holding nullptr, which fromQVariant maps back to Null.
        return QVariant::fromValue(nullptr);
    case VT_BOOL:
        return QVariant(FInt != 0);
    case VT_I1:
        return QVariant::fromValue(static_cast<signed char>(FInt));
    case VT_I2:
        return QVariant::fromValue(static_cast<short>(FInt));
    case VT_I4:
    case VT_ERROR: // the SCODE as a number
        return QVariant(static_cast<int>(FInt));
    case VT_I8:
        return QVariant(static_cast<qlonglong>(FInt));
    case VT_UI1:
        return QVariant::fromValue(static_cast<uchar>(FUInt));
    case VT_UI2:
        return QVariant::fromValue(static_cast<ushort>(FUInt));
    case VT_UI4:
        return QVariant(static_cast<uint>(FUInt));
    case VT_UI8:
        return QVariant(static_cast<qulonglong>(FUInt));
    case VT_R4:
        return QVariant(static_cast<float>(FReal));
    case VT_R8:
        return QVariant(FReal);
    case VT_CY:
        // Currency leaves as a double, so a round trip through fromQVariant comes back as VT_R8,
        // not VT_CY.
        return QVariant(static_cast<double>(FInt) / CurrencyScale);
    case VT_DATE:
        // A day count outside the date range gives an invalid QDateTime rather than raising.
        return QVariant(dateToDateTime(FReal));
    case VT_BSTR:
        return QVariant(FText);
    case VT_DISPATCH:
        return QVariant::fromValue(OleObject(FObject));
    }
    throw EOleSysError(DISP_E_BADVARTYPE);
}

// Long and ULong widen to the 64-bit tags; QChar and QString become text, and QByteArray is
// decoded as UTF-8. A QDate is taken at midnight, and an invalid one raises.
OleVariant OleVariant::fromQVariant(const QVariant& value)
{
    if (!value.isValid())
        return OleVariant();
    const int type = value.typeId();
    switch (type) {
    case QMetaType::Nullptr:
        return null();
    case QMetaType::Bool:
        return OleVariant(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
        return i1(static_cast<std::int8_t>(value.toInt()));
    case QMetaType::UChar:
        return ui1(static_cast<std::uint8_t>(value.toUInt()));
    case QMetaType::Short:
        return OleVariant(static_cast<std::int16_t>(value.toInt()));
    case QMetaType::UShort:
        return ui2(static_cast<std::uint16_t>(value.toUInt()));
    case QMetaType::Int:
        return OleVariant(static_cast<std::int32_t>(value.toInt()));
    case QMetaType::UInt:
        return OleVariant(static_cast<std::uint32_t>(value.toUInt()));
    case QMetaType::Long:
    case QMetaType::LongLong:
        return OleVariant(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return OleVariant(static_cast<std::uint64_t>(value.toULongLong()));
    case QMetaType::Float:
        return OleVariant(value.toFloat());
    case QMetaType::Double:
        return OleVariant(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return OleVariant(value.toString());
    case QMetaType::QByteArray:
        return OleVariant(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QDateTime:
        return date(dateTimeToDate(value.toDateTime()));
    case QMetaType::QDate:
        if (!value.toDate().isValid())
            typeMismatch();
        return date(dateTimeToDate(QDateTime(value.toDate(), QTime(0, 0))));
    default:
        break;
    }
    // OleObject and OleVariant have no fixed meta type id for the switch, so they are matched by
    // their registered meta type. Any other type raises DISP_E_BADVARTYPE.
    if (value.metaType() == QMetaType::fromType<OleObject>())
        return OleVariant(value.value<OleObject>());
    if (value.metaType() == QMetaType::fromType<OleVariant>())
        return value.value<OleVariant>();
    throw EOleSysError(DISP_E_BADVARTYPE);
}

bool OleVariant::operator==(const OleVariant& other) const
{
    // Equality needs the same tag, so Int32 1 and Int64 1 differ and no coercion is tried.
    if (FVt != other.FVt)
        return false;
    switch (FVt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BOOL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_CY:
    case VT_ERROR:
        return FInt == other.FInt;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
        return FUInt == other.FUInt;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        // Compared with ==, so a NaN value is unequal to itself.
        return FReal == other.FReal;
    case VT_BSTR:
        return FText == other.FText;
    case VT_DISPATCH:
        // Equal only when both hold the same Dispatch pointer; no default values are compared.
        return FObject == other.FObject;
    }
    return false;
}

} // namespace scribane::ole
