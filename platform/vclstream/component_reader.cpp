/*
 * Decodes a "TPF0" component stream held in one byte array by moving a single cursor, FPos,
 * forward through it. Every read goes through take, which checks the count against Remaining
 * before the cursor moves, so a short or inconsistent stream ends in EReadError from Fail,
 * reporting the current position. Typed reads first peek at the type byte with NextValue, check
 * its kind, then step past it and hand over to a private readXOf decoder. FDepth is raised by
 * Nesting and by ReadListBegin and bounds the recursion of SkipValue and ReadComponent.
 * ReadComponent drives ReadProperties, which passes each property name to a caller-supplied
 * reader.
 */
#include "platform/vclstream/component_reader.h"

#include "platform/rtl/windows1252.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace scribane::platform {

namespace {

// kReadError covers truncation and lengths that do not fit, kInvalidValue a type byte of the wrong
// kind or out of range, and kInvalidFormat a bad signature or an empty class name.
const QString kReadError = QStringLiteral("Stream read error");
const QString kInvalidValue = QStringLiteral("Invalid property value");
const QString kInvalidFormat = QStringLiteral("Invalid stream format");

bool isInteger(TValueType AType)
{
    return AType == TValueType::vaInt8 || AType == TValueType::vaInt16 || AType == TValueType::vaInt32 ||
           AType == TValueType::vaInt64;
}

bool isText(TValueType AType)
{
    return AType == TValueType::vaString || AType == TValueType::vaLString || AType == TValueType::vaWString ||
           AType == TValueType::vaUTF8String;
}

} // namespace

