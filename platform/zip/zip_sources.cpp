/*
 * Supplies two libzip callback sources. One hands libzip an entry whose bytes are already
 * deflated, together with its uncompressed size and CRC. The other is the writable backing of a
 * new archive on an open file descriptor. FileArchive owns that backing (Target), opens the
 * archive on it with ZIP_TRUNCATE, adds entries through deflatedSource, and closes it in finish().
 * Any failure discards the archive and goes to the ZipFailure handler, which must not return.
 * Target gathers libzip's writes in one buffer tied to a file offset and writes it with pwrite
 * when it reaches 1 MiB, when libzip writes elsewhere or seeks, and on commit.
 */
#include "platform/zip/zip_sources.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>

namespace scribane::zip {

namespace {

// State of one deflated source. It borrows `deflated` without owning it, keeps the read offset
// into the stored bytes, the time reported as mtime and the last error, and is deleted by
// readDeflated on ZIP_SOURCE_FREE.
struct DeflatedReader {
    const Deflated* deflated = nullptr;
    zip_uint64_t position = 0;
    time_t made = 0;
    zip_error_t error;
};

// libzip calls this for every command on a deflated source. It returns a byte count or 0 on
// success, and -1 after setting reader->error.
zip_int64_t readDeflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* reader = static_cast<DeflatedReader*>(state);
    // The stored (compressed) length; READ is bounded by it and STAT reports it as comp_size.
    const auto stored = static_cast<zip_uint64_t>(reader->deflated->data.size());
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Rewinding on OPEN lets libzip open the source again and read from the first byte.
        reader->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Clamps to what is left. With 100 stored bytes, position 90 and length 64, n is 10. Once
        // position reaches 100, n is 0, which libzip reads as end of data.
        const zip_uint64_t n = std::min(length, stored - reader->position);
        std::memcpy(data, reader->deflated->data.constData() + reader->position, static_cast<size_t>(n));
        reader->position += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        // STAT must fill a whole zip_stat_t, so a shorter buffer is rejected with ZIP_ER_INVAL.
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&reader->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* status = static_cast<zip_stat_t*>(data);
        zip_stat_init(status);
        // Declaring the compressed size, the deflate method and the CRC, beside the plain size, is
        // what describes the bytes as an entry already compressed.
        status->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD |
                        ZIP_STAT_MTIME;
        status->size = reader->deflated->size;
        status->comp_size = stored;
        status->comp_method = ZIP_CM_DEFLATE;
        status->crc = reader->deflated->crc;
        status->encryption_method = ZIP_EM_NONE;
        // Every entry from this source carries the time deflatedSource ran.
        status->mtime = reader->made;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&reader->error, data, length);
    // FREE is the last command libzip sends; the reader is gone after it.
    case ZIP_SOURCE_FREE:
        zip_error_fini(&reader->error);
        delete reader;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Only the commands listed, ended by -1, are announced; any other reaches the default
        // branch.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                                              ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&reader->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Writes the whole range at absolute offset `at`, looping over short writes and retrying on EINTR.
// pwrite leaves the descriptor's own offset alone. It returns false with errno from the failed
// call.
bool writeAllAt(int fd, const char* data, size_t size, off_t at)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// 1 << 20 is 1048576 bytes; a buffer at or above this is written out at once.
constexpr qsizetype kWriteBuffer = qsizetype(1) << 20;

} // namespace

// On success the source owns the reader and frees it through ZIP_SOURCE_FREE. When
// zip_source_function fails, no FREE will come, so the reader is freed here.
zip_source_t* deflatedSource(zip_t* archive, const Deflated& deflated)
{
    auto* reader = new DeflatedReader;
    reader->deflated = &deflated;
    reader->made = std::time(nullptr);
    zip_error_init(&reader->error);
    zip_source_t* source = zip_source_function(archive, readDeflated, reader);
    if (!source) {
        zip_error_fini(&reader->error);
        delete reader;
    }
    return source;
}

// Rule: `pending` holds the bytes for the file range [pendingAt, pendingAt + pending.size()) that
// are not yet on disk, and `position` is libzip's write cursor, buffered bytes included.
struct FileArchive::Target {
    int fd = -1;
    zip_uint64_t position = 0; // where libzip writes next
    zip_uint64_t size = 0;     // the file's length as written so far
    QByteArray pending;        // bytes not yet written, from pendingAt
    zip_uint64_t pendingAt = 0;
    zip_error_t error;

    // On failure, records ZIP_ER_WRITE with errno and keeps the bytes in `pending`.
    bool flush()
    {
        if (pending.isEmpty())
            return true;
        if (!writeAllAt(fd, pending.constData(), static_cast<size_t>(pending.size()), static_cast<off_t>(pendingAt))) {
            zip_error_set(&error, ZIP_ER_WRITE, errno);
            return false;
        }
        pending.resize(0); // keeps its capacity for the next bytes
        return true;
    }

