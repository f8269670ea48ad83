#pragma once
// The obscured values of a VBA project's PROJECT stream (`CMG`, `DPB`, `GC`:
// hex text of bytes scrambled with a seed and the project's key) and the
// project password check against the `DPB` hash (SHA-1 of the password in
// the project's code page followed by a 4-byte salt).

#include <QByteArray>
#include <QString>

namespace scribane::word {

// The data behind an obscured hex value. Raises VbaError when it is not one.
QByteArray unscrambleVbaValue(const QByteArray& hex);
// `data` obscured with `seed` and the project key `projectKey` (the sum of
// the bytes of the project's id text), as hex text.
QByteArray scrambleVbaValue(const QByteArray& data, quint8 seed, quint8 projectKey);

// Whether `password` (in the code page's bytes) opens a project whose `DPB`
// data is `passwordData`: the hash structure (29 bytes), a plain-text
// password, or a single 0 byte for a project without a password.
bool vbaPasswordMatches(const QByteArray& passwordData, const QByteArray& password);
// The 29-byte hash structure of `password` with `salt` (4 bytes).
QByteArray vbaPasswordHashData(const QByteArray& password, const QByteArray& salt);

} // namespace scribane::word
