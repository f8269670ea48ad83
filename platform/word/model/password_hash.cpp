/*
 * Computes the hashes Word stores for document and write protection. Hasher puts nettle's MD2 to
 * SHA-512 functions behind one reset/update/digest interface and keeps the chosen algorithm's
 * state in a union. legacyPasswordKey builds a password's 32-bit legacy key from the two tables
 * and a 15-bit rotation, then prints it as hexadecimal. spinHash hashes the salt and the text once
 * and then repeatedly hashes the previous hash with a counter. The sid and name functions map
 * stored algorithm identifiers to HashAlgorithm and back.
 */
#include "platform/word/model/password_hash.h"

#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <array>

namespace scribane::word {

namespace {

// Indexed by password length minus one, giving the starting value of the high word.
constexpr std::array<quint16, 15> kInitialCode = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                  0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};

// Byte i of the password uses row 15 − length + i, so the last byte always uses row 14; each of
// the byte's seven low bits that is set XORs in the entry of its column.
constexpr quint16 kEncryptionMatrix[15][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4},
};

quint16 rotateLeft15(quint16 value)
{
    // A left rotation within 15 bits: bit 14 moves to bit 0 and bit 15 stays clear. Example:
    // 0x4001 gives 0x0003.
    return static_cast<quint16>(((value & 0x4000) ? 1 : 0) | ((value << 1) & 0x7FFF));
}

// A hash function behind one interface.
class Hasher {
public:
    // The constructor resets the state, so a new Hasher is ready for update.
    explicit Hasher(HashAlgorithm algorithm) : FAlgorithm(algorithm) { reset(); }
    void reset()
    {
        switch (FAlgorithm) {
        case HashAlgorithm::Md2: md2_init(&FState.md2); break;
        case HashAlgorithm::Md4: md4_init(&FState.md4); break;
        case HashAlgorithm::Md5: md5_init(&FState.md5); break;
        case HashAlgorithm::Sha1: sha1_init(&FState.sha1); break;
        case HashAlgorithm::Sha256: sha256_init(&FState.sha256); break;
        // SHA-384 and SHA-512 share nettle's sha512 context.
        case HashAlgorithm::Sha384: sha384_init(&FState.sha512); break;
        case HashAlgorithm::Sha512: sha512_init(&FState.sha512); break;
        case HashAlgorithm::None: break;
        }
    }
    void update(const QByteArray& data)
    {
        const auto size = static_cast<size_t>(data.size());
        const auto bytes = reinterpret_cast<const uint8_t*>(data.constData());
        switch (FAlgorithm) {
        case HashAlgorithm::Md2: md2_update(&FState.md2, size, bytes); break;
        case HashAlgorithm::Md4: md4_update(&FState.md4, size, bytes); break;
        case HashAlgorithm::Md5: md5_update(&FState.md5, size, bytes); break;
        case HashAlgorithm::Sha1: sha1_update(&FState.sha1, size, bytes); break;
        case HashAlgorithm::Sha256: sha256_update(&FState.sha256, size, bytes); break;
        case HashAlgorithm::Sha384: sha384_update(&FState.sha512, size, bytes); break;
        case HashAlgorithm::Sha512: sha512_update(&FState.sha512, size, bytes); break;
        case HashAlgorithm::None: break;
        }
    }
    QByteArray digest()
    {
        QByteArray out;
        // The output is sized to the algorithm's digest before nettle writes into it.
        auto take = [&out](size_t size, auto function, auto* state) {
            out.resize(static_cast<qsizetype>(size));
            function(state, size, reinterpret_cast<uint8_t*>(out.data()));
        };
        switch (FAlgorithm) {
        case HashAlgorithm::Md2: take(MD2_DIGEST_SIZE, md2_digest, &FState.md2); break;
        case HashAlgorithm::Md4: take(MD4_DIGEST_SIZE, md4_digest, &FState.md4); break;
        case HashAlgorithm::Md5: take(MD5_DIGEST_SIZE, md5_digest, &FState.md5); break;
        case HashAlgorithm::Sha1: take(SHA1_DIGEST_SIZE, sha1_digest, &FState.sha1); break;
        case HashAlgorithm::Sha256: take(SHA256_DIGEST_SIZE, sha256_digest, &FState.sha256); break;
        case HashAlgorithm::Sha384: take(SHA384_DIGEST_SIZE, sha384_digest, &FState.sha512); break;
        case HashAlgorithm::Sha512: take(SHA512_DIGEST_SIZE, sha512_digest, &FState.sha512); break;
        // None keeps no state, and its digest is an empty array.
        case HashAlgorithm::None: break;
        }
        return out; // nettle's digest functions also reset the state
    }

private:
    HashAlgorithm FAlgorithm;
    // Only the member for FAlgorithm is in use; reset initialises it, and no other member is read.
    union State {
        md2_ctx md2;
        md4_ctx md4;
        md5_ctx md5;
        sha1_ctx sha1;
        sha256_ctx sha256;
        sha512_ctx sha512;
    } FState;
};

} // namespace

