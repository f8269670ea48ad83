/*
 * Decrypts and re-encrypts password-protected packages held as two streams: an encryption
 * description, and an encrypted package whose first 8 bytes give the plain size. decryptPackage
 * reads the description's version and passes it to the agile or the standard handling. Each
 * derives keys from the password by iterated hashing and checks a password verifier before
 * decrypting. Each then records its parameters in an EncryptionMethod. encryptPackage takes such a
 * method and writes both streams anew with fresh random salts, verifier and package key, so a
 * decrypted package can be encrypted again in the same form. Every failure raises EncryptionError,
 * whose kind is Damaged, Unsupported or WrongPassword; nettle does the cryptography and pugixml
 * the XML.
 */
#include "platform/word/package/package_crypto.h"

#include "platform/word/package/xml_names.h"

#include <QRandomGenerator>

#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/memops.h>
#include <nettle/nettle-meta.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace scribane::word {

// The cause is kept both as the std::exception message and as a QString. A wrong password carries
// an empty cause, so callers must tell failures apart by kind.
EncryptionError::EncryptionError(Kind kind, const QString& cause)
    : std::runtime_error(cause.toStdString()), FKind(kind), FCause(cause)
{
}

namespace {

constexpr int kBlock = 16;        // AES
// Agile packages are encrypted in segments of this size, each with an IV derived from its index. A
// 10,001-byte package makes segments 0, 1 and 2, and the last one's 1809 bytes are padded to 1824.
constexpr qsizetype kSegment = 4096; // agile: bytes of the package per IV
// The standard form stores no spin count, so this fixed one is used for reading and writing alike.
constexpr quint32 kStandardSpins = 50000;

// Agile block keys (the key derivation's last hash input per purpose).
const QByteArray kVerifierInputBlock = QByteArray::fromHex("fea7d2763b4b9e79");
const QByteArray kVerifierValueBlock = QByteArray::fromHex("d7aa0f6d3061344e");
const QByteArray kKeyValueBlock = QByteArray::fromHex("146e0be7abacd0d6");
const QByteArray kHmacKeyBlock = QByteArray::fromHex("5f2da7697cb39e93");
const QByteArray kHmacValueBlock = QByteArray::fromHex("a0677f02b22c8433");

// A keyEncryptor with this uri holds a password key. When writing, the prefix p is bound to it for
// the encryptedKey element.
const char* const kPasswordEncryptor = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

[[noreturn]] void damaged(const QString& cause)
{
    throw EncryptionError(EncryptionError::Kind::Damaged, cause);
}

[[noreturn]] void unsupported(const QString& cause)
{
    throw EncryptionError(EncryptionError::Kind::Unsupported, cause);
}

[[noreturn]] void wrongPassword()
{
    throw EncryptionError(EncryptionError::Kind::WrongPassword, QString());
}

// nettle takes its buffers as uint8_t pointers.
const uint8_t* bytesOf(const QByteArray& data) { return reinterpret_cast<const uint8_t*>(data.constData()); }
uint8_t* bytesOf(QByteArray& data) { return reinterpret_cast<uint8_t*>(data.data()); }

// Little-endian, so le32(0x01020304) gives the bytes 04 03 02 01. It is used for sizes, spin
// counters and segment indexes.
QByteArray le32(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray le64(quint64 value)
{
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

// Reads four little-endian bytes starting at `at`, the reverse of le32. Callers check the length
// before reading.
quint32 read32(const QByteArray& data, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(data[at + i]);
    return value;
}

// The low word comes first, matching le64.
quint64 read64(const QByteArray& data, qsizetype at)
{
    return quint64(read32(data, at)) | (quint64(read32(data, at + 4)) << 32);
}

// Takes four bytes from each call to the system generator. A size of 6 uses one whole word and two
// bytes of a second.
QByteArray randomBytes(qsizetype size)
{
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; i += 4) {
        const quint32 word = QRandomGenerator::system()->generate();
        for (qsizetype k = 0; k < 4 && i + k < size; ++k)
            out[i + k] = char((word >> (8 * k)) & 0xFF);
    }
    return out;
}

// Emits each UTF-16 code unit low byte first, the form the key derivation hashes. "ab" gives 61 00
// 62 00, and a character outside the basic plane goes as its two surrogate units.
QByteArray utf16le(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// `data` cut or padded (with `pad`) to `size` bytes.
QByteArray fitted(QByteArray data, qsizetype size, char pad)
{
    // With pad 0x36 this shapes keys and IVs. A 64-byte SHA-512 hash is cut to a 32-byte key, and
    // a 20-byte SHA-1 hash gains twelve 0x36 bytes to reach 32.
    if (data.size() > size)
        data.truncate(size);
    else if (data.size() < size)
        data.append(QByteArray(size - data.size(), pad));
    return data;
}

// Rounds up to a multiple of 16: 33 gives 48, 32 stays 32 and 0 stays 0.
qsizetype roundedToBlock(quint64 size)
{
    return qsizetype((size + kBlock - 1) / kBlock * kBlock);
}

// Pads with zero bytes. Decryption never reads this padding back and drops it by truncating to the
// declared size.
QByteArray paddedToBlock(const QByteArray& data)
{
    return fitted(data, roundedToBlock(quint64(data.size())), '\0');
}

// An out-of-range value falls back to SHA-512, as hashName does.
const nettle_hash* hashOf(CryptoHash hash)
{
    switch (hash) {
    case CryptoHash::Sha1: return &nettle_sha1;
    case CryptoHash::Sha256: return &nettle_sha256;
    case CryptoHash::Sha384: return &nettle_sha384;
    case CryptoHash::Sha512: return &nettle_sha512;
    }
    return &nettle_sha512;
}

const char* hashName(CryptoHash hash)
{
    switch (hash) {
    case CryptoHash::Sha1: return "SHA1";
    case CryptoHash::Sha256: return "SHA256";
    case CryptoHash::Sha384: return "SHA384";
    case CryptoHash::Sha512: return "SHA512";
    }
    return "SHA512";
}

// Compares ignoring case and hyphens, so "SHA-256" and "sha256" both give Sha256. A name that
// matches nothing returns false and leaves *hash untouched.
bool hashFromName(const QString& name, CryptoHash* hash)
{
    const QString n = name.toUpper().remove(QLatin1Char('-'));
    for (const CryptoHash candidate : {CryptoHash::Sha1, CryptoHash::Sha256, CryptoHash::Sha384, CryptoHash::Sha512})
        if (n == QLatin1String(hashName(candidate))) {
            *hash = candidate;
            return true;
        }
    return false;
}

// Wraps a nettle hash with a context buffer sized for it. nettle resets the context whenever it
// produces a digest, so one Digest can hash several messages in turn, which spunPassword relies
// on.
class Digest {
public:
    explicit Digest(CryptoHash hash) : FHash(hashOf(hash)), FContext(FHash->context_size) { FHash->init(FContext.data()); }
    Digest& add(const QByteArray& data)
    {
        FHash->update(FContext.data(), size_t(data.size()), bytesOf(data));
        return *this;
    }
    QByteArray result()
    {
        QByteArray out(qsizetype(FHash->digest_size), '\0');
        FHash->digest(FContext.data(), FHash->digest_size, bytesOf(out));
        return out;
    }

private:
    const nettle_hash* FHash;
    std::vector<uint8_t> FContext;
};

// Hashes `a` followed by `b` as one message, in a fresh context.
QByteArray hashed(CryptoHash hash, const QByteArray& a, const QByteArray& b = QByteArray())
{
    return Digest(hash).add(a).add(b).result();
}

int digestSize(CryptoHash hash) { return int(hashOf(hash)->digest_size); }

// Computes an HMAC through nettle's generic interface, with three contexts of the hash's size for
// the outer, inner and running states.
QByteArray hmacOf(CryptoHash hash, const QByteArray& key, const QByteArray& data)
{
    const nettle_hash* h = hashOf(hash);
    std::vector<uint8_t> outer(h->context_size), inner(h->context_size), state(h->context_size);
    hmac_set_key(outer.data(), inner.data(), state.data(), h, size_t(key.size()), bytesOf(key));
    hmac_update(state.data(), h, size_t(data.size()), bytesOf(data));
    QByteArray out(qsizetype(h->digest_size), '\0');
    hmac_digest(outer.data(), inner.data(), state.data(), h, h->digest_size, bytesOf(out));
    return out;
}

// AES with a 16, 24 or 32-byte key, in CBC or ECB, on whole blocks.
class Aes {
public:
    // A key of any other length raises Unsupported. The context is keyed for one direction only.
    // cbcEncrypt therefore needs an instance made with encrypt true, cbcDecrypt needs one made
    // with false, and ecb follows the flag.
    Aes(const QByteArray& key, bool encrypt) : FEncrypting(encrypt)
    {
        switch (key.size()) {
        case 16: FCipher = &nettle_aes128; break;
        case 24: FCipher = &nettle_aes192; break;
        case 32: FCipher = &nettle_aes256; break;
        default: unsupported(QStringLiteral("an AES key of %1 bits").arg(key.size() * 8));
        }
        FContext.resize(FCipher->context_size);
        (encrypt ? FCipher->set_encrypt_key : FCipher->set_decrypt_key)(FContext.data(), bytesOf(key));
    }
    QByteArray cbcEncrypt(const QByteArray& iv, const QByteArray& data) const
    {
        // nettle advances the IV buffer in place, so a copy is chained and the caller's IV stays
        // usable for further calls. nettle's CBC takes only whole 16-byte blocks.
        QByteArray chain = iv;
        QByteArray out(data.size(), '\0');
        cbc_encrypt(FContext.data(), FCipher->encrypt, kBlock, bytesOf(chain), size_t(data.size()), bytesOf(out), bytesOf(data));
        return out;
    }
    // Decrypts `size` bytes at `data` into `out`.
    void cbcDecrypt(const QByteArray& iv, const char* data, qsizetype size, char* out) const
    {
        QByteArray chain = iv;
        cbc_decrypt(FContext.data(), FCipher->decrypt, kBlock, bytesOf(chain), size_t(size), reinterpret_cast<uint8_t*>(out),
                    reinterpret_cast<const uint8_t*>(data));
    }
    QByteArray cbcDecrypt(const QByteArray& iv, const QByteArray& data) const
    {
        QByteArray out(data.size(), '\0');
        cbcDecrypt(iv, data.constData(), data.size(), out.data());
        return out;
    }
    // Transforms each 16-byte block on its own, with no chaining and no IV; `size` must be whole
    // blocks.
    void ecb(const char* data, qsizetype size, char* out) const
    {
        (FEncrypting ? FCipher->encrypt : FCipher->decrypt)(FContext.data(), size_t(size), reinterpret_cast<uint8_t*>(out),
                                                            reinterpret_cast<const uint8_t*>(data));
    }
    QByteArray ecb(const QByteArray& data) const
    {
        QByteArray out(data.size(), '\0');
        ecb(data.constData(), data.size(), out.data());
        return out;
    }
private:
    const nettle_cipher* FCipher = nullptr;
    std::vector<uint8_t> FContext;
    bool FEncrypting;
};

// The size the EncryptedPackage stream declares, checked against what it holds and the limit.
quint64 declaredSize(const QByteArray& stream, quint64 sizeLimit)
{
    // The stream is an 8-byte little-endian plain size followed by ciphertext. The size must fit
    // both in what is held and in sizeLimit, and so must its round-up to whole blocks. Declaring
    // 10,001 bytes with 10,010 held therefore raises, because decryption would read 10,016.
    if (stream.size() < 8)
        damaged(QStringLiteral("its encrypted package is cut off"));
    const quint64 size = read64(stream, 0);
    const quint64 held = quint64(stream.size() - 8);
    if (size > held)
        damaged(QStringLiteral("its encrypted package declares %1 bytes but holds %2").arg(size).arg(held));
    if (size > sizeLimit)
        damaged(QStringLiteral("its encrypted package declares %1 bytes, more than one document may take").arg(size));
    if (quint64(roundedToBlock(size)) > held)
        damaged(QStringLiteral("its encrypted package is cut off"));
    return size;
}

// ---- Agile -----------------------------------------------------------------

struct AgileParameters {
    CryptoHash hash = CryptoHash::Sha512;
    int keyBits = 256;
    QByteArray salt;
};

// A missing attribute raises Damaged.
QByteArray base64Attribute(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        damaged(QStringLiteral("its encryption description lacks %1").arg(QString::fromLatin1(name)));
    return QByteArray::fromBase64(QByteArray(attribute.value()));
}

// Reads a keyData or encryptedKey element. Only AES in CBC, SHA-1/256/384/512 and 128, 192 or
// 256-bit keys are accepted; other values raise Unsupported. A wrong block size, a hashSize that
// is present but differs from the digest, or an empty salt or one whose length differs from
// saltSize raises Damaged.
AgileParameters agileParameters(const pugi::xml_node& node)
{
    const QString cipher = QString::fromUtf8(node.attribute("cipherAlgorithm").value());
    const QString chaining = QString::fromUtf8(node.attribute("cipherChaining").value());
    if (cipher != QLatin1String("AES"))
        unsupported(QStringLiteral("the cipher \"%1\"").arg(cipher));
    if (chaining != QLatin1String("ChainingModeCBC"))
        unsupported(QStringLiteral("the cipher chaining \"%1\"").arg(chaining));
    AgileParameters parameters;
    const QString hash = QString::fromUtf8(node.attribute("hashAlgorithm").value());
    if (!hashFromName(hash, &parameters.hash))
        unsupported(QStringLiteral("the hash algorithm \"%1\"").arg(hash));
    parameters.keyBits = node.attribute("keyBits").as_int();
    if (parameters.keyBits != 128 && parameters.keyBits != 192 && parameters.keyBits != 256)
        unsupported(QStringLiteral("an AES key of %1 bits").arg(parameters.keyBits));
    if (node.attribute("blockSize").as_int() != kBlock)
        damaged(QStringLiteral("its encryption description gives AES a block size of %1").arg(node.attribute("blockSize").as_int()));
    if (node.attribute("hashSize") && node.attribute("hashSize").as_int() != digestSize(parameters.hash))
        damaged(QStringLiteral("its encryption description gives %1 a size of %2").arg(hash).arg(node.attribute("hashSize").as_int()));
    parameters.salt = base64Attribute(node, "saltValue");
    if (parameters.salt.isEmpty() || parameters.salt.size() != node.attribute("saltSize").as_int())
        damaged(QStringLiteral("its encryption description has a salt of the wrong size"));
    return parameters;
}

// The password's hash after the spins.
QByteArray spunPassword(CryptoHash hash, const QByteArray& salt, const QString& password, quint32 spins)
{
    // Starts from H(salt + UTF-16 password). Spin i then hashes le32(i) followed by the previous
    // result, so zero spins leave the first hash.
    QByteArray current = hashed(hash, salt, utf16le(password));
    Digest digest(hash);
    for (quint32 i = 0; i < spins; ++i)
        current = digest.add(le32(i)).add(current).result();
    return current;
}

// The key for one purpose is H(spun + block), fitted with 0x36 to keyBits/8 bytes. SHA-512 with a
// 256-bit key keeps the first 32 of the 64 bytes.
QByteArray blockKey(CryptoHash hash, const QByteArray& spun, const QByteArray& block, int keyBits)
{
    return fitted(hashed(hash, spun, block), keyBits / 8, '\x36');
}

// IVs on the data side are H(salt + block) fitted to one AES block. The block is either a purpose
// constant or le32 of a segment index.
QByteArray blockIv(CryptoHash hash, const QByteArray& salt, const QByteArray& block)
{
    return fitted(hashed(hash, salt, block), kBlock, '\x36');
}

// Ciphertext must be non-empty whole blocks before it goes to CBC, which takes nothing else.
QByteArray wholeBlocks(const QByteArray& data, const char* what)
{
    if (data.isEmpty() || data.size() % kBlock != 0)
        damaged(QStringLiteral("its %1 is not a whole number of AES blocks").arg(QString::fromLatin1(what)));
    return data;
}

QByteArray decryptAgile(const QByteArray& info, const QByteArray& stream, const QString& password, quint64 sizeLimit,
                        EncryptionMethod* method)
{
    pugi::xml_document document;
    // Skips the first 8 bytes, which hold version and flags; decryptPackage has already checked
    // that they exist.
    if (!document.load_buffer(info.constData() + 8, size_t(info.size() - 8)))
        damaged(QStringLiteral("its encryption description is not well-formed XML"));
    const pugi::xml_node root = document.document_element();
    pugi::xml_node keyData, integrity, encryptedKey;
    bool otherEncryptor = false;
    // Only the root's direct children are scanned. A keyEncryptor with another uri just notes that
    // one exists, and among several password keys the last one wins.
    for (const pugi::xml_node& child : root.children()) {
        const char* name = localName(child.name());
        if (std::strcmp(name, "keyData") == 0)
            keyData = child;
        else if (std::strcmp(name, "dataIntegrity") == 0)
            integrity = child;
        else if (std::strcmp(name, "keyEncryptors") == 0)
            for (const pugi::xml_node& encryptor : child.children()) {
                if (std::strcmp(encryptor.attribute("uri").value(), kPasswordEncryptor) != 0) {
                    otherEncryptor = true;
                    continue;
                }
                for (const pugi::xml_node& key : encryptor.children())
                    if (std::strcmp(localName(key.name()), "encryptedKey") == 0)
                        encryptedKey = key;
            }
    }
    if (std::strcmp(localName(root.name()), "encryption") != 0 || !keyData)
        damaged(QStringLiteral("its encryption description is not one Office writes"));
    // When no password key is present, a certificate encryptor makes the package Unsupported
    // rather than Damaged.
    if (!encryptedKey) {
        if (otherEncryptor)
            unsupported(QStringLiteral("it is encrypted for a certificate, not with a password"));
        damaged(QStringLiteral("its encryption description names no password key"));
    }
    if (!integrity)
        damaged(QStringLiteral("its encryption description lacks the data integrity check"));

    // The keyData parameters govern the package key and the package. The encryptedKey parameters
    // govern how keys are derived from the password.
    const AgileParameters data = agileParameters(keyData);
    const AgileParameters key = agileParameters(encryptedKey);
    const quint32 spins = encryptedKey.attribute("spinCount").as_uint();
    if (spins > kMostSpins)
        damaged(QStringLiteral("its password key asks for %1 spins, more than Office allows").arg(spins));
    // The stream is checked before the spins, so a damaged stream fails without the costly
    // hashing.
    const quint64 size = declaredSize(stream, sizeLimit);

    // The password: its verifier, then the package's key.
    const QByteArray spun = spunPassword(key.hash, key.salt, password, spins);
    // All three values encrypted under the password share this IV: the key salt fitted to 16
    // bytes.
    const QByteArray iv = fitted(key.salt, kBlock, '\x36');
    const QByteArray verifierInput =
        Aes(blockKey(key.hash, spun, kVerifierInputBlock, key.keyBits), false)
            .cbcDecrypt(iv, wholeBlocks(base64Attribute(encryptedKey, "encryptedVerifierHashInput"), "password verifier"));
    const QByteArray verifierValue =
        Aes(blockKey(key.hash, spun, kVerifierValueBlock, key.keyBits), false)
            .cbcDecrypt(iv, wholeBlocks(base64Attribute(encryptedKey, "encryptedVerifierHashValue"), "password verifier"));
    // The verifier input was padded to whole blocks, so only its first salt-size bytes are hashed.
    // The decrypted value can be longer than the hash, so only the hash's length is compared, and
    // in constant time.
    const QByteArray expected = hashed(key.hash, verifierInput.left(key.salt.size()));
    if (verifierValue.size() < expected.size() || !nettle_memeql_sec(verifierValue.constData(), expected.constData(), size_t(expected.size())))
        wrongPassword();
    const QByteArray packageKey = Aes(blockKey(key.hash, spun, kKeyValueBlock, key.keyBits), false)
                                      .cbcDecrypt(iv, wholeBlocks(base64Attribute(encryptedKey, "encryptedKeyValue"), "package key"));
    // The decrypted key may carry block padding, so only keyBits/8 bytes of it are used.
    if (packageKey.size() < data.keyBits / 8)
        damaged(QStringLiteral("its package key is too short"));
    const Aes cipher(packageKey.left(data.keyBits / 8), false);

    // The integrity check covers the whole stream, size and padding included.
    const int hashSize = digestSize(data.hash);
    // The HMAC key and value are decrypted with the package key, under IVs derived from the data
    // salt and their purpose blocks.
    const QByteArray hmacKey = cipher.cbcDecrypt(blockIv(data.hash, data.salt, kHmacKeyBlock),
                                                 wholeBlocks(base64Attribute(integrity, "encryptedHmacKey"), "integrity key"));
    const QByteArray hmacValue = cipher.cbcDecrypt(blockIv(data.hash, data.salt, kHmacValueBlock),
                                                   wholeBlocks(base64Attribute(integrity, "encryptedHmacValue"), "integrity check"));
    if (hmacKey.size() < hashSize || hmacValue.size() < hashSize)
        damaged(QStringLiteral("its data integrity check is too short"));
    // The HMAC covers the whole stream: the 8-byte size, the ciphertext and its padding. Any
    // change to them fails here, before anything is decrypted.
    const QByteArray actual = hmacOf(data.hash, hmacKey.left(hashSize), stream);
    if (!nettle_memeql_sec(actual.constData(), hmacValue.constData(), size_t(hashSize)))
        damaged(QStringLiteral("its data integrity check fails: the encrypted package was changed or cut"));

    // Decrypts whole blocks up to the rounded size, which declaredSize has proved is held, segment
    // by segment, then cuts off the padding. A declared size of 10,001 decrypts 10,016 bytes in
    // segments of 4096, 4096 and 1824.
    QByteArray plain(roundedToBlock(size), Qt::Uninitialized);
    for (qsizetype at = 0, segment = 0; at < plain.size(); at += kSegment, ++segment) {
        const qsizetype length = std::min(kSegment, plain.size() - at);
        cipher.cbcDecrypt(blockIv(data.hash, data.salt, le32(quint32(segment))), stream.constData() + 8 + at, length, plain.data() + at);
    }
    plain.truncate(qsizetype(size));

    // The method is filled only once everything has succeeded. Salts and keys are not kept,
    // because encryption makes new ones.
    if (method) {
        method->form = EncryptionMethod::Form::Agile;
        method->dataHash = data.hash;
        method->dataKeyBits = data.keyBits;
        method->passwordHash = key.hash;
        method->passwordKeyBits = key.keyBits;
        method->spinCount = spins;
    }
    return plain;
}

// Writes each attribute that agileParameters checks, with values consistent with its checks, so
// the output passes them when read back.
void setParameters(pugi::xml_node node, CryptoHash hash, int keyBits, const QByteArray& salt)
{
    node.append_attribute("saltSize").set_value(int(salt.size()));
    node.append_attribute("blockSize").set_value(kBlock);
    node.append_attribute("keyBits").set_value(keyBits);
    node.append_attribute("hashSize").set_value(digestSize(hash));
    node.append_attribute("cipherAlgorithm").set_value("AES");
    node.append_attribute("cipherChaining").set_value("ChainingModeCBC");
    node.append_attribute("hashAlgorithm").set_value(hashName(hash));
    node.append_attribute("saltValue").set_value(salt.toBase64().constData());
}

EncryptedStreams encryptAgile(const QByteArray& package, const QString& password, const EncryptionMethod& method)
{
    const CryptoHash dataHash = method.dataHash;
    const CryptoHash keyHash = method.passwordHash;
    // Both salts are 16 random bytes, and the package key is random with the method's data key
    // size.
    const QByteArray dataSalt = randomBytes(16);
    const QByteArray keySalt = randomBytes(16);
    const QByteArray packageKey = randomBytes(method.dataKeyBits / 8);
    const Aes cipher(packageKey, true);

    EncryptedStreams out;
    out.package.reserve(8 + roundedToBlock(quint64(package.size())));
    // The stream opens with the plain size as 8 little-endian bytes.
    out.package = le64(quint64(package.size()));
    // Each 4096-byte segment is padded on its own and encrypted under its index's IV. An empty
    // package yields only the 8-byte size.
    for (qsizetype at = 0, segment = 0; at < package.size(); at += kSegment, ++segment)
        out.package += cipher.cbcEncrypt(blockIv(dataHash, dataSalt, le32(quint32(segment))),
                                         paddedToBlock(package.mid(at, kSegment)));

    const QByteArray hmacKey = randomBytes(digestSize(dataHash));
    // The HMAC is taken over the finished stream, as decryptAgile verifies it.
    const QByteArray hmacValue = hmacOf(dataHash, hmacKey, out.package);
    const QByteArray spun = spunPassword(keyHash, keySalt, password, method.spinCount);
    const QByteArray iv = fitted(keySalt, kBlock, '\x36');
    // The verifier input has the salt's length, because decryptAgile hashes only the first
    // salt-size bytes of it.
    const QByteArray verifierInput = randomBytes(keySalt.size());
    // Pads a secret to whole blocks and encrypts it with the password-derived key for its purpose
    // block, under the key-salt IV.
    auto sealed = [&](const QByteArray& block, const QByteArray& secret) {
        return Aes(blockKey(keyHash, spun, block, method.passwordKeyBits), true).cbcEncrypt(iv, paddedToBlock(secret));
    };

    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    declaration.append_attribute("standalone").set_value("yes");
    pugi::xml_node root = document.append_child("encryption");
    root.append_attribute("xmlns").set_value("http://schemas.microsoft.com/office/2006/encryption");
    root.append_attribute("xmlns:p").set_value(kPasswordEncryptor);
    root.append_attribute("xmlns:c").set_value("http://schemas.microsoft.com/office/2006/keyEncryptor/certificate");
    setParameters(root.append_child("keyData"), dataHash, method.dataKeyBits, dataSalt);
    pugi::xml_node integrity = root.append_child("dataIntegrity");
    integrity.append_attribute("encryptedHmacKey")
        .set_value(cipher.cbcEncrypt(blockIv(dataHash, dataSalt, kHmacKeyBlock), paddedToBlock(hmacKey)).toBase64().constData());
    integrity.append_attribute("encryptedHmacValue")
        .set_value(cipher.cbcEncrypt(blockIv(dataHash, dataSalt, kHmacValueBlock), paddedToBlock(hmacValue)).toBase64().constData());
    pugi::xml_node encryptor = root.append_child("keyEncryptors").append_child("keyEncryptor");
    encryptor.append_attribute("uri").set_value(kPasswordEncryptor);
    pugi::xml_node key = encryptor.append_child("p:encryptedKey");
    key.append_attribute("spinCount").set_value(method.spinCount);
    setParameters(key, keyHash, method.passwordKeyBits, keySalt);
    key.append_attribute("encryptedVerifierHashInput").set_value(sealed(kVerifierInputBlock, verifierInput).toBase64().constData());
    key.append_attribute("encryptedVerifierHashValue")
        .set_value(sealed(kVerifierValueBlock, hashed(keyHash, verifierInput)).toBase64().constData());
    key.append_attribute("encryptedKeyValue").set_value(sealed(kKeyValueBlock, packageKey).toBase64().constData());

    // Gathers pugixml's output after the 8 header bytes, which make up the start of the
    // description.
    struct Writer : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), qsizetype(size)); }
    } writer;
    writer.bytes = QByteArray::fromHex("0400040040000000"); // version 4.4, reserved flags 0x40
    // format_raw writes no indentation or line breaks.
    document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    out.info = writer.bytes;
    return out;
}

