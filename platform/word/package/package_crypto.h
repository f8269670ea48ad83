#pragma once
// The two ways Office encrypts a package with a password to open: the
// EncryptionInfo stream and the EncryptedPackage stream (its size as 8 bytes,
// then the ciphertext) of the compound file that holds it.
//
// - Agile: an XML EncryptionInfo (version 4.4). The password, salted and
//   hashed `spinCount` times, unlocks a random key that encrypts the package
//   in AES-CBC segments of 4,096 bytes, each with an IV hashed from the salt
//   and its index; an HMAC of the whole EncryptedPackage stream, stored
//   encrypted, shows that nothing was changed.
// - Standard: a binary EncryptionInfo (version 2.2, 3.2 or 4.2) and a key
//   derived from the password with SHA-1 (50,000 spins) that encrypts the
//   package in AES-ECB. It carries no integrity check.
//
// Hashes, ciphers and the HMAC are nettle's. Nothing here touches a file.

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace scribane::word {

class EncryptionError : public std::runtime_error {
public:
    enum class Kind {
        WrongPassword, // the password does not open the package (also an empty one)
        Damaged,       // the streams are cut, inconsistent or fail the integrity check
        Unsupported,   // a well-formed encryption this reader does not do (certificates, RC4...)
    };
    EncryptionError(Kind kind, const QString& cause);
    Kind kind() const { return FKind; }
    // What is wrong, as the end of a sentence ("" for a wrong password).
    const QString& cause() const { return FCause; }

private:
    Kind FKind;
    QString FCause;
};

enum class CryptoHash { Sha1, Sha256, Sha384, Sha512 };

// How a package is encrypted, without its keys or password: what encrypting
// a new version the same way needs.
struct EncryptionMethod {
    enum class Form { Agile, Standard };
    Form form = Form::Agile;
    // Agile: the package's key and the hash of its IVs and HMAC...
    CryptoHash dataHash = CryptoHash::Sha512;
    int dataKeyBits = 256;
    // ...and the password's key derivation.
    CryptoHash passwordHash = CryptoHash::Sha512;
    int passwordKeyBits = 256;
    quint32 spinCount = 100000;
    // Standard: the EncryptionInfo stream up to its verifier (version, flags
    // and header: algorithm, key size, provider), written again as it was.
    QByteArray standardHeader;
    int standardKeyBits = 128;

    // What a new password gives a package: agile, AES-256, SHA-512 and 100,000 spins.
    static EncryptionMethod agileDefault() { return EncryptionMethod(); }
};

// The most spins a password's key derivation may ask for (as Office allows):
// more is damage, not a reason to hash for hours.
inline constexpr quint32 kMostSpins = 10000000;

// Decrypts the package in `encryptedPackage` with `password`, whose
// encryption `info` describes; `method` (when given) receives how it was
// encrypted. A declared size past `sizeLimit`, or past what the stream holds,
// is damage, refused before anything is allocated for it.
QByteArray decryptPackage(const QByteArray& info, const QByteArray& encryptedPackage, const QString& password,
                          quint64 sizeLimit, EncryptionMethod* method = nullptr);

struct EncryptedStreams {
    QByteArray info;    // EncryptionInfo
    QByteArray package; // EncryptedPackage
};

// Encrypts `package` with `password` by `method`, with a fresh salt and key
// (and, agile, a fresh HMAC key).
EncryptedStreams encryptPackage(const QByteArray& package, const QString& password, const EncryptionMethod& method);

} // namespace scribane::word