// One level of nesting for as long as it lives; raises past MaxDepth.
class TReader::Nesting {
public:
    // The check comes before the increment. When Fail throws here the object never finishes
    // construction, its destructor does not run, and FDepth stays as it was; otherwise the
    // destructor undoes the increment even while an exception unwinds.
    explicit Nesting(TReader& AReader)
        : FReader(AReader)
    {
        if (FReader.FDepth >= MaxDepth)
            FReader.Fail(QStringLiteral("Values nested deeper than %1 levels").arg(MaxDepth));
        ++FReader.FDepth;
    }
    ~Nesting() { --FReader.FDepth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    TReader& FReader;
};

// Bytes are assembled from index 7 down, so byte 0 ends up least significant. Example for 1.0: the
// mantissa is 0x8000000000000000 (2^63, integer bit set) and the exponent is 16383, so ldexp(2^63,
// 16383 - 16383 - 63) gives 1.0.
double ExtendedToDouble(const unsigned char* ABytes)
{
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | ABytes[i];
    const int signAndExponent = ABytes[8] | (ABytes[9] << 8);
    const bool negative = (signAndExponent & 0x8000) != 0;
    const int exponent = signAndExponent & 0x7FFF;
    double value;
    if (exponent == 0 && mantissa == 0)
        value = 0.0;
    else if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else
        // The mantissa holds its integer bit: value = mantissa * 2^(exponent - 16383 - 63).
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

TReader::TReader(QByteArray AData)
    : FData(std::move(AData))
{
}

void TReader::Fail(const QString& AMessage) const
{
    throw EReadError(QStringLiteral("%1 at byte %2").arg(AMessage).arg(FPos));
}

void TReader::invalidValue() const
{
    Fail(kInvalidValue);
}

void TReader::require(qsizetype ACount) const
{
    // Negative counts are refused as well, so no caller's arithmetic can move the cursor
    // backwards.
    if (ACount < 0 || ACount > Remaining())
        Fail(kReadError);
}

const char* TReader::take(qsizetype ACount)
{
    require(ACount);
    // The pointer points into FData and is used at once by each caller, before anything else
    // touches the array.
    const char* start = FData.constData() + FPos;
    FPos += ACount;
    return start;
}

uint8_t TReader::readByte()
{
    return static_cast<uint8_t>(*take(1));
}

template <class T>
T TReader::readRaw()
{
    // The stream is little-endian, as is every machine this program runs on.
    static_assert(std::endian::native == std::endian::little);
    T value;
    // memcpy rather than a pointer cast, since the bytes at FPos carry no alignment for T.
    std::memcpy(&value, take(sizeof(T)), sizeof(T));
    return value;
}

qsizetype TReader::readLength(qsizetype AUnit)
{
    const qint32 length = readRaw<qint32>();
    // The product is formed in 64 bits, so a length near INT32_MAX times a unit of 2 cannot
    // overflow, and it is checked before any string or array of that size is built. Example: a
    // vaWString length of 3 needs 6 bytes to remain.
    if (length < 0 || static_cast<qint64>(length) * AUnit > Remaining())
        Fail(kReadError);
    return static_cast<qsizetype>(length) * AUnit;
}

QString TReader::readAnsi(qsizetype ALength)
{
    const char* bytes = take(ALength);
    QString text(ALength, Qt::Uninitialized);
    // Each byte maps to one UTF-16 unit through windows1252Char, so the text is exactly ALength
    // characters long.
    for (qsizetype i = 0; i < ALength; ++i)
        text[i] = QChar(windows1252Char(static_cast<unsigned char>(bytes[i])));
    return text;
}

void TReader::ReadSignature()
{
    // The four bytes are compared before being read, and the cursor moves past them only when they
    // match.
    if (Remaining() < 4 || std::memcmp(FData.constData() + FPos, "TPF0", 4) != 0)
        Fail(kInvalidFormat);
    FPos += 4;
}

TValueType TReader::NextValue() const
{
    require(1);
    const auto type = static_cast<uint8_t>(FData.at(FPos));
    // Bytes 22 to 255 raise before any cast into TValueType, so every switch below sees only
    // declared values. Peeking leaves FPos alone, so the error names the type byte's position.
    if (type > MaxValueType)
        invalidValue();
    return static_cast<TValueType>(type);
}

TValueType TReader::readValueType()
{
    const TValueType type = NextValue();
    ++FPos;
    return type;
}

bool TReader::EndOfList() const
{
    require(1);
    // The raw byte is compared, so a zero byte ends a list whatever it would mean as a value.
    return FData.at(FPos) == 0;
}

void TReader::ReadListBegin()
{
    if (NextValue() != TValueType::vaList)
        invalidValue();
    // The same check as Nesting's is repeated here because a list opened here stays open across
    // calls until ReadListEnd, so no scope object can hold its level.
    if (FDepth >= MaxDepth)
        Fail(QStringLiteral("Values nested deeper than %1 levels").arg(MaxDepth));
    ++FPos;
    ++FDepth;
}

void TReader::ReadListEnd()
{
    if (NextValue() != TValueType::vaNull)
        invalidValue();
    ++FPos;
    // This keeps FDepth from going below zero when ReadListEnd comes without a matching
    // ReadListBegin.
    if (FDepth > 0)
        --FDepth;
}

qint64 TReader::readIntegerOf(TValueType AType)
{
    // The caller has already stepped past the type byte; each case reads its own width and
    // sign-extends into qint64.
    switch (AType) {
    case TValueType::vaInt8: return readRaw<qint8>();
    case TValueType::vaInt16: return readRaw<qint16>();
    case TValueType::vaInt32: return readRaw<qint32>();
    case TValueType::vaInt64: return readRaw<qint64>();
    default: invalidValue();
    }
}

qint32 TReader::ReadInteger()
{
    const qsizetype start = FPos;
    const qint64 value = ReadInt64();
    if (value < INT32_MIN || value > INT32_MAX) {
        // The cursor goes back to the type byte before raising, so the error position names the
        // value. Example: a vaInt64 holding 2147483648 passes ReadInt64 but lands here, above
        // INT32_MAX.
        FPos = start;
        invalidValue();
    }
    return static_cast<qint32>(value);
}

qint64 TReader::ReadInt64()
{
    const TValueType type = NextValue();
    if (!isInteger(type))
        invalidValue();
    ++FPos;
    return readIntegerOf(type);
}

bool TReader::ReadBoolean()
{
    const TValueType type = NextValue();
    if (type != TValueType::vaTrue && type != TValueType::vaFalse)
        invalidValue();
    ++FPos;
    return type == TValueType::vaTrue;
}

QString TReader::readTextOf(TValueType AType)
{
    switch (AType) {
    case TValueType::vaString:
    // vaString and vaIdent share one layout, a single length byte, so they hold at most 255
    // characters.
    case TValueType::vaIdent: return readAnsi(readByte());
    case TValueType::vaLString: return readAnsi(readLength(1));
    case TValueType::vaUTF8String: {
        const qsizetype length = readLength(1);
        return QString::fromUtf8(take(length), length);
    }
    case TValueType::vaWString: {
        // readLength(2) returns a count of bytes: a length of 3 gives 6 bytes and 3 UTF-16 units,
        // each stored low byte first.
        const qsizetype length = readLength(2);
        const char* bytes = take(length);
        QString text(length / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < length / 2; ++i)
            text[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                  (static_cast<unsigned char>(bytes[2 * i + 1]) << 8)));
        return text;
    }
    default: invalidValue();
    }
}

QString TReader::ReadString()
{
    const TValueType type = NextValue();
    if (!isText(type))
        invalidValue();
    ++FPos;
    return readTextOf(type);
}

double TReader::readFloatOf(TValueType AType)
{
    // The type byte is already consumed. The default case sees only integer kinds, since ReadFloat
    // filters out the rest.
    switch (AType) {
    case TValueType::vaExtended: return ExtendedToDouble(reinterpret_cast<const unsigned char*>(take(10)));
    case TValueType::vaDouble:
    case TValueType::vaDate: return readRaw<double>();
    case TValueType::vaSingle: return readRaw<float>();
    // Currency: a 64-bit integer of ten-thousandths.
    case TValueType::vaCurrency: return static_cast<double>(readRaw<qint64>()) / 10000.0;
    default: return static_cast<double>(readIntegerOf(AType));
    }
}

double TReader::ReadFloat()
{
    const TValueType type = NextValue();
    switch (type) {
    case TValueType::vaExtended:
    case TValueType::vaDouble:
    case TValueType::vaDate:
    case TValueType::vaSingle:
    case TValueType::vaCurrency: break;
    // Integer kinds pass too, so a value stored as an integer can be read as a float.
    default:
        if (!isInteger(type))
            invalidValue();
    }
    ++FPos;
    return readFloatOf(type);
}

QString TReader::ReadIdent()
{
    const TValueType type = NextValue();
    switch (type) {
    // Each case steps past the type byte itself; only vaIdent carries data after it.
    case TValueType::vaIdent: ++FPos; return readAnsi(readByte());
    case TValueType::vaFalse: ++FPos; return QStringLiteral("False");
    case TValueType::vaTrue: ++FPos; return QStringLiteral("True");
    case TValueType::vaNil: ++FPos; return QStringLiteral("nil");
    case TValueType::vaNull: ++FPos; return QStringLiteral("Null");
    default: invalidValue();
    }
}

QByteArray TReader::ReadBinary()
{
    if (NextValue() != TValueType::vaBinary)
        invalidValue();
    ++FPos;
    const qsizetype length = readLength(1);
    return QByteArray(take(length), length);
}

QStringList TReader::ReadSet()
{
    if (NextValue() != TValueType::vaSet)
        invalidValue();
    ++FPos;
    QStringList names;
    // A set is a run of short strings ended by a zero length byte, which reads as the empty name.
    // An empty set therefore yields an empty list after one byte.
    for (QString name = ReadStr(); !name.isEmpty(); name = ReadStr())
        names << name;
    return names;
}

QVariant TReader::ReadSimpleValue()
{
    const TValueType type = NextValue();
    switch (type) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64: return ReadInt64();
    case TValueType::vaExtended:
    case TValueType::vaDouble:
    case TValueType::vaDate:
    case TValueType::vaSingle:
    case TValueType::vaCurrency: return ReadFloat();
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String: return ReadString();
    case TValueType::vaIdent: return ReadIdent();
    case TValueType::vaFalse:
    case TValueType::vaTrue: return ReadBoolean();
    case TValueType::vaSet: return ReadSet();
    case TValueType::vaBinary: return ReadBinary();
    case TValueType::vaNil:
    // vaNil and vaNull carry no data: only the type byte is consumed, and the result is an invalid
    // QVariant.
    case TValueType::vaNull: ++FPos; return QVariant();
    case TValueType::vaList:
    case TValueType::vaCollection: break;
    }
    // Only vaList and vaCollection reach this; FPos still points at their type byte.
    invalidValue();
}