// ---- Standard --------------------------------------------------------------

constexpr quint32 kFlagCryptoApi = 0x04;
// Flag bits in the standard description, tested by standardHeaderEnd.
constexpr quint32 kFlagExternal = 0x10;
constexpr quint32 kFlagAes = 0x20;

// The standard key: SHA-1 spun 50,000 times, then stretched to the key size.
QByteArray standardKey(const QByteArray& salt, const QString& password, int keyBits)
{
    // After 50,000 spins, hashes once more with le32(0). The 20-byte result is XORed into 64 bytes
    // of 0x36 and 64 bytes of 0x5c, and each is hashed. The two 20-byte hashes make 40 bytes,
    // whose first 16, 24 or 32 bytes are the key.
    const QByteArray spun = spunPassword(CryptoHash::Sha1, salt, password, kStandardSpins);
    const QByteArray last = hashed(CryptoHash::Sha1, spun, le32(0));
    QByteArray inner(64, '\x36'), outer(64, '\x5c');
    for (qsizetype i = 0; i < last.size(); ++i) {
        inner[i] = char(inner[i] ^ last[i]);
        outer[i] = char(outer[i] ^ last[i]);
    }
    return (hashed(CryptoHash::Sha1, inner) + hashed(CryptoHash::Sha1, outer)).left(keyBits / 8);
}

