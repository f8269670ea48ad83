/*
 * Compares two packages entry by entry through libzip and finds the size of a package's story
 * parts. Both functions open archives read-only and release them with zip_discard, so nothing is
 * written. An archive that fails to open yields zero figures.
 */
#include "bench/word_replace/changed_parts.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <zip.h>

namespace scribane::bench {

ChangedParts changedParts(const QString& before, const QString& after)
{
    ChangedParts result;
    int code = 0;
    // One error slot serves both opens; if either open fails, the loop is skipped and the empty
    // result is returned.
    zip_t* a = zip_open(QFile::encodeName(before).constData(), ZIP_RDONLY, &code);
    zip_t* b = zip_open(QFile::encodeName(after).constData(), ZIP_RDONLY, &code);
    if (a && b) {
        // Only the entries of the after package are walked, so an entry found only in before adds
        // nothing.
        for (zip_int64_t i = 0; i < zip_get_num_entries(b, 0); ++i) {
            zip_stat_t now;
            zip_stat_t then;
            zip_stat_init(&now);
            zip_stat_init(&then);
            zip_stat_index(b, static_cast<zip_uint64_t>(i), 0, &now);
            if (zip_stat(a, now.name, 0, &then) != 0 || then.crc != now.crc || then.size != now.size) {
                ++result.count;
                result.unpackedBytes += static_cast<qint64>(now.size);
            }
        }
    }
    if (a)
        zip_discard(a);
    if (b)
        zip_discard(b);
    return result;
}

qint64 largestStoryPart(const QString& file)
{
    // Matches document.xml, numbered or unnumbered header and footer parts, footnotes, endnotes
    // and comments directly under word/.
    static const QRegularExpression story(
        QStringLiteral("^word/(document|header[0-9]*|footer[0-9]*|footnotes|endnotes|comments)\\.xml$"));
    qint64 largest = 0;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t entry;
        zip_stat_init(&entry);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &entry) == 0
            && story.match(QString::fromUtf8(entry.name)).hasMatch())
            largest = std::max(largest, static_cast<qint64>(entry.size));
    }
    zip_discard(archive);
    return largest;
}

} // namespace scribane::bench
