#pragma once
// The zip reading and writing that the Word and Excel stand-ins share: an
// entry read whole with its CRC and recorded size checked, and an archive
// built in memory.

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <functional>

namespace scribane::zip {

// Called with the description of a problem; it must throw.
using ZipFailure = std::function<void(const QString& cause)>;

// A size as people read it: "3 bytes", "12 KB", "1.5 MiB", "1 GiB".
QString sizeText(quint64 bytes);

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

// A new archive written into memory: add entries through zip(), then
// finish() closes it and gives its bytes. Problems go to `failed` (after
// the archive was discarded); an archive never finished is discarded.
class MemoryArchive {
public:
    explicit MemoryArchive(ZipFailure failed);
    ~MemoryArchive();
    MemoryArchive(const MemoryArchive&) = delete;
    MemoryArchive& operator=(const MemoryArchive&) = delete;

    zip_t* zip() const { return FOut; }
    // Discards the archive and reports `cause`.
    [[noreturn]] void fail(const QString& cause);
    // libzip's last error on the archive, reported through fail().
    [[noreturn]] void failWithZipError();
    // Adds `bytes` (which must live until finish()) under `name`, deflated
    // at level 6; gives the new entry's index.
    zip_uint64_t addDeflated(const QString& name, const QByteArray& bytes, zip_flags_t nameEncoding);
    QByteArray finish();

private:
    [[noreturn]] void report(const QString& cause);
    ZipFailure FFailed;
    zip_source_t* FBuffer = nullptr;
    zip_t* FOut = nullptr;
};

} // namespace scribane::zip
