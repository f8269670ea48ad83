#pragma once
// A reader of the binary component stream in which older versions stored
// objects. The stream opens with the signature "TPF0"; a component is an
// optional prefix (a byte F0-FF of flags, then the child position when flag 2
// is set), its class name and its name as short strings, its properties (a
// short-string name and a typed value each) up to a zero byte, then its child
// components up to a zero byte. A value is a type byte (TValueType) and its
// data. Data written by a component's own writer (a defined property) is a
// run of typed values read with the typed reads below, lists and nested
// components included.
//
// Streams are untrusted: every length is checked against what remains before
// anything is read or allocated, lists, values and components nest at most
// MaxDepth deep, and every fault raises EReadError without reading past the
// end. The reader only reads: nothing here writes the format.

#include "platform/rtl/exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>

namespace scribane::platform {

enum class TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};
inline constexpr int MaxValueType = 21;

// The prefix flags of a component.
enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

struct TComponentHeader {
    uint8_t Flags = 0;
    qint32 ChildPos = 0;
    QString ClassName;
    QString Name;
};

class TReader {
public:
    // The deepest nesting of lists, collections and components.
    static constexpr int MaxDepth = 64;

    explicit TReader(QByteArray AData);

    qsizetype Position() const { return FPos; }
    qsizetype Remaining() const { return FData.size() - FPos; }

    // The signature "TPF0", exactly; anything else raises "Invalid stream format".
    void ReadSignature();

    // The type of the next value, not consumed.
    TValueType NextValue() const;
    // Whether the next byte is the end marker of a list (vaNull).
    bool EndOfList() const;
    void ReadListBegin();
    void ReadListEnd();

    // Typed reads: each raises "Invalid property value" when the next value
    // is of another kind.
    // vaInt8, vaInt16, vaInt32, or a vaInt64 within 32 bits.
    qint32 ReadInteger();
    // Any of the integer kinds.
    qint64 ReadInt64();
    // vaTrue or vaFalse.
    bool ReadBoolean();
    // vaString and vaLString (Windows-1252 bytes), vaWString (UTF-16),
    // vaUTF8String.
    QString ReadString();
    // vaExtended, vaDouble, vaSingle, vaDate, vaCurrency or an integer.
    double ReadFloat();
    // vaIdent; vaFalse, vaTrue, vaNil and vaNull give "False", "True", "nil"
    // and "Null".
    QString ReadIdent();
    QByteArray ReadBinary();
    // The member names of a vaSet.
    QStringList ReadSet();
    // Any value without nested values as a QVariant: integers as qint64,
    // floating kinds as double, texts and identifiers as QString, Booleans,
    // sets as QStringList, binary data as QByteArray, vaNil as null. A list or
    // a collection raises "Invalid property value".
    QVariant ReadSimpleValue();
    // Reads past the next value of any kind, nested values included.
    void SkipValue();

    // A short string: a length byte and that many Windows-1252 bytes.
    QString ReadStr();

    // The prefix, class name and name of the component that comes next.
    TComponentHeader ReadComponentHeader();
    // Reads the properties of the current component up to their end marker:
    // AReadProperty gets each name and must read its value (or SkipValue it).
    void ReadProperties(const std::function<void(const QString&)>& AReadProperty);

    // A whole component: the header; then its properties through the reader
    // that AClasses gives for its header (which raises when it has none for
    // that class); then its children, each read the same way.
    using TPropertyReader = std::function<void(const QString& APropertyName)>;
    using TComponentClasses = std::function<TPropertyReader(const TComponentHeader&)>;
    TComponentHeader ReadComponent(const TComponentClasses& AClasses);

    // Raises EReadError with the message and the position.
    [[noreturn]] void Fail(const QString& AMessage) const;

private:
    class Nesting;

    TValueType readValueType();
    void require(qsizetype ACount) const;
    const char* take(qsizetype ACount);
    uint8_t readByte();
    template <class T>
    T readRaw();
    // A 32-bit length of elements of AUnit bytes each, checked against what remains.
    qsizetype readLength(qsizetype AUnit);
    QString readAnsi(qsizetype ALength);
    QString readTextOf(TValueType AType);
    qint64 readIntegerOf(TValueType AType);
    double readFloatOf(TValueType AType);
    [[noreturn]] void invalidValue() const;

    QByteArray FData;
    qsizetype FPos = 0;
    int FDepth = 0;
};

// A float of the 80-bit extended format (little-endian: 64-bit mantissa with
// its integer bit, then sign and 15-bit exponent) as a double.
double ExtendedToDouble(const unsigned char* ABytes);

} // namespace scribane::platform