void TReader::SkipValue()
{
    // Each skipped value, each list element included, takes one level, so values nested past
    // MaxDepth raise instead of exhausting the stack.
    const Nesting nesting(*this);
    const TValueType type = readValueType();
    switch (type) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil: return;
    case TValueType::vaList:
        // Elements are skipped recursively up to the zero marker, which the increment then
        // consumes.
        while (!EndOfList())
            SkipValue();
        ++FPos;
        return;
    // These data layouts mirror the typed reads: a fixed width by kind, a length byte for short
    // strings, and a 32-bit length for long ones.
    case TValueType::vaInt8: take(1); return;
    case TValueType::vaInt16: take(2); return;
    case TValueType::vaInt32:
    case TValueType::vaSingle: take(4); return;
    case TValueType::vaInt64:
    case TValueType::vaDouble:
    case TValueType::vaDate:
    case TValueType::vaCurrency: take(8); return;
    case TValueType::vaExtended: take(10); return;
    case TValueType::vaString:
    case TValueType::vaIdent: take(readByte()); return;
    case TValueType::vaBinary:
    case TValueType::vaLString:
    case TValueType::vaUTF8String: take(readLength(1)); return;
    case TValueType::vaWString: take(readLength(2)); return;
    case TValueType::vaSet:
        // The same layout as ReadSet, skipping each name without decoding it.
        for (uint8_t length = readByte(); length != 0; length = readByte())
            take(length);
        return;
    case TValueType::vaCollection:
        // Items, each an optional order value and a list of properties.
        while (!EndOfList()) {
            // An optional order value is recognised by its integer type byte and discarded.
            if (isInteger(NextValue()))
                ReadInt64();
            // The item's property list counts one level beyond the collection, on top of the level
            // SkipValue takes for each property value.
            const Nesting item(*this);
            if (readValueType() != TValueType::vaList)
                invalidValue();
            ReadProperties([this](const QString&) { SkipValue(); });
        }
        ++FPos;
        return;
    }
}

