#pragma once
// What libzip does not let a copy keep: the data descriptor of an entry
// encrypted with traditional PKWARE encryption. Such an entry's password
// check byte is taken from its modification time when the entry has a data
// descriptor (general-purpose flag bit 3), and from its CRC otherwise, so an
// encrypted entry copied as it is stored must keep the flag, or its password
// no longer opens it. libzip writes copies without the flag; these functions
// find the entries that had it and give it back to them in a new archive.

#include <QByteArray>
#include <QSet>

#include <zip.h>

#include <optional>

namespace scribane::word {

// A source for `archive` that gives entry `index` of `from` exactly as it is
// stored, still encrypted, with its sizes, method, encryption and CRC. (A
// zip_source_zip of an encrypted entry fails in libzip 1.7 when the entry
// records no CRC, as AES entries of AE-2 form do.) Null, with the error set
// on `archive`, when the entry cannot be read.
zip_source_t* encryptedEntrySource(zip_t* archive, zip_t* from, zip_uint64_t index);

// The names (as stored) of the encrypted entries of the archive in `fd`
// that have a data descriptor; nullopt for archives this reader does not
// follow (Zip64 end records, a central directory it cannot read).
std::optional<QSet<QByteArray>> encryptedEntriesWithDescriptor(int fd);

// Sets flag bit 3 on the named entries of `archive` (local and central
// headers) and writes a data descriptor after each one's data, moving what
// follows. Returns false, leaving `archive` as it was, when it cannot (an
// entry not found, Zip64 records).
bool restoreDataDescriptors(QByteArray& archive, const QSet<QByteArray>& names);

} // namespace scribane::word
