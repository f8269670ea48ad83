// Writes seed inputs for fuzz_word_replace from a folder of Word documents:
// each document as it is, and a copy with tracked changes switched on in its
// settings and every entry stored uncompressed, each behind the two option
// bytes the target reads first. Documents larger than the size limit are
// left out (they slow the fuzzer down more than they add).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeSeed(const QString& path, char pick, char flags, const QByteArray& package)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QByteArray(1, pick) + QByteArray(1, flags) + package) == package.size() + 2;
}

// Switches tracked changes on in a settings part (after its root's start tag).
QByteArray withTracking(QByteArray settings)
{
    if (settings.contains("trackRevisions"))
        return settings;
    const qsizetype root = settings.indexOf("<w:settings");
    const qsizetype end = root < 0 ? -1 : settings.indexOf('>', root);
    if (end < 0 || settings.at(end - 1) == '/')
        return settings;
    return settings.insert(end + 1, "<w:trackRevisions/>");
}

// The package re-written with every entry stored and tracking on; empty
// when libzip cannot read or write it.
QByteArray storedTracked(const QString& source, const QString& target)
{
    int error = 0;
    zip_t* in = zip_open(QFile::encodeName(source).constData(), ZIP_RDONLY, &error);
    if (!in)
        return {};
    zip_t* out = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    bool ok = out != nullptr;
    const zip_int64_t count = zip_get_num_entries(in, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* entry = zip_fopen_index(in, zip_uint64_t(i), 0);
        if (!entry || zip_stat_index(in, zip_uint64_t(i), 0, &stat) != 0) {
            if (entry)
                zip_fclose(entry);
            ok = false;
            break;
        }
        QByteArray bytes(qsizetype(stat.size), '\0');
        ok = zip_fread(entry, bytes.data(), stat.size) == zip_int64_t(stat.size);
        zip_fclose(entry);
        if (!ok)
            break;
        if (QByteArray(stat.name) == "word/settings.xml")
            bytes = withTracking(bytes);
        // libzip frees the copy once the archive is written.
        void* copy = bytes.isEmpty() ? nullptr : std::malloc(size_t(bytes.size()));
        if (copy)
            std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t* source = zip_source_buffer(out, copy, zip_uint64_t(bytes.size()), copy != nullptr);
        const zip_int64_t added = source ? zip_file_add(out, stat.name, source, ZIP_FL_ENC_UTF_8) : -1;
        if (added < 0) {
            if (source)
                zip_source_free(source);
            ok = false;
        } else {
            ok = zip_set_file_compression(out, zip_uint64_t(added), ZIP_CM_STORE, 0) == 0;
        }
    }
    zip_discard(in);
    if (out && (!ok || zip_close(out) != 0)) {
        zip_discard(out);
        ok = false;
    }
    return ok ? readFile(target) : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_make_word_seeds <documents folder> <seeds folder> [size limit in bytes]\n");
        return 2;
    }
    const QString documents = QString::fromLocal8Bit(argv[1]);
    const QString seeds = QString::fromLocal8Bit(argv[2]) + u'/';
    const qint64 limit = argc > 3 ? std::atoll(argv[3]) : 256 * 1024;
    QDir().mkpath(seeds);
    QTemporaryDir work;
    int written = 0;
    int index = 0;
    for (const QFileInfo& info : QDir(documents).entryInfoList({QStringLiteral("*.docx"), QStringLiteral("*.docm"), QStringLiteral("*.dotx"), QStringLiteral("*.dotm")},
                                                                 QDir::Files, QDir::Name)) {
        if (info.size() > limit)
            continue;
        const QByteArray original = readFile(info.filePath());
        const char pick = char(index++);
        written += writeSeed(seeds + info.completeBaseName() + QStringLiteral(".seed"), pick, 0, original);
        const QByteArray stored = storedTracked(info.filePath(), work.filePath(QStringLiteral("stored.zip")));
        if (!stored.isEmpty() && stored.size() <= 4 * limit)
            written += writeSeed(seeds + info.completeBaseName() + QStringLiteral(".tracked.seed"), char(pick | 0x40), 2, stored);
    }
    std::printf("%d seeds written to %s\n", written, qPrintable(seeds));
    return written > 0 ? 0 : 1;
}
