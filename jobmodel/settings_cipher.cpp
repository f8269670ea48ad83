#include "jobmodel/settings_cipher.h"

#include "foundation/text_encoding.h"

#include <nettle/blowfish.h>
#include <nettle/cfb.h>
#include <nettle/sha1.h>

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
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

void encryptBlock(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}

struct Cipher {
    blowfish_ctx ctx;
    uint8_t iv[BLOWFISH_BLOCK_SIZE] = {};

    Cipher()
    {
        const QByteArray key = utf16le(SettingsFileKey());
        uint8_t digest[SHA1_DIGEST_SIZE];
        sha1_ctx sha;
        sha1_init(&sha);
        sha1_update(&sha, static_cast<size_t>(key.size()), reinterpret_cast<const uint8_t*>(key.constData()));
        sha1_digest(&sha, sizeof(digest), digest);
        // blowfish_set_key reports weak keys; the schedule is complete either way.
        blowfish_set_key(&ctx, sizeof(digest), digest);
        blowfish_encrypt(&ctx, BLOWFISH_BLOCK_SIZE, iv, iv);
    }
    ~Cipher()
    {
        // Burnt, so no key material stays on the stack.
        volatile auto* p = reinterpret_cast<volatile unsigned char*>(this);
        for (size_t i = 0; i < sizeof(*this); ++i)
            p[i] = 0;
    }
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;
};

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
    if (APlain.isEmpty())
        return {};
    const QByteArray plain = utf16le(APlain);
    QByteArray out(plain.size(), '\0');
    Cipher cipher;
    cfb8_encrypt(&cipher.ctx, encryptBlock, BLOWFISH_BLOCK_SIZE, cipher.iv, static_cast<size_t>(plain.size()),
                 reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(plain.constData()));
    return QString::fromLatin1(out.toBase64());
}

QString DecipherSettingsPassword(const QString& AEnciphered)
{
    const QByteArray data = QByteArray::fromBase64(AEnciphered.trimmed().toLatin1());
    if (data.isEmpty())
        return {};
    QByteArray out(data.size(), '\0');
    Cipher cipher;
    cfb8_decrypt(&cipher.ctx, encryptBlock, BLOWFISH_BLOCK_SIZE, cipher.iv, static_cast<size_t>(data.size()),
                 reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(data.constData()));
    if (out.size() % 2 != 0)
        return fromWindows1252(out);
    QString text(out.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>(static_cast<uchar>(out[2 * i]) | (static_cast<uchar>(out[2 * i + 1]) << 8)));
    return text;
}

} // namespace scribane
