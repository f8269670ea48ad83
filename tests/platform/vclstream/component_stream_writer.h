#pragma once
// A small writer of the binary component stream, for tests only: it makes the
// streams older versions wrote, and broken ones. Each call appends one value
// or marker; nothing checks that the result makes sense.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

namespace scribane::testing {

class ComponentStreamWriter {
public:
    enum Type : uint8_t {
        vaNull = 0, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary,
        vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String,
        vaDouble
    };

    ComponentStreamWriter& signature(const char* text = "TPF0") { return raw(QByteArray(text)); }
    ComponentStreamWriter& byte(uint8_t value) { return raw(QByteArray(1, static_cast<char>(value))); }
    ComponentStreamWriter& raw(const QByteArray& bytes)
    {
        FData += bytes;
        return *this;
    }
    template <class T>
    ComponentStreamWriter& little(T value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        return raw(QByteArray(bytes, sizeof(T)));
    }
    // A short string: length byte and Latin-1 bytes.
    ComponentStreamWriter& str(const QString& text)
    {
        const QByteArray bytes = text.toLatin1();
        return byte(static_cast<uint8_t>(bytes.size())).raw(bytes);
    }

    // Typed values, written in the smallest integer kind as the platform did.
    ComponentStreamWriter& integer(qint64 value)
    {
        if (value >= INT8_MIN && value <= INT8_MAX)
            return byte(vaInt8).little(static_cast<qint8>(value));
        if (value >= INT16_MIN && value <= INT16_MAX)
            return byte(vaInt16).little(static_cast<qint16>(value));
        if (value >= INT32_MIN && value <= INT32_MAX)
            return byte(vaInt32).little(static_cast<qint32>(value));
        return byte(vaInt64).little(value);
    }
    ComponentStreamWriter& boolean(bool value) { return byte(value ? vaTrue : vaFalse); }
    // Latin-1 text as vaString (up to 255 bytes) or vaLString, else vaWString.
    ComponentStreamWriter& string(const QString& text)
    {
        bool latin1 = true;
        for (const QChar c : text)
            latin1 = latin1 && c.unicode() < 0x80;
        if (!latin1)
            return wstring(text);
        const QByteArray bytes = text.toLatin1();
        if (bytes.size() <= 255)
            return byte(vaString).byte(static_cast<uint8_t>(bytes.size())).raw(bytes);
        return byte(vaLString).little(static_cast<qint32>(bytes.size())).raw(bytes);
    }
    ComponentStreamWriter& wstring(const QString& text)
    {
        byte(vaWString).little(static_cast<qint32>(text.size()));
        for (const QChar c : text)
            little(static_cast<uint16_t>(c.unicode()));
        return *this;
    }
    ComponentStreamWriter& utf8string(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        return byte(vaUTF8String).little(static_cast<qint32>(bytes.size())).raw(bytes);
    }
    ComponentStreamWriter& ident(const QString& text) { return byte(vaIdent).str(text); }
    ComponentStreamWriter& listBegin() { return byte(vaList); }
    ComponentStreamWriter& listEnd() { return byte(vaNull); }

    // A component's start: optional prefix flags, class name and name.
    ComponentStreamWriter& componentStart(const QString& className, const QString& name = {})
    {
        return str(className).str(name);
    }
    // A property's name; its value follows.
    ComponentStreamWriter& property(const QString& name) { return str(name); }
    // The end of a component's properties, or of its children.
    ComponentStreamWriter& end() { return byte(0); }

    const QByteArray& data() const { return FData; }
    qsizetype size() const { return FData.size(); }

private:
    QByteArray FData;
};

} // namespace scribane::testing
