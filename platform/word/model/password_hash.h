#pragma once
// The password hashes Word keeps in w:documentProtection and
// w:writeProtection: the legacy form, which hashes Word's 16-bit legacy key,
// and the ISO form, which hashes the UTF-16LE password. Both take the binary
// salt first and then spin with a 4-byte little-endian counter appended.

#include <QByteArray>
#include <QString>

namespace scribane::word {

enum class HashAlgorithm { None, Md2, Md4, Md5, Sha1, Sha256, Sha384, Sha512 };

// From w:cryptAlgorithmSid (4 SHA-1, 12 SHA-256, 13 SHA-384, 14 SHA-512...).
HashAlgorithm hashAlgorithmFromSid(int sid);
// From w:algorithmName ("SHA-512", ...).
HashAlgorithm hashAlgorithmFromName(const QString& name);
QString hashAlgorithmName(HashAlgorithm algorithm);

// Word's legacy key of a password as the hexadecimal text that is hashed:
// the 32-bit key's bytes in reverse order ("Example" gives "7EEDCE64").
QString legacyPasswordKey(const QString& password);

// H(salt + UTF-16LE(text)), then `spinCount` times H(hash + counter).
QByteArray spinHash(HashAlgorithm algorithm, const QString& text, const QByteArray& salt, quint32 spinCount);

} // namespace scribane::word