QString TReader::ReadStr()
{
    return readAnsi(readByte());
}

TComponentHeader TReader::ReadComponentHeader()
{
    TComponentHeader header;
    require(1);
    // A first byte with its high four bits all set is a prefix; any other byte starts the class
    // name. The prefix's low four bits are the flags, and the child position follows as a typed
    // integer only when ffChildPos is set.
    if ((static_cast<uint8_t>(FData.at(FPos)) & 0xF0) == 0xF0) {
        header.Flags = readByte() & 0x0F;
        if (header.Flags & ffChildPos)
            header.ChildPos = ReadInteger();
    }
    header.ClassName = ReadStr();
    // An empty class name cannot name a class, so it counts as a malformed stream.
    if (header.ClassName.isEmpty())
        Fail(kInvalidFormat);
    header.Name = ReadStr();
    return header;
}

void TReader::ReadProperties(const std::function<void(const QString&)>& AReadProperty)
{
    // The loop relies on each callback consuming exactly one value. If a callback leaves its value
    // unread, the next ReadStr takes the value's bytes as a name.
    while (!EndOfList()) {
        const QString name = ReadStr();
        AReadProperty(name);
    }
    // This consumes the zero byte that ends the properties.
    ++FPos;
}

TComponentHeader TReader::ReadComponent(const TComponentClasses& AClasses)
{
    const Nesting nesting(*this);
    const TComponentHeader header = ReadComponentHeader();
    const TPropertyReader readProperty = AClasses(header);
    // An empty TPropertyReader is how AClasses reports a class it does not know.
    if (!readProperty)
        Fail(QStringLiteral("Class %1 not found").arg(header.ClassName));
    ReadProperties(readProperty);
    // Children recurse with the same AClasses, each under its own Nesting, until the zero byte
    // that ends the child list.
    while (!EndOfList())
        ReadComponent(AClasses);
    ++FPos;
    return header;
}

} // namespace scribane::platform
