/*
 * Encodes and decodes the fields of the binary form. The writer appends each field to its buffer.
 * The reader walks a borrowed byte array with a position, and every read goes through `take`,
 * which checks the bounds before advancing.
 */
#include "persistence/serializer_binary.h"

#include <QtEndian>

#include <cstring>

namespace scribane {

namespace {

[[noreturn]] void readError(const QString& what)
{
    // All read failures share `EReadError` with this prefix.
    throw EReadError(QStringLiteral("Stream read error: ") + what);
}

} // namespace

QString SerializerSignature()
{
    return QStringLiteral("TSerializableObject-signature");
}

// ---------------------------------------------------------------------------
// Writer

void BinaryWriter::append(const void* bytes, int count)
{
    FData.append(static_cast<const char*>(bytes), count);
}

void BinaryWriter::writeInt32(qint32 value)
{
    // Converted to little-endian first, so the bytes do not depend on the host's byte order.
    const qint32 le = qToLittleEndian(value);
    append(&le, 4);
}

void BinaryWriter::writeUInt16(quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    append(&le, 2);
}

void BinaryWriter::writeInt64(qint64 value)
{
    const qint64 le = qToLittleEndian(value);
    append(&le, 8);
}

void BinaryWriter::writeBool(bool value)
{
    writeByte(value ? 1 : 0);
}

void BinaryWriter::writeDouble(double value)
{
    quint64 bits;
    // `memcpy` copies the double's bit pattern unchanged, so it is written with the same byte
    // order as an int64.
    std::memcpy(&bits, &value, 8);
    writeInt64(static_cast<qint64>(bits));
}

void BinaryWriter::writeByte(quint8 value)
{
    append(&value, 1);
}

void BinaryWriter::writeString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The count is of UTF-8 bytes, not characters: "é" is written as count 2 followed by two
    // bytes.
    writeInt32(static_cast<qint32>(bytes.size()));
    FData.append(bytes);
}

// ---------------------------------------------------------------------------
// Reader

const char* BinaryReader::take(qint64 count)
{
    // The position advances only after the check passes.
    if (count < 0 || count > remaining())
        readError(QStringLiteral("%1 bytes expected at position %2, %3 left").arg(count).arg(FPosition).arg(remaining()));
    const char* at = FData.constData() + FPosition;
    FPosition += count;
    return at;
}

void BinaryReader::checkCount(qint64 count, qint64 minimumSize) const
{
    if (count < 0)
        readError(QStringLiteral("negative count %1 at position %2").arg(count).arg(FPosition));
    // Dividing instead of multiplying avoids overflow: with 10 bytes left and a size of 4, 10/4 is
    // 2, so a count of 3 is rejected. A minimum size of 0 or less skips this check.
    if (minimumSize > 0 && count > remaining() / minimumSize)
        readError(QStringLiteral("count %1 at position %2 exceeds the data left").arg(count).arg(FPosition));
}

qint32 BinaryReader::readInt32()
{
    return qFromLittleEndian<qint32>(take(4));
}

quint16 BinaryReader::readUInt16()
{
    return qFromLittleEndian<quint16>(take(2));
}

qint64 BinaryReader::readInt64()
{
    return qFromLittleEndian<qint64>(take(8));
}

bool BinaryReader::readBool()
{
    // Only the byte 1 is true; 2 or 255 read as false.
    return readByte() == 1;
}

double BinaryReader::readDouble()
{
    const quint64 bits = static_cast<quint64>(readInt64());
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

quint8 BinaryReader::readByte()
{
    return static_cast<quint8>(*take(1));
}

QByteArray BinaryReader::readStringBytes()
{
    const qint32 count = readInt32();
    // `FPosition - 4` reports where the length field itself began.
    if (count < 0)
        readError(QStringLiteral("negative string length %1 at position %2").arg(count).arg(FPosition - 4));
    const char* bytes = take(count);
    return QByteArray(bytes, count);
}

} // namespace scribane
