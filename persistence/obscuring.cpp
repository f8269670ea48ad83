/*
 * Turns texts into and out of the serializer's obscured forms, and encodes and decodes property
 * names for version 1 files. One process-wide passphrase, guarded by a mutex, feeds BlowfishCfb8,
 * which derives key and IV anew on each call. ObscureString and UnobscureString wrap that cipher
 * with UTF-8 and Base64, and the suffixed, whole, element-name and double-Base64 forms are built
 * on those two. EncodePropertyName and DecodePropertyName pick a form from the info's mode,
 * version and obscured flag, so a reader must see the same settings the writer used.
 */
#include "persistence/obscuring.h"

#include "persistence/serializable_object.h"
#include "persistence/serialization_info.h"

#include <nettle/blowfish.h>
#include <nettle/cfb.h>
#include <nettle/sha1.h>

#include <mutex>

namespace scribane {

namespace {

// Appended both inside the encrypted text and after its Base64, so TryUnobscureString can check
// both ends before treating a value as obscured.
const QString kSuffix = QStringLiteral("_O");

// Function-local statics are built on first use; this one lock guards both reading and replacing
// the passphrase.
std::mutex& passphraseLock()
{
    static std::mutex lock;
    return lock;
}

QString& passphraseSetting()
{
    static QString passphrase = DefaultObscuringPassphrase();
    return passphrase;
}

// Adapter in the form nettle's CFB8 routines expect; CFB only ever runs the block cipher forward,
// for decryption too.
void blowfishBlock(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}

// One fresh cipher per text, with the passphrase in use.
QByteArray crypt(const QByteArray& input, bool encrypt)
{
    // ObscuringPassphrase returns a copy taken under the lock, so a concurrent
    // SetObscuringPassphrase affects only later calls.
    return BlowfishCfb8(ObscuringPassphrase(), input, encrypt);
}

// Any character outside the standard alphabet, "=" and whitespace included, counts as 0 instead of
// failing.
int base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return 0;
}

// Groups of four characters; "=" ends a group's data; a trailing incomplete
// group is ignored.
QByteArray lenientBase64Decode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    for (qsizetype at = 0; at + 4 <= text.size(); at += 4) {
        int used = 0;
        // Everything from the first "=" in a group on is ignored, and so is the padding.
        while (used < 4 && text[at + used] != u'=')
            ++used;
        quint32 bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = (bits << 6) | static_cast<quint32>(i < used ? base64Value(text[at + i].unicode()) : 0);
        const char bytes[3] = {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8), static_cast<char>(bits)};
        // Example: "QQ==" gives used 2 and bits 0x410000, so one byte, 0x41, is appended. A group
        // with "=" in its first or second place adds nothing.
        out.append(bytes, used >= 2 ? used - 1 : 0);
    }
    return out;
}

void checkBase64Mode(const TSerializationInfo& info)
{
    if (info.SaveMode == smOldXML || info.SaveMode == smUnknownXML)
        throw ENotImplemented(QStringLiteral("Not implemented: "));
}

} // namespace

QString DefaultObscuringPassphrase()
{
    return QStringLiteral("Quorvel.Scribane:values-kept-out-of-plain-sight#2026[obscuring/v1]!?");
}

QString ObscuringPassphrase()
{
    std::lock_guard guard(passphraseLock());
    return passphraseSetting();
}

void SetObscuringPassphrase(const QString& APassphrase)
{
    std::lock_guard guard(passphraseLock());
    // The setting is never left empty: an empty argument restores the built-in passphrase.
    passphraseSetting() = APassphrase.isEmpty() ? DefaultObscuringPassphrase() : APassphrase;
}

QByteArray BlowfishCfb8(const QString& passphrase, const QByteArray& input, bool encrypt)
{
    // Empty input returns before any key work, so it costs nothing and yields empty output.
    if (input.isEmpty())
        return {};
    QByteArray utf16;
    utf16.reserve(passphrase.size() * 2);
    // Each 16-bit unit is taken low byte first on any host; for example, "A" becomes 0x41 0x00.
    for (QChar c : passphrase) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    uint8_t key[SHA1_DIGEST_SIZE];
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, static_cast<size_t>(utf16.size()), reinterpret_cast<const uint8_t*>(utf16.constData()));
    sha1_digest(&sha, sizeof(key), key);

    blowfish_ctx cipher;
    // A weak key still gives a complete key schedule; it is used as it is.
    blowfish_set_key(&cipher, sizeof(key), key);
    uint8_t iv[BLOWFISH_BLOCK_SIZE] = {};
    // The IV is one zero block encrypted under the key, so it depends only on the passphrase. The
    // same input and passphrase therefore always give the same output.
    blowfish_encrypt(&cipher, BLOWFISH_BLOCK_SIZE, iv, iv);

    // CFB8 works byte by byte: output length equals input length, with no padding.
    QByteArray output(input.size(), '\0');
    auto* dst = reinterpret_cast<uint8_t*>(output.data());
    const auto* src = reinterpret_cast<const uint8_t*>(input.constData());
    if (encrypt)
        cfb8_encrypt(&cipher, blowfishBlock, BLOWFISH_BLOCK_SIZE, iv, static_cast<size_t>(input.size()), dst, src);
    else
        cfb8_decrypt(&cipher, blowfishBlock, BLOWFISH_BLOCK_SIZE, iv, static_cast<size_t>(input.size()), dst, src);
    return output;
}

