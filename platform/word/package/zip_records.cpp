/*
 * Reads the end record and central directory of a non-Zip64 ZIP archive, from an open file or from
 * an archive held in memory, using little-endian read and write helpers.
 * encryptedEntriesWithDescriptor reads the tail and the central directory of a file and collects
 * the names of encrypted entries that have flag bit 3 set. restoreDataDescriptors then rebuilds an
 * in-memory archive. It sets that bit again on the named entries, inserts a 16-byte descriptor
 * after each one's data, and rewrites every local-header offset and the central directory offset
 * that the insertions shift. encryptedEntrySource separately copies an entry's raw,
 * still-encrypted bytes into a libzip function source, and serveStoredData serves that copy until
 * libzip frees it.
 */
#include "platform/word/package/zip_records.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace scribane::word {

namespace {

// Signatures of the ZIP record types, compared as little-endian 32-bit values; kEndSize is the
// fixed length of an end record without its trailing comment.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndRecord = 0x06054b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr quint32 kDescriptor = 0x08074b50;
constexpr qsizetype kEndSize = 22;
// Bits of the general-purpose flag word, tested on central headers and set on local and central
// headers.
constexpr quint16 kEncrypted = 0x0001;
constexpr quint16 kHasDescriptor = 0x0008;

// Does no bounds check, so the caller must keep at + 2 within b. For example, the bytes 0x34 0x12
// read as 0x1234.
quint16 u16(const QByteArray& b, qsizetype at)
{
    const auto p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return static_cast<quint16>(p[0] | p[1] << 8);
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    const auto p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    // Each byte is widened to quint32 before shifting, so the top byte shifted by 24 cannot
    // overflow a signed int.
    return static_cast<quint32>(p[0]) | static_cast<quint32>(p[1]) << 8 | static_cast<quint32>(p[2]) << 16 |
           static_cast<quint32>(p[3]) << 24;
}

// Writes in place, so b must already hold the bytes at and at + 1.
void put16(QByteArray& b, qsizetype at, quint16 value)
{
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>(value >> 8);
}

void put32(QByteArray& b, qsizetype at, quint32 value)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// Grows b by four bytes, low byte first; used to build the data descriptor.
void append32(QByteArray& b, quint32 value)
{
    for (int k = 0; k < 4; ++k)
        b.append(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// The end-of-central-directory record of `tail` (the last bytes of an
// archive), or -1. Archives with Zip64 records give -1.
qsizetype endRecord(const QByteArray& tail)
{
    // Scans backwards from the last position where a 22-byte record fits, so the signature nearest
    // the end wins; a comment of up to 0xFFFF bytes may follow the record.
    for (qsizetype at = tail.size() - kEndSize; at >= 0; --at) {
        if (u32(tail, at) != kEndRecord)
            continue;
        // A Zip64 end locator is 20 bytes long and sits just before the end record, so finding its
        // signature 20 bytes earlier means the archive is Zip64.
        if (at >= 20 && u32(tail, at - 20) == kZip64Locator)
            return -1;
        // An entry count of 0xFFFF, or a central directory size (offset 12) or offset (offset 16)
        // of 0xFFFFFFFF, means the real value lives in Zip64 records, which this code does not
        // read.
        if (u16(tail, at + 10) == 0xFFFF || u32(tail, at + 12) == 0xFFFFFFFF || u32(tail, at + 16) == 0xFFFFFFFF)
            return -1;
        return at;
    }
    return -1;
}

// Fills all of into from offset; pread leaves the descriptor's file position unchanged.
bool readAll(int fd, QByteArray& into, off_t offset)
{
    qsizetype done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(fd, into.data() + done, static_cast<size_t>(into.size() - done), offset + done);
        // An interrupted read is retried; zero bytes read (end of file before the buffer is full)
        // or an error makes the whole read fail.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

struct CentralEntry {
    // at indexes the buffer the entry was parsed from; offset, flags, crc and sizes are the 32-bit
    // values the central header records.
    qsizetype at;     // of its central header
    quint32 offset;   // of its local header
    QByteArray name;
    quint16 flags;
    quint32 crc, compressedSize, size;
};

// The central directory entries of `cd`, or false when it does not read as one.
bool centralEntries(const QByteArray& cd, qsizetype begin, qsizetype end, std::vector<CentralEntry>& out)
{
    qsizetype at = begin;
    // A central header is 46 fixed bytes; the walk stops at the first position that has no central
    // signature.
    while (at + 46 <= end && u32(cd, at) == kCentralHeader) {
        const qsizetype nameLength = u16(cd, at + 28);
        // The record length adds the name, extra and comment lengths stored at offsets 28, 30 and
        // 32. For example, a name of 11 bytes with no extra field or comment gives 57.
        const qsizetype length = 46 + nameLength + u16(cd, at + 30) + u16(cd, at + 32);
        if (at + length > end)
            return false;
        // Offset 42 holds the local header offset, 8 the flags, 16 the CRC, 20 the compressed size
        // and 24 the uncompressed size.
        out.push_back({at, u32(cd, at + 42), cd.mid(at + 46, nameLength), u16(cd, at + 8), u32(cd, at + 16),
                       u32(cd, at + 20), u32(cd, at + 24)});
        at += length;
    }
    // Succeeds only when the headers fill the range exactly, so trailing bytes fail; an empty
    // range succeeds with no entries.
    return at == end;
}

// Owned by the function source once it is created and deleted on ZIP_SOURCE_FREE; position is the
// read cursor, which each open resets.
struct StoredData {
    QByteArray data;
    zip_stat_t status;
    qsizetype position = 0;
    zip_error_t error;
};

zip_int64_t serveStoredData(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* stored = static_cast<StoredData*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        stored->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Copies at most length bytes from the cursor; once the data is used up it returns 0,
        // which ends the read.
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(length), stored->data.size() - stored->position);
        std::copy_n(stored->data.constData() + stored->position, n, static_cast<char*>(data));
        stored->position += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
        // A buffer smaller than zip_stat_t is refused; otherwise the prepared status is served as
        // it stands.
        if (length < sizeof(zip_stat_t))
            return -1;
        *static_cast<zip_stat_t*>(data) = stored->status;
        return sizeof(zip_stat_t);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&stored->error, data, length);
    // FREE is the last command libzip sends, so the source deletes its own StoredData here.
    case ZIP_SOURCE_FREE:
        zip_error_fini(&stored->error);
        delete stored;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1; any command not listed reaches the default case and reports
        // ZIP_ER_OPNOTSUPP.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&stored->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

zip_source_t* encryptedEntrySource(zip_t* archive, zip_t* from, zip_uint64_t index)
{
    zip_stat_t status;
    zip_stat_init(&status);
    // The error from is copied onto archive, where the caller looks for it.
    if (zip_stat_index(from, index, 0, &status) != 0) {
        zip_error_set(zip_get_error(archive), zip_error_code_zip(zip_get_error(from)), 0);
        return nullptr;
    }
    auto stored = std::make_unique<StoredData>();
    // The buffer is sized by the compressed size because the stored bytes are read without
    // decompressing or decrypting them.
    stored->data.resize(static_cast<qsizetype>(status.comp_size));
    zip_file_t* file = zip_fopen_index(from, index, ZIP_FL_ENCRYPTED);
    zip_int64_t n = file ? zip_fread(file, stored->data.data(), status.comp_size) : -1;
    if (file)
        zip_fclose(file);
    // Failing to open the entry and a short read both report ZIP_ER_READ.
    if (n != static_cast<zip_int64_t>(status.comp_size)) {
        zip_error_set(zip_get_error(archive), ZIP_ER_READ, 0);
        return nullptr;
    }
    stored->status = status;
    // Sizes, methods and CRC are always marked valid; the modification time is marked valid only
    // if from reported one.
    stored->status.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD |
                           ZIP_STAT_CRC | (status.valid & ZIP_STAT_MTIME);
    // An entry that records no CRC is served with a CRC of 0 rather than an unmarked one.
    if (!(status.valid & ZIP_STAT_CRC))
        stored->status.crc = 0;
    // The name is cleared, so the served status carries no name pointer from from.
    stored->status.name = nullptr;
    zip_error_init(&stored->error);
    // On success the source owns stored and the unique_ptr lets go of it; on failure the error is
    // finalised and the unique_ptr deletes the object.
    zip_source_t* source = zip_source_function(archive, serveStoredData, stored.get());
    if (source)
        stored.release();
    else
        zip_error_fini(&stored->error);
    return source;
}

std::optional<QSet<QByteArray>> encryptedEntriesWithDescriptor(int fd)
{
    struct stat status {};
    // A file shorter than an end record cannot hold one.
    if (::fstat(fd, &status) != 0 || status.st_size < kEndSize)
        return std::nullopt;
    // The tail covers an end record plus the longest possible comment, capped at the file size.
    // For example, a 100000-byte file reads its last 65557 bytes.
    const qsizetype tailSize = static_cast<qsizetype>(std::min<off_t>(status.st_size, kEndSize + 0xFFFF));
    QByteArray tail(tailSize, Qt::Uninitialized);
    if (!readAll(fd, tail, status.st_size - tailSize))
        return std::nullopt;
    const qsizetype end = endRecord(tail);
    if (end < 0)
        return std::nullopt;
    const quint32 size = u32(tail, end + 12);
    const quint32 offset = u32(tail, end + 16);
    // The sum is taken in off_t, so a central directory that runs past the end of the file is
    // caught instead of wrapping in 32 bits.
    if (static_cast<off_t>(offset) + size > status.st_size)
        return std::nullopt;
    QByteArray cd(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::vector<CentralEntry> entries;
    if (!readAll(fd, cd, offset) || !centralEntries(cd, 0, cd.size(), entries))
        return std::nullopt;
    QSet<QByteArray> names;
    for (const CentralEntry& entry : entries)
        if ((entry.flags & kEncrypted) && (entry.flags & kHasDescriptor))
            names.insert(entry.name);
    return names;
}

// Every early false return happens before archive is assigned, so it stays unchanged.
bool restoreDataDescriptors(QByteArray& archive, const QSet<QByteArray>& names)
{
    // With no names there is nothing to restore, and archive is left untouched.
    if (names.isEmpty())
        return true;
    const qsizetype end = endRecord(archive);
    if (end < 0)
        return false;
    const qsizetype cdSize = u32(archive, end + 12);
    const qsizetype cdStart = u32(archive, end + 16);
    // The central directory must end before the end record does.
    if (cdStart + cdSize > end)
        return false;
    std::vector<CentralEntry> entries;
    if (!centralEntries(archive, cdStart, cdStart + cdSize, entries))
        return false;
    std::vector<const CentralEntry*> byOffset;
    for (const CentralEntry& entry : entries) {
        // Zip64 sentinels, or a local header at or after the central directory, abandon the
        // rebuild.
        if (entry.offset == 0xFFFFFFFF || entry.compressedSize == 0xFFFFFFFF || entry.offset >= cdStart)
            return false;
        byOffset.push_back(&entry);
    }
    // Sorted by local offset, each entry's span runs to the next local header, or to cdStart for
    // the last one, so gaps between entries are carried along.
    std::sort(byOffset.begin(), byOffset.end(), [](auto a, auto b) { return a->offset < b->offset; });

    QByteArray out;
    out.reserve(archive.size() + 16 * names.size());
    // Bytes before the first local header are copied unchanged; with no entries, everything up to
    // cdStart is copied.
    out.append(archive.constData(), byOffset.empty() ? cdStart : byOffset.front()->offset);
    QHash<const CentralEntry*, quint32> moved;
    qsizetype found = 0;
    for (size_t i = 0; i < byOffset.size(); ++i) {
        const CentralEntry& entry = *byOffset[i];
        const qsizetype local = entry.offset;
        const qsizetype next = i + 1 < byOffset.size() ? qsizetype(byOffset[i + 1]->offset) : cdStart;
        // A local header is 30 fixed bytes and must fit before the next entry.
        if (local + 30 > next || u32(archive, local) != kLocalHeader)
            return false;
        // Adds the local name and extra lengths (offsets 26 and 28) to the compressed size from
        // the central header. For example, a header at 0 with an 11-byte name, no extra field and
        // 500 compressed bytes gives dataEnd 541.
        const qsizetype dataEnd = local + 30 + u16(archive, local + 26) + u16(archive, local + 28) + entry.compressedSize;
        if (dataEnd > next)
            return false;
        // Records the entry's new local offset before copying, for patching offset 42 of its
        // central header later.
        moved.insert(&entry, static_cast<quint32>(out.size()));
        const bool restore = names.contains(entry.name) && (entry.flags & kEncrypted);
        const qsizetype start = out.size();
        out.append(archive.constData() + local, dataEnd - local);
        if (restore) {
            ++found;
            // Sets bit 3 in the copied local header, whose flags are at offset 6.
            put16(out, start + 6, u16(out, start + 6) | kHasDescriptor);
            // Writes the signature, CRC, compressed size and uncompressed size, 16 bytes in all,
            // right after the data, so every later entry moves 16 bytes further on.
            append32(out, kDescriptor);
            append32(out, entry.crc);
            append32(out, entry.compressedSize);
            append32(out, entry.size);
        }
        // Keeps whatever lay between this entry's data and the next header.
        out.append(archive.constData() + dataEnd, next - dataEnd);
    }
    // Each name must be found on an encrypted entry, or nothing is changed.
    if (found != names.size())
        return false;
    const qsizetype newCdStart = out.size();
    // Copies the central headers in their original order at their original lengths, so the central
    // directory size in the end record stays correct.
    for (const CentralEntry& entry : entries) {
        const qsizetype at = out.size();
        const qsizetype length = 46 + u16(archive, entry.at + 28) + u16(archive, entry.at + 30) + u16(archive, entry.at + 32);
        out.append(archive.constData() + entry.at, length);
        // Offset 42 gets the entry's new local position; the flags at offset 8 get bit 3 for the
        // restored entries.
        put32(out, at + 42, moved.value(&entry));
        if (names.contains(entry.name) && (entry.flags & kEncrypted))
            put16(out, at + 8, entry.flags | kHasDescriptor);
    }
    const qsizetype newEnd = out.size();
    // Copies the end record and anything that followed the central directory.
    out.append(archive.constData() + cdStart + cdSize, archive.size() - (cdStart + cdSize));
    // Finds the end record at the same distance after the new central directory as before and
    // writes the new directory start into its offset field (+16).
    put32(out, newEnd + (end - (cdStart + cdSize)) + 16, static_cast<quint32>(newCdStart));
    // Offsets above 32 bits cannot be written without Zip64, so the rebuild fails.
    if (out.size() > 0xFFFFFFFFLL)
        return false;
    archive = out;
    return true;
}

} // namespace scribane::word
