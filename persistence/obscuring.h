#pragma once
// Obscuring of values in the serializer's files: Blowfish in 8-bit cipher
// feedback mode, keyed with the SHA-1 digest of a passphrase taken as UTF-16LE,
// from the IV that is the encryption of eight zero bytes, fresh for every
// text, over the UTF-8 bytes, in standard Base64 with "=" padding.
//
// The passphrase is a process-wide setting whose default is the built-in one,
// so files written by earlier builds still read. It is a secret: never log it.

#include "persistence/serialization_types.h"

#include <QString>

namespace scribane {

class TSerializableObjectProperty;
class TSerializationInfo;

// The built-in passphrase (68 printable ASCII characters).
QString DefaultObscuringPassphrase();
// The passphrase in use; an empty value restores the built-in one.
QString ObscuringPassphrase();
void SetObscuringPassphrase(const QString& APassphrase);

// Blowfish in 8-bit cipher feedback mode keyed with the SHA-1 digest of
// `passphrase` as UTF-16LE, from the encrypted zero IV: the cipher under the
// obscured values and the settings file's passwords.
QByteArray BlowfishCfb8(const QString& passphrase, const QByteArray& input, bool encrypt);

// Base64 of the encrypted UTF-8 bytes; "" for "".
QString ObscureString(const QString& AText);
// The reverse. Base64 is read in groups of four characters (a trailing
// incomplete group ignored, characters outside the alphabet read as 0); any
// input decrypts to something.
QString UnobscureString(const QString& AEncoded);
// AValue in the suffixed form (ends with "_O" and decodes to a text that ends
// with "_O"): true with that text without its suffix. Otherwise false and "".
bool TryUnobscureString(const QString& AValue, QString& AResult);
// True when the text holds a character outside 0-9, A-Z, a-z and "_".
bool HasNonIdentifierChar(const QString& AText);

// The stored forms of a text.
QString ObscuredWholeForm(const QString& AText);
// ObscureString(text + "_O") + "_O".
QString ObscuredSuffixedForm(const QString& AText);
// A stored form as an element name: its UTF-16LE bytes in Base64, "=" as "_".
QString ObscuredElementName(const QString& AStoredForm);
// The stored form an element name carries (the reverse of ObscuredElementName).
QString StoredFormOfElementName(const QString& AElementName);
// A text in Base64 once more, as ASCII bytes (the version 1 name form).
QString Base64OfText(const QString& AText);
// The ASCII text of Base64 (lenient, as UnobscureString reads it).
QString TextOfBase64(const QString& ABase64);

// The property name as a version 1 XML file stores it.
QString EncodePropertyName(const TSerializableObjectProperty* AProperty, const TSerializationInfo& AInfo);
// A stored property name back to the declared name (version 1 readers).
QString DecodePropertyName(const QString& AStored, const TSerializationInfo& AInfo);

} // namespace scribane
