// Shared zip reading.
#include "platform/zip/zip_io.h"

#include "platform/zip/deflate.h"

#include <algorithm>
#include <memory>
#include <new>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::zip {

// Exact multiples of a GiB are shown whole; from 1 MiB one decimal appears only with a remainder
// (1572864 gives "1.5 MiB", 2097152 gives "2 MiB", 1.5 GiB gives "1536 MiB"); KB are rounded to
// the nearest (1536 gives "2 KB").
QString sizeText(quint64 bytes)
{
    if (bytes >= (quint64(1) << 30) && bytes % (quint64(1) << 30) == 0)
        return QStringLiteral("%1 GiB").arg(bytes >> 30);
    if (bytes >= (quint64(1) << 20))
        return QStringLiteral("%1 MiB").arg(
            QString::number(static_cast<double>(bytes) / (1 << 20), 'f', bytes % (1 << 20) ? 1 : 0));
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg((bytes + 512) / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text is copied before zip_error_fini, which releases what zip_error_strerror returned.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

namespace {

// The file an archive is read from, read with pread: a read at any place is
// one system call, with no seek before it and no buffer of the C library's
// refilled after each seek, as libzip's own file source does.
struct DescriptorSource {
    int fd = -1;
    bool owned = false; // closed with the source (once the archive is open)
    zip_uint64_t position = 0;
    // Taken from fstat when the source is made; reads never go past it.
    zip_uint64_t size = 0;
    time_t modified = 0;
    // Where the callback records a failure, for ZIP_SOURCE_ERROR to hand back to libzip.
    zip_error_t error;
};

// libzip's callback for the source: it turns each command into work on the descriptor and the
// tracked position, and returns -1 with `error` set on failure.
zip_int64_t readDescriptor(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<DescriptorSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Clamped to what lies between the position and the recorded size; the inner min keeps a
        // position past the end from wrapping the subtraction.
        const zip_uint64_t wanted = std::min(length, source->size - std::min(source->position, source->size));
        zip_uint64_t done = 0;
        // pread may return fewer bytes than asked, so it is repeated; an interruption is retried,
        // and end of file (a file shorter than fstat said) stops with what was read.
        while (done < wanted) {
            const ssize_t n = ::pread(source->fd, static_cast<char*>(data) + done, static_cast<size_t>(wanted - done),
                                      static_cast<off_t>(source->position + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                zip_error_set(&source->error, ZIP_ER_READ, errno);
                return -1;
            }
            if (n == 0)
                break;
            done += static_cast<zip_uint64_t>(n);
        }
        source->position += done;
        return static_cast<zip_int64_t>(done);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_SEEK: {
        // libzip's helper applies the whence and offset held in `data` and fails for an invalid
        // target.
        const zip_int64_t to = zip_source_seek_compute_offset(source->position, source->size, data, length, &source->error);
        if (to < 0)
            return -1;
        source->position = static_cast<zip_uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(source->position);
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&source->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* status = static_cast<zip_stat_t*>(data);
        zip_stat_init(status);
        // Only size and modification time are marked valid.
        status->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        status->size = source->size;
        status->mtime = source->modified;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    // The state is deleted here, so nothing may touch it after zip_source_free; the descriptor is
    // closed only once an archive took it over.
    case ZIP_SOURCE_FREE:
        if (source->owned)
            ::close(source->fd);
        zip_error_fini(&source->error);
        delete source;
        return 0;
    // Listing seek and tell makes the source seekable, which libzip needs to read an archive in
    // place.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The archive in `fd`, opened with `flags`; it owns `fd` once open.
zip_t* openDescriptor(int fd, int flags, int* code)
{
    struct stat status {};
    // When fstat fails nothing has been made yet and `fd` is left untouched.
    if (::fstat(fd, &status) != 0) {
        *code = ZIP_ER_READ;
        return nullptr;
    }
    auto* state = new DescriptorSource;
    state->fd = fd;
    state->size = static_cast<zip_uint64_t>(status.st_size);
    state->modified = status.st_mtime;
    zip_error_init(&state->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(readDescriptor, state, &error);
    // The callback never ran, so the state is released here instead of by ZIP_SOURCE_FREE.
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        *code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, flags, &error);
    // Ownership passes only on success: freeing the source after a failed open runs
    // ZIP_SOURCE_FREE with `owned` false, which deletes the state but keeps `fd` for a retry.
    if (archive)
        state->owned = true;
    else
        zip_source_free(source); // leaves `fd` open
    *code = archive ? ZIP_ER_OK : zip_error_code_zip(&error);
    zip_error_fini(&error);
    return archive;
}

// The archive held in `bytes`, opened with `flags`.
zip_t* openBuffer(const QByteArray& bytes, int flags, int* code)
{
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 libzip does not free the bytes, so `bytes` must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, flags, &error) : nullptr;
    if (!archive && source)
        zip_source_free(source);
    *code = archive ? ZIP_ER_OK : zip_error_code_zip(&error);
    zip_error_fini(&error);
    return archive;
}

// Opens with libzip's consistency checks and, when the local headers
// disagree with the central directory, again by the directory alone.
template <typename Open>
zip_t* openByDirectoryWhenInconsistent(Open open, int* code)
{
    // The second open can reuse the descriptor because a failed open leaves it with the caller;
    // any error other than an inconsistency is returned from the first attempt.
    zip_t* archive = open(ZIP_CHECKCONS | ZIP_RDONLY, code);
    if (!archive && *code == ZIP_ER_INCONS)
        archive = open(ZIP_RDONLY, code);
    return archive;
}

} // namespace

zip_t* openForReading(int fd, int* code)
{
    return openByDirectoryWhenInconsistent([fd](int flags, int* result) { return openDescriptor(fd, flags, result); }, code);
}

zip_t* openForReading(const QByteArray& bytes, int* code)
{
    return openByDirectoryWhenInconsistent([&bytes](int flags, int* result) { return openBuffer(bytes, flags, result); }, code);
}

zip_t* openChecked(int fd, int* code)
{
    // No fallback: an inconsistent archive fails here with ZIP_ER_INCONS.
    return openDescriptor(fd, ZIP_CHECKCONS | ZIP_RDONLY, code);
}

namespace {

// The entry inflated by libzip, which checks the CRC when read on to the end.
void readThroughLibzip(zip_t* archive, zip_uint64_t index, zip_uint64_t size, char* out, const QString& name,
                       const ZipFailure& damaged)
{
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) {
        damaged(QStringLiteral("the zip entry \"%1\" cannot be read (%2)").arg(name, QString::fromUtf8(zip_strerror(archive))));
        return;
    }
    zip_uint64_t done = 0;
    QString failure;
    bool longer = false;
    // Stops early when libzip returns nothing more, so a short entry is caught below by comparing
    // `done`.
    while (done < size) {
        const zip_int64_t n = zip_fread(file, out + done, size - done);
        if (n < 0) {
            failure = QString::fromUtf8(zip_file_strerror(file));
            break;
        }
        if (n == 0)
            break;
        done += static_cast<zip_uint64_t>(n);
    }
    if (failure.isEmpty() && done == size) {
        // Reading on to the end lets libzip check the CRC; an entry that
        // gives more than its recorded size is read no further.
        char probe;
        // One extra byte: a positive count means the entry is longer than recorded, and a negative
        // one carries libzip's error, a CRC mismatch included.
        const zip_int64_t n = zip_fread(file, &probe, 1);
        if (n < 0)
            failure = QString::fromUtf8(zip_file_strerror(file));
        longer = n > 0;
    }
    // The file is closed before `damaged` is called, since that call throws.
    zip_fclose(file);
    if (!failure.isEmpty())
        damaged(QStringLiteral("the zip entry \"%1\" is damaged (%2)").arg(name, failure));
    else if (longer)
        damaged(QStringLiteral("the zip entry \"%1\" is damaged: it inflates to more than its recorded size").arg(name));
    else if (done != size)
        damaged(QStringLiteral("the zip entry \"%1\" is damaged: it inflates to less than its recorded size").arg(name));
}

// The entry's bytes as stored (still deflated); false when they cannot be read whole.
bool readStored(zip_t* archive, zip_uint64_t index, zip_uint64_t storedSize, char* out)
{
    zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (!file)
        return false;
    zip_uint64_t done = 0;
    while (done < storedSize) {
        const zip_int64_t n = zip_fread(file, out + done, storedSize - done);
        // Zero or an error ends the loop; the caller learns only that the bytes were not all read.
        if (n <= 0)
            break;
        done += static_cast<zip_uint64_t>(n);
    }
    zip_fclose(file);
    return done == storedSize;
}

} // namespace

void readEntryInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& status, char* out, const QString& name,
                   const ZipFailure& damaged)
{
    constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    // Entries with no encryption information count as unencrypted.
    const bool plain = !(status.valid & ZIP_STAT_ENCRYPTION_METHOD) || status.encryption_method == ZIP_EM_NONE;
    // Encrypted entries, methods other than deflate and store, and stats missing a size, stored
    // size, method or CRC are left wholly to libzip.
    if ((status.valid & needed) != needed || !plain ||
        (status.comp_method != ZIP_CM_DEFLATE && status.comp_method != ZIP_CM_STORE)) {
        readThroughLibzip(archive, index, status.size, out, name, damaged);
        return;
    }
    // Deflated and stored entries are read as stored and inflated whole,
    // straight into `out`; the CRC is checked as libzip would.
    bool whole = false;
    if (status.comp_method == ZIP_CM_STORE) {
        // A stored entry must occupy exactly its inflated size and is read straight into `out`
        // with no copy.
        whole = status.comp_size == status.size && readStored(archive, index, status.size, out);
    } else {
        std::unique_ptr<char[]> stored;
        try {
            // At least one byte is allocated so an empty stream still gets a buffer.
            stored.reset(new char[static_cast<size_t>(std::max<zip_uint64_t>(status.comp_size, 1))]);
        } catch (const std::bad_alloc&) {
            damaged(QStringLiteral("there is not enough memory to read the zip entry \"%1\" (%2)").arg(name, sizeText(status.comp_size)));
            return;
        }
        // inflateWhole fails unless the stream inflates to exactly status.size bytes.
        whole = readStored(archive, index, status.comp_size, stored.get()) &&
                inflateWhole(stored.get(), static_cast<size_t>(status.comp_size), out, static_cast<size_t>(status.size));
    }
    if (!whole) {
        // libzip tells what is wrong.
        readThroughLibzip(archive, index, status.size, out, name, damaged);
        return;
    }
    // The CRC is taken over the whole output and compared with the directory's; a mismatch is
    // reported after the bytes are already written.
    if (crc32Of(out, static_cast<size_t>(status.size)) != status.crc)
        damaged(QStringLiteral("the zip entry \"%1\" is damaged (CRC error)").arg(name));
}

QByteArray readWholeEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& status, const QString& name,
                          const ZipFailure& damaged)
{
    QByteArray bytes;
    try {
        // Allocated uninitialised at the recorded size, which readEntryInto fills completely
        // unless it reports damage.
        bytes = QByteArray(static_cast<qsizetype>(status.size), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        damaged(QStringLiteral("there is not enough memory to read the zip entry \"%1\" (%2)").arg(name, sizeText(status.size)));
        return {};
    }
    readEntryInto(archive, index, status, bytes.data(), name, damaged);
    return bytes;
}

} // namespace scribane::zip