// Where the verifier starts in a standard EncryptionInfo; checks the header.
qsizetype standardHeaderEnd(const QByteArray& info, int* keyBits)
{
    // The layout is version, flags at offset 4, header size at 8, and the header from 12. The
    // flags must carry both tested bits and not the external one; anything else is Unsupported.
    if (info.size() < 12)
        damaged(QStringLiteral("its encryption description is cut off"));
    const quint32 flags = read32(info, 4);
    if (flags & kFlagExternal)
        unsupported(QStringLiteral("it is encrypted by an external provider"));
    if (!(flags & kFlagCryptoApi) || !(flags & kFlagAes))
        unsupported(QStringLiteral("it is encrypted with RC4, not AES"));
    const quint32 headerSize = read32(info, 8);
    // The header must be at least 32 bytes, which holds the fields read at 12+8 to 12+19, and it
    // must fit in the description.
    if (headerSize < 32 || qsizetype(headerSize) > info.size() - 12)
        damaged(QStringLiteral("its encryption description is cut off"));
    const quint32 algorithm = read32(info, 12 + 8);
    const quint32 hash = read32(info, 12 + 12);
    const quint32 bits = read32(info, 12 + 16);
    if (hash != 0 && hash != 0x8004)
        unsupported(QStringLiteral("the hash algorithm 0x%1").arg(hash, 0, 16));
    // Each known algorithm id fixes the key size the header must state. The id 0 leaves the size
    // as stated, which must still be 128, 192 or 256, and any other id yields 0 and is
    // Unsupported.
    const int expected = algorithm == 0x660E ? 128 : algorithm == 0x660F ? 192 : algorithm == 0x6610 ? 256 : algorithm == 0 ? int(bits) : 0;
    if (expected == 0)
        unsupported(QStringLiteral("the cipher 0x%1").arg(algorithm, 0, 16));
    if (int(bits) != expected || (bits != 128 && bits != 192 && bits != 256))
        damaged(QStringLiteral("its encryption description gives AES a key of %1 bits").arg(bits));
    *keyBits = int(bits);
    // A header size of 32 puts the verifier at offset 44.
    return 12 + qsizetype(headerSize);
}

