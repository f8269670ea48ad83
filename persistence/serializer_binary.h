#pragma once
// The fields of the serializer's binary form: little-endian integers, a
// one-byte Boolean, IEEE doubles and strings as an int32 byte count followed
// by UTF-8 bytes. The writer appends to a buffer; the reader never reads past
// the end of its data: a field cut short, or a count larger than what is
// left, raises EReadError.

#include "platform/rtl/exception.h"

#include <QByteArray>
#include <QString>

namespace scribane {

// "TSerializableObject-signature": the signature of both forms.
QString SerializerSignature();

class BinaryWriter {
public:
    void writeInt32(qint32 value);
    void writeUInt16(quint16 value);
    void writeInt64(qint64 value);
    void writeBool(bool value);
    void writeDouble(double value);
    void writeByte(quint8 value);
    // Count and UTF-8 bytes of the text.
    void writeString(const QString& text);

    const QByteArray& data() const { return FData; }

private:
    void append(const void* bytes, int count);
    QByteArray FData;
};

class BinaryReader {
public:
    // Reads `data` from `position` on; the data must outlive the reader.
    explicit BinaryReader(const QByteArray& data, qint64 position = 0) : FData(data), FPosition(position) {}

    qint32 readInt32();
    quint16 readUInt16();
    qint64 readInt64();
    // True when the byte is 1; any other byte is false.
    bool readBool();
    double readDouble();
    quint8 readByte();
    // The raw bytes of a string field.
    QByteArray readStringBytes();

    qint64 position() const { return FPosition; }
    qint64 remaining() const { return FData.size() - FPosition; }
    // Raises EReadError unless `count` items of at least `minimumSize` bytes
    // each can still follow.
    void checkCount(qint64 count, qint64 minimumSize) const;

private:
    const char* take(qint64 count);
    const QByteArray& FData;
    qint64 FPosition;
};

} // namespace scribane
