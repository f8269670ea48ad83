/*
 * Gives the bench's libzip-only costs: a read of the main text part, a rewrite that deflates only
 * that part again and copies every other entry in its compressed form, and the fsyncs a durable
 * save needs. inflateEntry serves both the read and the rewrite. The rewrite builds a temporary
 * archive and renames it over the file only after zip_close succeeds.
 */
#include "bench/word_replace/floor_side.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace scribane::bench {

namespace {

const char* const MainPart = "word/document.xml";

// Reads the whole entry with one zip_fread into a buffer sized from its stat; an open failure or a
// short read gives a null array.
QByteArray inflateEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size)
{
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return {};
    const zip_int64_t read = zip_fread(file, bytes.data(), size);
    zip_fclose(file);
    return read == static_cast<zip_int64_t>(size) ? bytes : QByteArray();
}

} // namespace

bool rewriteWithLibzip(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    const QByteArray temp = path + ".floor.tmp";
    int code = 0;
    zip_t* source = zip_open(path.constData(), ZIP_RDONLY, &code);
    if (!source)
        return false;
    zip_t* out = zip_open(temp.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!out) {
        zip_discard(source);
        return false;
    }
    QByteArray mainPart; // alive until zip_close
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(source, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        const auto from = static_cast<zip_uint64_t>(i);
        zip_stat_t status;
        zip_stat_init(&status);
        zip_stat_index(source, from, 0, &status);
        const bool isMain = qstrcmp(status.name, MainPart) == 0;
        zip_source_t* data = nullptr;
        if (isMain) {
            mainPart = inflateEntry(source, from, status.size);
            data = zip_source_buffer(out, mainPart.constData(), static_cast<zip_uint64_t>(mainPart.size()), 0);
        } else {
            // ZIP_FL_COMPRESSED copies the stored bytes without inflating or deflating them.
            // libzip reads this data from source at zip_close, which is why source is discarded
            // only after out is closed.
            data = zip_source_zip(out, source, from, ZIP_FL_COMPRESSED, 0, -1);
        }
        const zip_int64_t at = data ? zip_file_add(out, status.name, data, ZIP_FL_ENC_GUESS) : -1;
        if (at < 0) {
            if (data)
                zip_source_free(data);
            ok = false;
            break;
        }
        // The main part is deflated at level 6. Other entries keep their original method, and
        // level 0 asks for libzip's default.
        zip_set_file_compression(out, static_cast<zip_uint64_t>(at), isMain ? ZIP_CM_DEFLATE : status.comp_method, isMain ? 6 : 0);
    }
    // On failure the partial output is discarded and the temporary file removed, so the original
    // file is left as it was.
    if (!ok || zip_close(out) != 0) {
        zip_discard(out);
        zip_discard(source);
        ::unlink(temp.constData());
        return false;
    }
    zip_discard(source);
    return ::rename(temp.constData(), path.constData()) == 0;
}

bool readWithLibzip(const QString& file)
{
    int code = 0;
    zip_t* source = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &code);
    if (!source)
        return false;
    zip_stat_t status;
    zip_stat_init(&status);
    const bool ok = zip_stat(source, MainPart, 0, &status) == 0
                    && !inflateEntry(source, static_cast<zip_uint64_t>(status.index), status.size).isNull();
    zip_discard(source);
    return ok;
}

void syncFileAndFolder(const QString& file)
{
    // The folder is synced too, so the directory entry the rename changed reaches the disk; a name
    // that cannot be opened is skipped.
    for (const QString& name : {file, QFileInfo(file).absolutePath()}) {
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

} // namespace scribane::bench
