#pragma once
// A value crossing the automation boundary: a VT code and its value.

#include "platform/ole/ole_errors.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <type_traits>

namespace scribane::ole {

class Dispatch;
class OleObject;

enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,   // 64-bit integer scaled by 10,000
    VT_DATE = 7, // days since 1899-12-30 as a double
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10, // an SCODE
    VT_BOOL = 11,  // True is -1
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
};

class OleVariant {
public:
    OleVariant(); // VT_EMPTY
    OleVariant(bool value);                 // VT_BOOL
    OleVariant(std::int16_t value);         // VT_I2
    OleVariant(std::int32_t value);         // VT_I4
    OleVariant(std::int64_t value);         // VT_I8
    OleVariant(std::uint32_t value);        // VT_UI4
    OleVariant(std::uint64_t value);        // VT_UI8
    OleVariant(float value);                // VT_R4
    OleVariant(double value);               // VT_R8
    OleVariant(const QString& value);       // VT_BSTR
    OleVariant(const char* value);          // VT_BSTR (UTF-8)
    OleVariant(const OleObject& object);    // VT_DISPATCH (a null handle is Nothing)
    // qint64 and quint64 (long long) where they are not the same type as
    // std::int64_t and std::uint64_t (long).
    template <typename T>
        requires(std::is_same_v<T, long long> && !std::is_same_v<long long, std::int64_t>)
    OleVariant(T value) : OleVariant(static_cast<std::int64_t>(value)) {}
    template <typename T>
        requires(std::is_same_v<T, unsigned long long> && !std::is_same_v<unsigned long long, std::uint64_t>)
    OleVariant(T value) : OleVariant(static_cast<std::uint64_t>(value)) {}

    static OleVariant null();
    static OleVariant error(HResult scode);  // VT_ERROR
    static OleVariant missing();             // VT_ERROR DISP_E_PARAMNOTFOUND: an omitted argument
    static OleVariant currency(std::int64_t scaledBy10000);
    static OleVariant date(double daysSince18991230);
    static OleVariant i1(std::int8_t value);
    static OleVariant ui1(std::uint8_t value);
    static OleVariant ui2(std::uint16_t value);

    VarType vt() const { return FVt; }
    bool isEmpty() const { return FVt == VT_EMPTY; }
    bool isNull() const { return FVt == VT_NULL; }
    // An omitted argument (VT_ERROR DISP_E_PARAMNOTFOUND).
    bool isMissing() const;

    // The text form: EMPTY and NULL give "", Booleans "True"/"False",
    // integers decimal, floating point and currency with "." and at most 15
    // significant digits (an R4 widened first: 0.1f reads
    // "0.100000001490116"), dates as their day count, errors as their code in
    // decimal, objects as the text of their default member.
    QString toString() const;

    // Coercions as in Automation; a value that will not coerce raises
    // EOleSysError DISP_E_TYPEMISMATCH, one out of range DISP_E_OVERFLOW.
    // Strings convert with "." decimals and "True"/"False"; Boolean to integer
    // gives -1/0; any non-zero number is True. To integers, fractions round
    // half to even (2.5 gives 2). EMPTY is 0 (False); NULL and ERROR values
    // (a missing argument too) will not coerce; an object coerces through its
    // default member.
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    std::uint64_t toUInt64() const;
    double toDouble() const;
    bool toBool() const;
    // The object of a VT_DISPATCH value (Nothing for EMPTY and a null handle);
    // raises DISP_E_TYPEMISMATCH for anything else.
    OleObject toObject() const;
    // VariantChangeType: the value as another VT.
    OleVariant changeType(VarType target) const;

    // Conversions to and from QVariant for the program's own use: EMPTY is an
    // invalid QVariant, NULL holds nullptr, integers keep their width and
    // sign, CY becomes a double, DATE a QDateTime, DISPATCH an OleObject and
    // ERROR its SCODE as an int. Types with no VT raise DISP_E_BADVARTYPE.
    QVariant toQVariant() const;
    static OleVariant fromQVariant(const QVariant& value);

    // Same VT and same value.
    bool operator==(const OleVariant& other) const;
    bool operator!=(const OleVariant& other) const { return !(*this == other); }

private:
    struct Number;
    // The value as a number for the numeric coercions (strings parsed,
    // objects through their default member).
    Number toNumber() const;
    // A value of `vt` held in one of the three number fields.
    static OleVariant withInt(VarType vt, std::int64_t value);
    static OleVariant withUInt(VarType vt, std::uint64_t value);
    static OleVariant withReal(VarType vt, double value);

    VarType FVt;
    std::int64_t FInt = 0;
    std::uint64_t FUInt = 0;
    double FReal = 0;
    QString FText;
    std::shared_ptr<Dispatch> FObject;
};

} // namespace scribane::ole
