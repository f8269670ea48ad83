#pragma once
// libzip sources of our own: an entry deflated beforehand (libzip copies it
// as it is, as it does an entry copied compressed from another archive), and
// an archive written straight to an open file.

#include "platform/zip/deflate.h"
#include "platform/zip/zip_io.h"

#include <zip.h>

#include <memory>

namespace scribane::zip {

// A source for `archive` that gives `deflated` as an entry already
// compressed with deflate, with its size and CRC; `deflated` must live until
// the archive is closed. Null, with the error set on `archive`, on failure.
zip_source_t* deflatedSource(zip_t* archive, const Deflated& deflated);

// A new archive written to the file `fd` (open for writing, empty) when finish() closes it, through a buffer so that libzip's small
// writes become few large ones. Problems go to `failed`; an archive never
// finished is discarded and the file left as libzip left it.
class FileArchive {
public:
    FileArchive(int fd, ZipFailure failed);
    ~FileArchive();
    FileArchive(const FileArchive&) = delete;
    FileArchive& operator=(const FileArchive&) = delete;

    zip_t* zip() const { return FOut; }
    // Discards the archive and reports `cause`.
    [[noreturn]] void fail(const QString& cause);
    // libzip's last error on the archive, reported through fail().
    [[noreturn]] void failWithZipError();
    // Adds `deflated` (which must live until finish()) under `name`; gives
    // the new entry's index.
    zip_uint64_t addDeflated(const QString& name, const Deflated& deflated, zip_flags_t nameEncoding);
    void finish();

    struct Target; // the file as libzip's source sees it

private:
    [[noreturn]] void report(const QString& cause);
    ZipFailure FFailed;
    std::unique_ptr<Target> FTarget;
    zip_t* FOut = nullptr;
};

} // namespace scribane::zip