QByteArray decryptStandard(const QByteArray& info, const QByteArray& stream, const QString& password, quint64 sizeLimit,
                           EncryptionMethod* method)
{
    int keyBits = 0;
    const qsizetype at = standardHeaderEnd(info, &keyBits);
    // The verifier: salt size, salt, verifier, hash size, hash.
    if (info.size() < at + 4 + 16 + 16 + 4 + 32 || read32(info, at) != 16)
        damaged(QStringLiteral("its password verifier is cut off or has a salt of the wrong size"));
    // The salt sits at at+4, the verifier at at+20, the hash size at at+36 and the 32-byte hash at
    // at+40. With at 44, the description needs at least 116 bytes, as checked above.
    const QByteArray salt = info.mid(at + 4, 16);
    const QByteArray verifier = info.mid(at + 20, 16);
    const quint32 hashSize = read32(info, at + 36);
    const QByteArray verifierHash = info.mid(at + 40, 32);
    if (hashSize != 20)
        damaged(QStringLiteral("its password verifier has a hash of %1 bytes").arg(hashSize));
    const quint64 size = declaredSize(stream, sizeLimit);

    // One key, from the stored salt and the password, decrypts both the verifier and the package.
    Aes cipher(standardKey(salt, password, keyBits), false);
    // Decrypts the verifier and its stored hash by ECB. The SHA-1 of the decrypted verifier must
    // equal the first 20 bytes of the decrypted hash, compared in constant time.
    const QByteArray expected = hashed(CryptoHash::Sha1, cipher.ecb(verifier));
    if (!nettle_memeql_sec(cipher.ecb(verifierHash).constData(), expected.constData(), size_t(expected.size())))
        wrongPassword();
    QByteArray plain(roundedToBlock(size), Qt::Uninitialized);
    // The whole package is decrypted in one ECB pass, with no segments or IVs. This form has no
    // integrity check.
    cipher.ecb(stream.constData() + 8, plain.size(), plain.data());
    plain.truncate(qsizetype(size));
    if (method) {
        method->form = EncryptionMethod::Form::Standard;
        // Keeps the version, flags, header size and header verbatim, so encryptStandard writes the
        // same header.
        method->standardHeader = info.left(at);
        method->standardKeyBits = keyBits;
    }
    return plain;
}