    // Appends only when the write continues the buffer. Example: pendingAt 0 with 10 bytes pending
    // and position 10 appends. If libzip has seeked to 4, the 10 bytes are flushed first and a new
    // buffer starts at 4.
    zip_int64_t write(const void* data, zip_uint64_t length)
    {
        if (position != pendingAt + static_cast<zip_uint64_t>(pending.size())) {
            if (!flush())
                return -1;
            pendingAt = position;
        }
        pending.append(static_cast<const char*>(data), static_cast<qsizetype>(length));
        position += length;
        // Rewriting an earlier range never shrinks the length.
        size = std::max(size, position);
        if (pending.size() >= kWriteBuffer && !flush())
            return -1;
        // After a flush the buffer is empty and this gives `position`; otherwise the value is
        // unchanged. Example: 100 + 50 pending, a 20-byte write gives position 170 and 170 - 70 =
        // 100.
        pendingAt = position - static_cast<zip_uint64_t>(pending.size());
        return static_cast<zip_int64_t>(length);
    }
};

namespace {

// libzip calls this for every command on the archive's backing file. Results and errors follow the
// same convention as readDeflated.
zip_int64_t writeToFile(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* target = static_cast<FileArchive::Target*>(state);
    switch (command) {
    // The descriptor belongs to the caller and is never closed here.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_REMOVE:
        return 0;
    // Drops only what is still buffered; bytes already written remain in the file.
    case ZIP_SOURCE_ROLLBACK_WRITE:
        target->pending.clear();
        return 0;
    case ZIP_SOURCE_READ:
        return 0; // a new archive: nothing to read
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
        return 0;
    // Reports an empty file, so libzip starts a new archive with no entries to read.
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&target->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* status = static_cast<zip_stat_t*>(data);
        zip_stat_init(status);
        status->valid = ZIP_STAT_SIZE;
        status->size = 0;
        return sizeof(zip_stat_t);
    }
    // Truncates the file to zero length and resets every offset, so a new write always starts from
    // an empty file.
    case ZIP_SOURCE_BEGIN_WRITE:
        if (::ftruncate(target->fd, 0) != 0) {
            zip_error_set(&target->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        target->position = target->size = target->pendingAt = 0;
        target->pending.clear();
        return 0;
    case ZIP_SOURCE_WRITE:
        return target->write(data, length);
    // Flushing first keeps the buffer tied to its own offset. zip_source_seek_compute_offset reads
    // the seek arguments in `data`, resolves them against position and size, and sets the error
    // for an out-of-range result.
    case ZIP_SOURCE_SEEK_WRITE: {
        if (!target->flush())
            return -1;
        const zip_int64_t offset = zip_source_seek_compute_offset(target->position, target->size, data, length, &target->error);
        if (offset < 0)
            return -1;
        target->position = target->pendingAt = static_cast<zip_uint64_t>(offset);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(target->position);
    // Commit only writes what is still buffered.
    case ZIP_SOURCE_COMMIT_WRITE:
        return target->flush() ? 0 : -1;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&target->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        zip_error_set(&target->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

// The Target's error is initialised before the source can use it. FTarget.get() stays valid as
// long as this object lives, so the callbacks always find it.
FileArchive::FileArchive(int fd, ZipFailure failed) : FFailed(std::move(failed)), FTarget(std::make_unique<Target>())
{
    FTarget->fd = fd;
    zip_error_init(&FTarget->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(writeToFile, FTarget.get(), &error);
    FOut = source ? zip_open_from_source(source, ZIP_TRUNCATE, &error) : nullptr;
    if (!FOut) {
        if (source)
            zip_source_free(source);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        report(text);
    }
    zip_error_fini(&error);
}

// An archive not finished is discarded, so nothing more is written; the Target's error is
// finalised last, after libzip has stopped calling back.
FileArchive::~FileArchive()
{
    if (FOut)
        zip_discard(FOut);
    zip_error_fini(&FTarget->error);
}

// Discards first and nulls FOut, so the destructor does not discard a second time.
void FileArchive::fail(const QString& cause)
{
    if (FOut)
        zip_discard(FOut);
    FOut = nullptr;
    report(cause);
}

void FileArchive::failWithZipError()
{
    // The message is read while FOut is still open; fail discards it only after this argument has
    // been evaluated.
    fail(QString::fromUtf8(zip_strerror(FOut)));
}

// The handler must leave by throwing or ending the program; if it returns, a logic_error is
// raised.
void FileArchive::report(const QString& cause)
{
    FFailed(cause);
    throw std::logic_error("a zip failure handler returned");
}

// On success the archive owns the source. If zip_file_add fails, the source is still the caller's
// and is freed before failing.
zip_uint64_t FileArchive::addDeflated(const QString& name, const Deflated& deflated, zip_flags_t nameEncoding)
{
    zip_source_t* source = deflatedSource(FOut, deflated);
    if (!source)
        failWithZipError();
    const QByteArray rawName = name.toUtf8();
    const zip_int64_t index = zip_file_add(FOut, rawName.constData(), source, nameEncoding);
    if (index < 0) {
        zip_source_free(source);
        failWithZipError();
    }
    return static_cast<zip_uint64_t>(index);
}

// zip_close drives the writes through writeToFile: BEGIN_WRITE, the writes and seeks, then
// COMMIT_WRITE. On failure the archive is discarded by fail(). FOut is nulled only after success,
// so the destructor skips it.
void FileArchive::finish()
{
    if (zip_close(FOut) != 0)
        failWithZipError();
    FOut = nullptr;
}

} // namespace scribane::zip