HashAlgorithm hashAlgorithmFromSid(int sid)
{
    switch (sid) {
    case 1: return HashAlgorithm::Md2;
    case 2: return HashAlgorithm::Md4;
    case 3: return HashAlgorithm::Md5;
    case 4: return HashAlgorithm::Sha1;
    case 12: return HashAlgorithm::Sha256;
    case 13: return HashAlgorithm::Sha384;
    case 14: return HashAlgorithm::Sha512;
    // Any other identifier, such as 5, gives None.
    default: return HashAlgorithm::None;
    }
}

HashAlgorithm hashAlgorithmFromName(const QString& name)
{
    // Names are matched after trimming and upper-casing, so " sha-512 " works. Only SHA-1 is also
    // accepted without its hyphen, so "SHA256" gives None.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("MD2")) return HashAlgorithm::Md2;
    if (n == QLatin1String("MD4")) return HashAlgorithm::Md4;
    if (n == QLatin1String("MD5")) return HashAlgorithm::Md5;
    if (n == QLatin1String("SHA-1") || n == QLatin1String("SHA1")) return HashAlgorithm::Sha1;
    if (n == QLatin1String("SHA-256")) return HashAlgorithm::Sha256;
    if (n == QLatin1String("SHA-384")) return HashAlgorithm::Sha384;
    if (n == QLatin1String("SHA-512")) return HashAlgorithm::Sha512;
    return HashAlgorithm::None;
}

// Gives the hyphenated names, which hashAlgorithmFromName reads back to the same value; None gives
// an empty string.
QString hashAlgorithmName(HashAlgorithm algorithm)
{
    switch (algorithm) {
    case HashAlgorithm::Md2: return QStringLiteral("MD2");
    case HashAlgorithm::Md4: return QStringLiteral("MD4");
    case HashAlgorithm::Md5: return QStringLiteral("MD5");
    case HashAlgorithm::Sha1: return QStringLiteral("SHA-1");
    case HashAlgorithm::Sha256: return QStringLiteral("SHA-256");
    case HashAlgorithm::Sha384: return QStringLiteral("SHA-384");
    case HashAlgorithm::Sha512: return QStringLiteral("SHA-512");
    case HashAlgorithm::None: break;
    }
    return QString();
}

QString legacyPasswordKey(const QString& password)
{
    quint32 key = 0;
    // An empty password keeps the key at 0, which prints as "00000000".
    if (!password.isEmpty()) {
        // Only the first 15 characters count, one for each row the tables allow.
        const QString text = password.left(15);
        QByteArray bytes;
        for (const QChar c : text) {
            const quint16 unit = c.unicode();
            // Each UTF-16 unit gives one byte: its low byte, or its high byte when the low one is
            // zero. Example: U+0041 gives 0x41 and U+0100 gives 0x01.
            bytes.append(static_cast<char>((unit & 0xFF) ? (unit & 0xFF) : (unit >> 8)));
        }
        const int length = static_cast<int>(bytes.size());
        // length is 1 to 15 here, so the index stays within kInitialCode.
        quint16 high = kInitialCode[static_cast<size_t>(length - 1)];
        for (int i = 0; i < length; ++i) {
            const int row = 15 - length + i;
            const auto byte = static_cast<quint8>(bytes[i]);
            // Only bits 0 to 6 are tested, so bit 7 of a byte never changes the high word.
            for (int bit = 0; bit < 7; ++bit)
                if (byte & (1 << bit))
                    high ^= kEncryptionMatrix[row][bit];
        }
        quint16 low = 0;
        // The low word folds the bytes from last to first, rotating before each XOR; the length
        // and a constant are folded in last.
        for (int i = length - 1; i >= 0; --i)
            low = static_cast<quint16>(rotateLeft15(low) ^ static_cast<quint8>(bytes[i]));
        low = static_cast<quint16>(rotateLeft15(low) ^ length ^ 0xCE4B);
        // The high word forms the upper 16 bits of the key.
        key = static_cast<quint32>(high) << 16 | low;
    }
    QString text;
    // Bytes are printed from the least significant up, two uppercase hex digits each. Example: key
    // 0x12345678 gives "78563412".
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("%1").arg((key >> (8 * i)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QByteArray spinHash(HashAlgorithm algorithm, const QString& text, const QByteArray& salt, quint32 spinCount)
{
    // None gives an empty hash and does no hashing.
    if (algorithm == HashAlgorithm::None)
        return QByteArray();
    QByteArray utf16;
    // Each UTF-16 unit is written low byte first, so "A" becomes 41 00, and a surrogate pair goes
    // as its two units.
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    Hasher hasher(algorithm);
    hasher.update(salt);
    hasher.update(utf16);
    // Reusing the hasher relies on digest leaving the state reset, so each round starts afresh.
    QByteArray hash = hasher.digest();
    QByteArray counter(4, '\0');
    // With spinCount 0, the result is the first hash alone.
    for (quint32 i = 0; i < spinCount; ++i) {
        // The counter is the round index in little-endian order; round 258 appends 02 01 00 00.
        counter[0] = static_cast<char>(i & 0xFF);
        counter[1] = static_cast<char>((i >> 8) & 0xFF);
        counter[2] = static_cast<char>((i >> 16) & 0xFF);
        counter[3] = static_cast<char>((i >> 24) & 0xFF);
        hasher.update(hash);
        hasher.update(counter);
        hash = hasher.digest();
    }
    return hash;
}

} // namespace scribane::word
