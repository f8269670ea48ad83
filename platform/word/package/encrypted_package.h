#pragma once
// A package with a password to open, as Office stores it: a compound file
// (read and written with libgsf) whose EncryptionInfo and EncryptedPackage
// streams hold the encrypted package, beside the data-space streams that
// name the transform. Decrypted bytes live only in memory.

#include "platform/word/package/package_crypto.h"
#include "platform/word/vba/compound_storage.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace scribane::word {

// What writing an encrypted package again needs: how it was encrypted, the
// password, and the compound file's other streams (kept as they were).
struct PackageSealing {
    EncryptionMethod method;
    QString password;
    CompoundEntry others; // the root storage without the two encryption streams
};

// Decrypts the package the compound file open as `file` holds (the file is
// read as needed and closed; its streams may hold `budget` bytes in all),
// with `password`; `sealing` receives what writing it again needs. Raises
// EncryptionError (Damaged also when the compound file cannot be read).
QByteArray openEncryptedPackage(FILE* file, qint64 budget, const QString& password, quint64 sizeLimit, PackageSealing* sealing);

// The compound file that holds `package` encrypted as `sealing` says, with a
// fresh salt and key. Streams of the data spaces are added when missing.
QByteArray sealPackage(const QByteArray& package, const PackageSealing& sealing);

} // namespace scribane::word
