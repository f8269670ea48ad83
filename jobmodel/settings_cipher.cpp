/*
 * Enciphers and deciphers the settings-file password with a process-wide key read and written
 * under a mutex. Enciphering takes the text's UTF-16LE bytes, ciphers them with the key and gives
 * Base64. Deciphering reverses these steps; an odd byte count cannot be UTF-16 and is decoded as
 * ANSI text instead. Setting an empty key restores the default key.
 */
#include "jobmodel/settings_cipher.h"

#include "foundation/text/text_encoding.h"
#include "persistence/obscuring.h"

#include <mutex>

namespace scribane {

namespace {

std::mutex& keyLock()
{
    static std::mutex lock;
    return lock;
}

QString& keySetting()
{
    static QString key = DefaultSettingsFileKey();
    return key;
}

QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        // Low byte first: U+00E9 becomes E9 00.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QString fromWindows1252(const QByteArray& bytes)
{
    const TEncoding ansi = TEncoding::ansi();
    return ansi.isNull() ? QString::fromLatin1(bytes) : ansi.decode(bytes);
}

} // namespace

QString DefaultSettingsFileKey()
{
    return QStringLiteral("80726-QuillFrost");
}

QString SettingsFileKey()
{
    std::lock_guard guard(keyLock());
    return keySetting();
}

void SetSettingsFileKey(const QString& AKey)
{
    std::lock_guard guard(keyLock());
    keySetting() = AKey.isEmpty() ? DefaultSettingsFileKey() : AKey;
}

QString EncipherSettingsPassword(const QString& APlain)
{
    // An empty password stays empty; deciphering "" also gives "", since its Base64 data is empty.
    if (APlain.isEmpty())
        return {};
    const QByteArray out = BlowfishCfb8(SettingsFileKey(), utf16le(APlain), true);
    return QString::fromLatin1(out.toBase64());
}

QString DecipherSettingsPassword(const QString& AEnciphered)
{
    const QByteArray data = QByteArray::fromBase64(AEnciphered.trimmed().toLatin1());
    if (data.isEmpty())
        return {};
    const QByteArray out = BlowfishCfb8(SettingsFileKey(), data, false);
    if (out.size() % 2 != 0)
        return fromWindows1252(out);
    QString text(out.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>(static_cast<uchar>(out[2 * i]) | (static_cast<uchar>(out[2 * i + 1]) << 8)));
    return text;
}

} // namespace scribane
