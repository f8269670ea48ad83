/*
 * Reads and writes the scrambled hex values of a VBA project, and checks or builds its password
 * data. unscrambleVbaValue and scrambleVbaValue run the same byte chain in opposite directions.
 * The chain is a three-byte header of seed, version and key, then ignored bytes, a four-byte
 * little-endian length and the data. Each byte is masked by the sum of the encrypted byte two
 * places back and the previous plain byte. vbaPasswordHashData writes the 29-byte structure that
 * vbaPasswordMatches reads, storing zero bytes as 0x01 and recording the others in a 24-bit flag
 * field.
 */
#include "platform/word/vba/vba_protection.h"

#include "platform/word/vba/vba_error.h"

#include <nettle/sha1.h>

#include <array>

namespace scribane::word {

namespace {

constexpr int HashDataSize = 29; // 0xFF, 3 bytes of null flags, salt (4), hash (20), 0x00
constexpr int SaltSize = 4;
constexpr int HashSize = 20;

// Hashes the whole buffer in one pass with nettle and returns the 20-byte digest.
QByteArray sha1(const QByteArray& bytes)
{
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, size_t(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.constData()));
    QByteArray digest(SHA1_DIGEST_SIZE, '\0');
    sha1_digest(&context, SHA1_DIGEST_SIZE, reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

// Whether byte `index` (salt 0-3, then hash 4-23) is marked as stored
// non-null in the flags. The flags follow the reserved byte as 24 bits,
// lowest first; `fromTop` reads each field from its highest bit instead.
bool storedNonNull(quint32 flags, int index, bool fromTop)
{
    // With the low-first order, byte k is bit k: the salt uses bits 0-3 and the hash uses bits
    // 4-23.
    if (!fromTop)
        return flags & (quint32(1) << index);
    // From the top, each field is reversed within its own bits: salt byte 0 reads bit 3 and byte 3
    // reads bit 0; hash byte 4 reads bit 23 and byte 23 reads bit 4.
    const int bit = index < SaltSize ? 3 - index : SaltSize + (HashSize - 1 - (index - SaltSize));
    return flags & (quint32(1) << bit);
}

} // namespace

QByteArray unscrambleVbaValue(const QByteArray& hex)
{
    // Rejects odd lengths, since hex comes in pairs, and anything under 16 hex characters (8
    // bytes); the character check then makes sure fromHex sees only hex digits.
    if (hex.size() % 2 != 0 || hex.size() < 16)
        throw VbaError("an obscured value of the project is not one");
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw VbaError("an obscured value of the project is not hex text");
    const QByteArray bytes = QByteArray::fromHex(hex);
    const auto at = [&bytes](qsizetype i) { return quint8(bytes.at(i)); };
    const quint8 seed = at(0);
    const quint8 versionEncrypted = at(1);
    const quint8 keyEncrypted = at(2);
    // The seed XOR the second byte must give version 2, so for seed 0x00 the second byte must be
    // 0x02.
    if (quint8(seed ^ versionEncrypted) != 2)
        throw VbaError("an obscured value of the project has an unknown version");
    // The project key comes back as seed XOR the third byte, and the chain starts from the two
    // header bytes already read, the same state scrambleVbaValue starts with.
    quint8 plainPrevious = quint8(seed ^ keyEncrypted);
    quint8 encryptedPrevious = keyEncrypted;
    quint8 encryptedBeforeThat = versionEncrypted;
    qsizetype i = 3;
    // Each call decodes one byte as encrypted XOR (encrypted byte two places back + previous plain
    // byte), with the sum wrapping at 8 bits, then shifts the state. For example, seed 0x00 and
    // key 0x10 give header 00 02 10, and a first byte of 0x13 decodes as 0x13 XOR (0x02 + 0x10) =
    // 0x01.
    auto next = [&]() {
        if (i >= bytes.size())
            throw VbaError("an obscured value of the project is cut off");
        const quint8 encrypted = at(i++);
        const quint8 plain = quint8(encrypted ^ quint8(encryptedBeforeThat + plainPrevious));
        encryptedBeforeThat = encryptedPrevious;
        encryptedPrevious = encrypted;
        plainPrevious = plain;
        return plain;
    };
    // Bits 1 and 2 of the seed give 0 to 3 ignored bytes, so seed 0x06 skips 3; they still pass
    // through next so the chain state stays in step.
    const int ignored = (seed & 6) / 2;
    for (int k = 0; k < ignored; ++k)
        next();
    // The length is little-endian over four bytes and must equal the bytes left exactly, so both
    // trailing and missing data fail.
    quint32 length = 0;
    for (int k = 0; k < 4; ++k)
        length |= quint32(next()) << (8 * k);
    if (length != quint32(bytes.size() - i))
        throw VbaError("an obscured value of the project has the wrong length");
    QByteArray data;
    data.reserve(qsizetype(length));
    while (i < bytes.size())
        data.append(char(next()));
    return data;
}

// Mirrors unscrambleVbaValue step by step with the same starting state, so the output decodes back
// to `data`; the result is uppercase hex.
QByteArray scrambleVbaValue(const QByteArray& data, quint8 seed, quint8 projectKey)
{
    QByteArray bytes;
    const quint8 versionEncrypted = quint8(seed ^ 2);
    const quint8 keyEncrypted = quint8(seed ^ projectKey);
    bytes.append(char(seed));
    bytes.append(char(versionEncrypted));
    bytes.append(char(keyEncrypted));
    quint8 plainPrevious = projectKey;
    quint8 encryptedPrevious = keyEncrypted;
    quint8 encryptedBeforeThat = versionEncrypted;
    auto put = [&](quint8 plain) {
        const quint8 encrypted = quint8(plain ^ quint8(encryptedBeforeThat + plainPrevious));
        bytes.append(char(encrypted));
        encryptedBeforeThat = encryptedPrevious;
        encryptedPrevious = encrypted;
        plainPrevious = plain;
    };
    const int ignored = (seed & 6) / 2;
    // The ignored bytes get fixed filler values that the reader discards; only their count, taken
    // from the seed, matters.
    for (int k = 0; k < ignored; ++k)
        put(quint8(0x5A + k));
    for (int k = 0; k < 4; ++k)
        put(quint8(quint32(data.size()) >> (8 * k)));
    for (char c : data)
        put(quint8(c));
    return bytes.toHex().toUpper();
}

bool vbaPasswordMatches(const QByteArray& passwordData, const QByteArray& password)
{
    // A lone zero byte stands for no password, so any password matches.
    if (passwordData.size() == 1 && passwordData.at(0) == '\0')
        return true; // no password
    // The hash structure is recognised by size 29, a leading 0xFF and a trailing zero; any other
    // data is taken as a plain-text password.
    if (passwordData.size() == HashDataSize && quint8(passwordData.at(0)) == 0xFF && passwordData.at(HashDataSize - 1) == '\0') {
        // Bytes 1 to 3 form the 24 flags, low byte first, as vbaPasswordHashData writes them.
        const quint32 flags = quint8(passwordData.at(1)) | (quint32(quint8(passwordData.at(2))) << 8) |
                              (quint32(quint8(passwordData.at(3))) << 16);
        // The bit order of the null flags is tried both ways: a byte stored
        // as 0x01 is the only one the order decides.
        for (const bool fromTop : {false, true}) {
            // Bytes whose flag is clear were stored as 0x01, and they go back to zero before
            // hashing.
            QByteArray decoded = passwordData.mid(4, SaltSize + HashSize);
            for (int k = 0; k < decoded.size(); ++k)
                if (!storedNonNull(flags, k, fromTop))
                    decoded[k] = '\0';
            // The password is hashed with the salt appended and compared with the 20 stored hash
            // bytes.
            if (sha1(password + decoded.left(SaltSize)) == decoded.mid(SaltSize))
                return true;
        }
        return false;
    }
    // A plain-text password, ending in a 0 byte.
    QByteArray plain = passwordData;
    // Only one trailing zero is dropped; the rest must equal the password byte for byte.
    if (plain.endsWith('\0'))
        plain.chop(1);
    return plain == password;
}

QByteArray vbaPasswordHashData(const QByteArray& password, const QByteArray& salt)
{
    // The salt must hold at least 4 bytes for the 29-byte result, and only its first 4 are used.
    const QByteArray raw = salt.left(SaltSize) + sha1(password + salt.left(SaltSize));
    QByteArray data(1, char(0xFF));
    quint32 flags = 0;
    QByteArray encoded;
    for (int k = 0; k < raw.size(); ++k) {
        // A zero byte cannot be stored, so it is written as 0x01 with its flag left clear; every
        // other byte sets flag bit k, low-first, the order storedNonNull reads without fromTop.
        if (raw.at(k) == '\0') {
            encoded.append('\x01');
        } else {
            encoded.append(raw.at(k));
            flags |= quint32(1) << k;
        }
    }
    // The flags go out low byte first, followed by the 24 encoded bytes and the closing zero: 1 +
    // 3 + 24 + 1 = 29 bytes.
    data.append(char(flags & 0xFF));
    data.append(char((flags >> 8) & 0xFF));
    data.append(char((flags >> 16) & 0xFF));
    data.append(encoded);
    data.append('\0');
    return data;
}

} // namespace scribane::word