QString ObscureString(const QString& AText)
{
    if (AText.isEmpty())
        return {};
    // For example, a 4-byte UTF-8 text gives 4 cipher bytes and 8 Base64 characters ending in
    // "==".
    return QString::fromLatin1(crypt(AText.toUtf8(), true).toBase64());
}

QString UnobscureString(const QString& AEncoded)
{
    // This never fails. Bytes that are not valid UTF-8 come back as replacement characters, so a
    // caller that needs to know whether a value was obscured uses TryUnobscureString.
    return QString::fromUtf8(crypt(lenientBase64Decode(AEncoded), false));
}

bool TryUnobscureString(const QString& AValue, QString& AResult)
{
    AResult.clear();
    if (!AValue.endsWith(kSuffix))
        return false;
    // Only the outer "_O" is removed before decoding; for example, "XYZW_O" decodes "XYZW".
    const QString decoded = UnobscureString(AValue.left(AValue.size() - kSuffix.size()));
    // A plain name that merely ends in "_O" lands here, because its decryption does not also end
    // in the marker.
    if (!decoded.endsWith(kSuffix))
        return false;
    AResult = decoded.left(decoded.size() - kSuffix.size());
    return true;
}

bool HasNonIdentifierChar(const QString& AText)
{
    for (QChar c : AText) {
        const char16_t u = c.unicode();
        const bool identifier = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
                                || u == u'_';
        if (!identifier)
            return true;
    }
    return false;
}

QString ObscuredWholeForm(const QString& AText)
{
    // Carries no marker, so only the file's obscured flag tells a reader to decode it.
    return ObscureString(AText);
}

QString ObscuredSuffixedForm(const QString& AText)
{
    // For example, "Pwd" becomes ObscureString("Pwd_O") + "_O".
    return ObscureString(AText + kSuffix) + kSuffix;
}

QString ObscuredElementName(const QString& AStoredForm)
{
    QByteArray utf16;
    for (QChar c : AStoredForm) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    // For example, "A" gives bytes 41 00, Base64 "QQA=", and then the name "QQA_".
    return QString::fromLatin1(utf16.toBase64()).replace(u'=', u'_');
}

QString StoredFormOfElementName(const QString& AElementName)
{
    const QByteArray bytes = lenientBase64Decode(QString(AElementName).replace(u'_', u'='));
    QString text;
    // An odd trailing byte is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<uchar>(bytes[i]) | (static_cast<uchar>(bytes[i + 1]) << 8)));
    return text;
}

QString Base64OfText(const QString& AText)
{
    return QString::fromLatin1(AText.toLatin1().toBase64());
}

QString TextOfBase64(const QString& ABase64)
{
    return QString::fromLatin1(lenientBase64Decode(ABase64));
}

QString EncodePropertyName(const TSerializableObjectProperty* AProperty, const TSerializationInfo& AInfo)
{
    const QString name = AProperty->Owner()->GetPropertyPersistName(AProperty);
    // Binary saves and other versions keep the persist name unchanged. An obscured file uses the
    // whole form; a property that is obscured on its own uses the suffixed form. Either result is
    // then Base64-encoded once more.
    if ((AInfo.Obscured() || AProperty->Obscured()) && AInfo.Version == 1 && AInfo.SaveMode != smBinary) {
        checkBase64Mode(AInfo);
        return Base64OfText(AInfo.Obscured() ? ObscuredWholeForm(name) : ObscuredSuffixedForm(name));
    }
    return name;
}

QString DecodePropertyName(const QString& AStored, const TSerializationInfo& AInfo)
{
    const bool binary = AInfo.SaveMode == smBinary;
    if (!AInfo.Obscured()) {
        if (!binary)
            checkBase64Mode(AInfo);
        QString name;
        // In XML the outer Base64 is undone first. A name that is not obscured fails the suffix
        // checks and is returned as stored.
        if (TryUnobscureString(binary ? AStored : TextOfBase64(AStored), name))
            return name;
        return AStored;
    }
    if (AInfo.Version < 3) {
        if (binary)
            return UnobscureString(AStored);
        checkBase64Mode(AInfo);
        QString name = UnobscureString(TextOfBase64(AStored));
        // Version 1 fallback: when reading through two layers of Base64 yields nothing from a
        // non-empty name, or yields non-identifier characters, the name is read as having only one
        // layer.
        if (((name.isEmpty() && !AStored.isEmpty()) || HasNonIdentifierChar(name)) && AInfo.Version == 1)
            name = UnobscureString(AStored);
        return name;
    }
    return AStored;
}

} // namespace scribane