EncryptedStreams encryptStandard(const QByteArray& package, const QString& password, const EncryptionMethod& method)
{
    // Layout mirrors what decryptStandard reads: salt size 16, salt, encrypted verifier, hash size
    // 20, then the verifier's SHA-1 zero-padded to 32 bytes and encrypted.
    const QByteArray salt = randomBytes(16);
    const QByteArray verifier = randomBytes(16);
    const Aes cipher(standardKey(salt, password, method.standardKeyBits), true);
    EncryptedStreams out;
    out.info = method.standardHeader + le32(16) + salt + cipher.ecb(verifier) + le32(20) +
               cipher.ecb(fitted(hashed(CryptoHash::Sha1, verifier), 32, '\0'));
    // Writes the plain size as le64, then the zero-padded package encrypted by ECB.
    out.package = le64(quint64(package.size())) + cipher.ecb(paddedToBlock(package));
    return out;
}

} // namespace

// The first 4 bytes are the major and minor version as 16-bit little-endian numbers. 4.4 is agile,
// and 2.2, 3.2 and 4.2 are standard. 3.3 and 4.3 are extensible and Unsupported, as is any other
// version. sizeLimit caps the declared plain size.
QByteArray decryptPackage(const QByteArray& info, const QByteArray& encryptedPackage, const QString& password, quint64 sizeLimit,
                          EncryptionMethod* method)
{
    if (info.size() < 8)
        damaged(QStringLiteral("its encryption description is cut off"));
    const int major = quint8(info[0]) | (quint8(info[1]) << 8);
    const int minor = quint8(info[2]) | (quint8(info[3]) << 8);
    if (major == 4 && minor == 4)
        return decryptAgile(info, encryptedPackage, password, sizeLimit, method);
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        return decryptStandard(info, encryptedPackage, password, sizeLimit, method);
    if ((major == 3 || major == 4) && minor == 3)
        unsupported(QStringLiteral("it uses extensible encryption"));
    unsupported(QStringLiteral("its encryption version is %1.%2").arg(major).arg(minor));
}

// Any form other than Standard is written as agile.
EncryptedStreams encryptPackage(const QByteArray& package, const QString& password, const EncryptionMethod& method)
{
    if (method.form == EncryptionMethod::Form::Standard)
        return encryptStandard(package, password, method);
    return encryptAgile(package, password, method);
}

} // namespace scribane::word
