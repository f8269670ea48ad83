#pragma once
// The cipher of the two document passwords in settings files: Blowfish keyed
// with the SHA-1 digest of the settings-file key, 8-bit cipher feedback from
// the IV that is the encryption of eight zero bytes, fresh for every text.
// Key and text are taken as UTF-16LE bytes; the enciphered bytes are written
// in standard Base64. Older files may hold texts enciphered as 8-bit
// Windows-1252 bytes: a deciphered value of odd length is read as those.
//
// The key is a process-wide setting whose default is the built-in key, so
// files written by earlier versions still open. It is a secret: never log it.

#include <QString>

namespace scribane {

QString DefaultSettingsFileKey();
QString SettingsFileKey();
// An empty value restores the built-in key.
void SetSettingsFileKey(const QString& AKey);

// Base64 of the enciphered UTF-16LE bytes; "" for "".
QString EncipherSettingsPassword(const QString& APlain);
// The reverse; text that is not Base64 deciphers to something, never raises.
QString DecipherSettingsPassword(const QString& AEnciphered);

} // namespace scribane
