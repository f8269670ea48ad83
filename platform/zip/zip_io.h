#pragma once
// The zip reading that the Word and Excel stand-ins share: an entry read
// whole with its CRC and recorded size checked.

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <functional>

namespace scribane::zip {

// Called with the description of a problem; it must throw.
using ZipFailure = std::function<void(const QString& cause)>;

// A size as people read it: "3 bytes", "12 KB", "1.5 MiB", "1 GiB".
QString sizeText(quint64 bytes);

// libzip's description of one of its error codes.
QString zipErrorText(int code);

// Opens the archive in `fd` for reading, which it then owns (null with
// `code` set, `fd` still the caller's, when it is no readable archive).
// Writers differ in what they put in local headers (Java's zips leave sizes
// to data descriptors): an archive whose local headers disagree with its
// central directory is read by the directory alone, every entry still
// checked against its CRC.
zip_t* openForReading(int fd, int* code);
// The same for an archive held in memory (a decrypted package), which
// `bytes` must hold unchanged while the archive is open.
zip_t* openForReading(const QByteArray& bytes, int* code);
// The same for an archive this program wrote: read by its central
// directory only when its local headers agree with it.
zip_t* openChecked(int fd, int* code);

// Reads the entry `index` whole into `out`, which holds `status.size`
// bytes (the size the directory records, already checked against the
// caller's limits; `status` as zip_stat_index gives it). Deflated and
// stored entries are inflated in one step and their CRC checked; other
// methods go through libzip, which checks it too. An entry that gives more
// or fewer bytes than recorded is damaged. `name` names the entry in the
// descriptions.
void readEntryInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& status, char* out, const QString& name,
                   const ZipFailure& damaged);
// The same into a new byte array.
QByteArray readWholeEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& status, const QString& name,
                          const ZipFailure& damaged);

} // namespace scribane::zip
