#pragma once
// The type-checked Format of the run-time library:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d u e f g n m p s x; index, width and precision may be "*"
// (taken from the arguments). An argument of the wrong kind, a missing
// argument or a malformed specifier raises EConvertError; nothing here ever
// reaches printf, so format strings from language files are safe.

#include "platform/rtl/exception.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace scribane {

class FormatArg {
public:
    enum class Kind { Int, UInt, Float, String, Pointer };

    FormatArg(int v) : FKind(Kind::Int), FInt(v), FWide(false) {}
    FormatArg(long v) : FKind(Kind::Int), FInt(v), FWide(true) {}
    FormatArg(long long v) : FKind(Kind::Int), FInt(v), FWide(true) {}
    FormatArg(unsigned v) : FKind(Kind::UInt), FUInt(v), FWide(false) {}
    FormatArg(unsigned long v) : FKind(Kind::UInt), FUInt(v), FWide(true) {}
    FormatArg(unsigned long long v) : FKind(Kind::UInt), FUInt(v), FWide(true) {}
    FormatArg(double v) : FKind(Kind::Float), FFloat(v) {}
    FormatArg(float v) : FKind(Kind::Float), FFloat(v) {}
    FormatArg(const QString& v) : FKind(Kind::String), FString(v) {}
    FormatArg(const char* v) : FKind(Kind::String), FString(QString::fromUtf8(v)) {}
    FormatArg(QChar v) : FKind(Kind::String), FString(v) {}
    FormatArg(const void* v) : FKind(Kind::Pointer), FUInt(reinterpret_cast<std::uintptr_t>(v)) {}
    // Booleans are no Format argument: say "True"/"False" with boolToStr.
    FormatArg(bool) = delete;

    Kind kind() const { return FKind; }
    long long intValue() const { return FInt; }
    unsigned long long uintValue() const { return FUInt; }
    double floatValue() const { return FFloat; }
    const QString& stringValue() const { return FString; }
    // True for 64-bit integers (hexadecimal of negatives uses all 64 bits).
    bool isWide() const { return FWide; }

private:
    Kind FKind;
    long long FInt = 0;
    unsigned long long FUInt = 0;
    double FFloat = 0;
    QString FString;
    bool FWide = false;
};

using FormatArgs = std::vector<FormatArg>;

QString Format(const QString& format, const FormatArgs& args);

// "True" or "False", as the run-time library writes Booleans.
QString boolToStr(bool value);

} // namespace scribane
